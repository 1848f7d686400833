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
#include <QTimer>
#include <QWidget>

#include "app/MessageBoxes.h"
#include "app/WaitCursor.h"

namespace {

constexpr int ProgressShownAfterMs = 500;
// The decoder runs on the window's thread and asks between packets whether
// to cancel: that often at most, the window's events are handled meanwhile
// (the dialog's show, its Cancel, a close of the window).
constexpr int EventsEveryMs = 15;
constexpr int ProgressSteps = 1000;

// While a conversion runs: the window it runs over closing asks whether to
// cancel the conversion, and dialogShown is called as the progress dialog
// shows. (The window's input is Qt's to keep away: the window is disabled.)
class TConversionWatch final : public QObject {
public:
    TConversionWatch(QProgressDialog* dialog, QWidget* window, std::function<void()> windowClosing,
                     std::function<void()> dialogShown)
        : dialog_(dialog), window_(window), windowClosing_(std::move(windowClosing)), dialogShown_(std::move(dialogShown)) {
        dialog->installEventFilter(this);
        if (window) window->installEventFilter(this);
    }
    ~TConversionWatch() override {
        if (window_) window_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && watched == window_) {
            // The window stays while the conversion runs; it closes when a
            // cancel ends it.
            event->ignore();
            windowClosing_();
            return true;
        }
        if (event->type() == QEvent::Show && watched == dialog_) dialogShown_();
        return false;
    }

private:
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
    TShown(const QString& name, QWidget* window, std::function<void()> cancel)
        : window_(window), focus_(window ? window->focusWidget() : nullptr), progress(window) {
        // The window takes no click, key, wheel or drop from the start, not
        // only once the window-modal progress shows: nothing else runs
        // meanwhile, and nothing typed ahead answers the box that follows.
        // The dialog, a window of its own, stays enabled.
        if (window) window->setEnabled(false);
        progress.setEnabled(true);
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
        // A close of the window asks over the progress, shown at once for it:
        // Yes cancels, and the window closes once the conversion has ended.
        const auto closing = [this, name, cancel] {
            progress.show();
            if (AskYesNo(&progress, QObject::tr("%1 is being converted. Cancel the conversion and close the window?")
                                        .arg(name))) {
                closeAfterwards = true;
                cancel();
            }
        };
        watch.emplace(&progress, window, closing, [this] { waitCursor.reset(); });
        if (progress.isVisible()) waitCursor.reset();
    }
    ~TShown() {
        watch.reset();
        progress.hide();
        // Clicks and keys that came meanwhile reach the disabled window, and
        // nothing, before it takes input again.
        QCoreApplication::processEvents();
        if (!window_) return;
        window_->setEnabled(true);
        if (focus_) focus_->setFocus();
        if (closeAfterwards) QTimer::singleShot(0, window_, [window = window_] { window->close(); });
    }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;  // where the focus goes back to

public:
    QProgressDialog progress;
    // The wait cursor until the progress shows: over its Cancel button it
    // would say that nothing can be clicked.
    std::optional<TWaitCursor> waitCursor{std::in_place};
    std::optional<TConversionWatch> watch;
    bool closeAfterwards = false;
};

TConversionProgress::TConversionProgress(const QString& name, QWidget* progressParent)
    : name_(name), progressParent_(progressParent) {}

TConversionProgress::~TConversionProgress() { End(); }

soundconversion::ConversionCalls TConversionProgress::Calls() {
    soundconversion::ConversionCalls calls;
    calls.started = [this] { Start(); };
    calls.progress = [this](std::uint64_t done, std::uint64_t whole) { Progress(done, whole); };
    calls.cancelled = [this] {
        if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= EventsEveryMs) {
            QCoreApplication::processEvents();
            sinceEvents_.start();
        }
        return cancelled_;
    };
    calls.ended = [this] { End(); };
    return calls;
}

void TConversionProgress::Start() {
    cancelled_ = false;
    sinceEvents_.start();
    QWidget* window = progressParent_ ? progressParent_->window() : MainWindow();
    shown_ = std::make_unique<TShown>(name_, window, [this] { cancelled_ = true; });
}

void TConversionProgress::Progress(std::uint64_t done, std::uint64_t whole) {
    if (!shown_) return;
    const int step = static_cast<int>(
        std::min<std::uint64_t>(done * ProgressSteps / std::max<std::uint64_t>(whole, 1), ProgressSteps - 1));
    if (step > shown_->progress.value()) shown_->progress.setValue(step);
}

void TConversionProgress::End() { shown_.reset(); }
