#include "app/Waveform.h"

#include <algorithm>

#include <QPainter>

TWaveform::TWaveform(QWidget* parent) : QWidget(parent) {}

void TWaveform::SetSamples(std::span<const std::int16_t> samples) {
    text_.clear();
    detail_.clear();
    columns_.clear();
    const std::size_t count = samples.size(), width = static_cast<std::size_t>(std::max(1, this->width()));
    for (std::size_t x = 0; x < width; ++x) {
        const std::size_t begin = x * count / width, end = std::max(begin + 1, (x + 1) * count / width);
        if (begin >= count) break;
        // A plain loop, which the compiler vectorises: a long sound has
        // millions of samples.
        std::int16_t low = samples[begin], high = samples[begin];
        for (std::size_t n = begin + 1; n < std::min(end, count); ++n) {
            low = std::min(low, samples[n]);
            high = std::max(high, samples[n]);
        }
        columns_.emplace_back(low, high);
    }
    update();
}

void TWaveform::SetText(const QString& text, const QString& detail) {
    columns_.clear();
    text_ = text;
    detail_ = detail;
    update();
}

void TWaveform::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const int middle = height() / 2, half = height() / 2 - 2;
    if (!text_.isEmpty()) {
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(rect().adjusted(4, 0, -4, -half / 2), Qt::AlignCenter, text_);
        QFont small = font();
        small.setPixelSize(std::max(8, font().pixelSize() - 1));
        painter.setFont(small);
        painter.drawText(QRect(4, middle + 4, width() - 8, half - 4), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         detail_);
        return;
    }
    painter.drawLine(1, middle, width() - 2, middle);
    painter.setPen(palette().color(QPalette::Highlight));
    const auto y = [middle, half](int sample) { return middle - sample * half / 32768; };
    for (std::size_t x = 0; x < columns_.size(); ++x)
        painter.drawLine(static_cast<int>(x), y(columns_[x].second), static_cast<int>(x), y(columns_[x].first));
}
