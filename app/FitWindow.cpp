/*
 * Draws the whole sound with a shaded window over the part taken, and lets the user move that
 * window. SetSound and SetPart place it without signalling; key and mouse moves go through MoveTo,
 * which clamps the start into the sound and emits StartMoved only on a change. Each move refreshes
 * the accessible description and repaints, and every sample position reaches the screen through
 * SamplesPerPixel.
 */
#include "app/FitWindow.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TFitWindow::TFitWindow(QWidget* parent) : TWaveform(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(480, 120);
}

void TFitWindow::SetSound(std::span<const std::int16_t> samples, std::uint32_t sampleRate) {
    samples_ = samples;
    // At least 1, so Describe never divides by zero.
    rate_ = std::max<std::uint32_t>(1, sampleRate);
    // Before it is shown, its width is not yet known: its resize does it.
    if (isVisible()) SetSamples(samples_);
    Describe();
}

void TFitWindow::SetPart(std::uint64_t start, std::uint64_t length) {
    length_ = std::min<std::uint64_t>(length, samples_.size());
    // The start is pulled back so the window ends within the sound: 10000 samples, length 4000 and
    // start 8000 give start 6000.
    start_ = std::min(start, samples_.size() - length_);
    Describe();
    update();
}

void TFitWindow::SetPlaying(std::int64_t at) {
    playing_ = at;
    update();
}

double TFitWindow::SamplesPerPixel() const {
    // Each side is at least 1, so nothing divides by zero; 48000 samples over 480 pixels give 100
    // per pixel.
    return static_cast<double>(std::max<std::size_t>(1, samples_.size())) / std::max(1, width());
}

void TFitWindow::MoveTo(std::int64_t start) {
    const auto last = static_cast<std::int64_t>(samples_.size() - length_);
    // End passes the sound's size and lands on the last start that keeps the whole window inside.
    const auto clamped = static_cast<std::uint64_t>(std::clamp<std::int64_t>(start, 0, last));
    if (clamped == start_) return;
    start_ = clamped;
    Describe();
    update();
    emit StartMoved(start_);
}

// Its spoken value: where the window starts and how long it is.
void TFitWindow::Describe() {
    const auto seconds = [this](std::uint64_t n) { return QString::number(double(n) / rate_, 'f', 3); };
    setAccessibleDescription(tr("Part from %1 s, %2 s long").arg(seconds(start_), seconds(length_)));
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void TFitWindow::paintEvent(QPaintEvent* event) {
    TWaveform::paintEvent(event);
    if (samples_.empty()) return;
    QPainter painter(this);
    const double perPixel = SamplesPerPixel();
    const QRectF window(start_ / perPixel, 1, length_ / perPixel, height() - 2);
    QColor shade = palette().color(QPalette::Highlight);
    shade.setAlpha(60);
    painter.fillRect(window, shade);
    painter.setPen(QPen(palette().color(QPalette::Text), hasFocus() ? 2 : 1,
                        hasFocus() ? Qt::DashLine : Qt::SolidLine));
    painter.drawRect(window.adjusted(0, 0, -1, -1));
    if (playing_ >= 0) {
        // The play mark counts from the part's start, so that start is added before mapping to
        // pixels.
        const double x = (start_ + playing_) / perPixel;
        painter.setPen(QPen(palette().color(QPalette::Text), 2));
        painter.drawLine(QPointF(x, 1), QPointF(x, height() - 2));
    }
}

void TFitWindow::resizeEvent(QResizeEvent* event) {
    TWaveform::resizeEvent(event);
    if (!samples_.empty()) SetSamples(samples_);
}

void TFitWindow::keyPressEvent(QKeyEvent* event) {
    // At 22050 Hz a step is 2205 samples, or 22050 with Shift.
    const std::int64_t step = event->modifiers() & Qt::ShiftModifier ? rate_ : rate_ / 10;
    const auto start = static_cast<std::int64_t>(start_);
    switch (event->key()) {
    case Qt::Key_Left: return MoveTo(start - step);
    case Qt::Key_Right: return MoveTo(start + step);
    case Qt::Key_Home: return MoveTo(0);
    case Qt::Key_End: return MoveTo(static_cast<std::int64_t>(samples_.size()));
    default: TWaveform::keyPressEvent(event);
    }
}

// Pressed on the window, the drag holds it where it was pressed; pressed
// elsewhere, the window starts there and the drag holds it by its start.
void TFitWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return TWaveform::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const double at = event->position().x() * SamplesPerPixel();
    // Window at 1000, 500 long: a press at sample 1200 grips it 200 in and leaves it in place;
    // dragging to 1500 then starts it at 1300.
    grip_ = at >= start_ && at < start_ + length_ ? at - start_ : 0;
    MoveTo(std::llround(at - grip_));
}

void TFitWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return TWaveform::mouseMoveEvent(event);
    MoveTo(std::llround(event->position().x() * SamplesPerPixel() - grip_));
}
