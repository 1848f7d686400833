#include "app/ConversionProgress.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include "app/WaitCursor.h"

namespace {

constexpr int ProgressShownAfterMs = 500;
constexpr int ProgressSteps = 1000;

// While a conversion runs: no click or key reaches anything but its progress
// dialog, so that no other handler runs meanwhile and nothing typed ahead
// answers the box that follows; the window it runs over closing ends it; and
// dialogShown is called as the progress dialog shows.
class TConversionInputGuard final : public QObject {
public:
    TConversionInputGuard(QProgressDialog* dialog, QWidget* window, std::function<void()> windowClosing,
                          std::function<void()> dialogShown)
        : dialog_(dialog), window_(window), windowClosing_(std::move(windowClosing)), dialogShown_(std::move(dialogShown)) {
        qApp->installEventFilter(this);
    }
    ~TConversionInputGuard() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Close:
                if (window_ && watched == window_) windowClosing_();
                return false;
            case QEvent::Show:
                if (dialog_ && watched == dialog_) dialogShown_();
                return false;
            case QEvent::ShortcutOverride:
                if (IsDialogs(watched)) return false;
                // Accepted: the key is the focus widget's, so that no shortcut fires.
                event->accept();
                return true;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
            case QEvent::InputMethod:
                return !IsDialogs(watched);
            default:
                return false;
        }
    }

private:
    bool IsDialogs(QObject* object) const {
        if (!dialog_) return false;
        if (auto* window = qobject_cast<QWindow*>(object)) return window == dialog_->windowHandle();
        for (; object; object = object->parent())
            if (object == dialog_) return true;
        return false;
    }

    QPointer<QProgressDialog> dialog_;
    QPointer<QWidget> window_;
    std::function<void()> windowClosing_, dialogShown_;
};

// The window a conversion runs over when none is given: the active one, or
// else the visible main window (a file dialog that just closed may still be
// the active window, hidden).
QWidget* MainWindow() {
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && qobject_cast<QMainWindow*>(widget)) return widget;
    return nullptr;
}

}  // namespace

// The dialog and what goes with it, from the decoder's start to its end.
class TConversionProgress::TShown {
public:
    TShown(const QString& name, QWidget* window, std::function<void()> cancel) : progress(window) {
        progress.setWindowTitle(QGuiApplication::applicationDisplayName());
        progress.setLabelText(QObject::tr("Converting %1...").arg(name));
        progress.setWindowModality(Qt::WindowModal);
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        progress.setRange(0, ProgressSteps);
        // Escape or a click cancels; Enter and Space, typed ahead for what
        // follows, do not. Each cancel button comes with its own Escape
        // shortcut, and replacing the default one leaves its shortcut behind:
        // two, which Qt calls ambiguous and neither fires. Without a button
        // first, no shortcut.
        progress.setCancelButton(nullptr);
        auto* cancelButton = new QPushButton(QObject::tr("Cancel"), &progress);
        cancelButton->setAutoDefault(false);
        cancelButton->setFocusPolicy(Qt::NoFocus);
        progress.setCancelButton(cancelButton);
        progress.setMinimumDuration(ProgressShownAfterMs);
        progress.setValue(0);
        QObject::connect(&progress, &QProgressDialog::canceled, &progress, cancel);
        guard.emplace(&progress, window, cancel, [this] { waitCursor.reset(); });
        if (progress.isVisible()) waitCursor.reset();
    }

    QProgressDialog progress;
    // The wait cursor until the progress shows: over its Cancel button it
    // would say that nothing can be clicked.
    std::optional<TWaitCursor> waitCursor{std::in_place};
    std::optional<TConversionInputGuard> guard;
};

TConversionProgress::TConversionProgress(const QString& name, QWidget* progressParent)
    : name_(name), progressParent_(progressParent) {}

TConversionProgress::~TConversionProgress() { End(); }

soundconversion::ConversionCalls TConversionProgress::Calls() {
    soundconversion::ConversionCalls calls;
    calls.started = [this] { Start(); };
    calls.progress = [this](std::uint64_t done, std::uint64_t whole) { Progress(done, whole); };
    calls.cancelled = [this] { return cancelled_; };
    calls.ended = [this] { End(); };
    return calls;
}

void TConversionProgress::Start() {
    cancelled_ = false;
    QWidget* window = progressParent_ ? progressParent_->window() : MainWindow();
    shown_ = std::make_unique<TShown>(name_, window, [this] { cancelled_ = true; });
}

void TConversionProgress::Progress(std::uint64_t done, std::uint64_t whole) {
    if (!shown_) return;
    const int step = static_cast<int>(
        std::min<std::uint64_t>(done * ProgressSteps / std::max<std::uint64_t>(whole, 1), ProgressSteps - 1));
    if (step > shown_->progress.value()) shown_->progress.setValue(step);
}

void TConversionProgress::End() {
    if (!shown_) return;
    shown_->progress.hide();
    // Clicks and keys that came meanwhile go to the guard now, not to what follows.
    QCoreApplication::processEvents();
    shown_->guard.reset();
    shown_.reset();
}
