#include "app/DecoderRun.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "app/SoundOutput.h"
#include "app/WaitCursor.h"
#include "soundformats/SoundFacts.h"

using soundformats::AtRate;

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

DecoderRun RunDecoder(TSoundOutput& output, QIODevice* source, std::uint32_t sampleRate, std::uint64_t stopAfter,
                      std::uint64_t expected, const QString& name, QWidget* progressParent) {
    DecoderRun run;
    QEventLoop loop;
    std::optional<DecoderRun::End> end;
    const auto endWith = [&](DecoderRun::End how) {
        if (end) return;
        end = how;
        loop.quit();
    };

    QWidget* window = progressParent ? progressParent->window() : MainWindow();
    QProgressDialog progress(window);
    progress.setWindowTitle(QGuiApplication::applicationDisplayName());
    progress.setLabelText(QObject::tr("Converting %1...").arg(name));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setRange(0, ProgressSteps);
    // Escape or a click cancels; Enter and Space, typed ahead for what
    // follows, do not. Each cancel button comes with its own Escape shortcut,
    // and replacing the default one leaves its shortcut behind: two, which Qt
    // calls ambiguous and neither fires. Without a button first, no shortcut.
    progress.setCancelButton(nullptr);
    auto* cancel = new QPushButton(QObject::tr("Cancel"), &progress);
    cancel->setAutoDefault(false);
    cancel->setFocusPolicy(Qt::NoFocus);
    progress.setCancelButton(cancel);
    progress.setMinimumDuration(ProgressShownAfterMs);
    progress.setValue(0);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] { endWith(DecoderRun::End::Cancelled); });

    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(DecoderSilenceLimit);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] { endWith(DecoderRun::End::Silent); });

    // The wait cursor until the progress shows: over its Cancel button it
    // would say that nothing can be clicked.
    std::optional<TWaitCursor> waitCursor(std::in_place);
    std::unique_ptr<TSoundOutput::TDecoding> decoding;
    std::optional<TConversionInputGuard> guard;
    guard.emplace(&progress, window, [&] { endWith(DecoderRun::End::Cancelled); }, [&] { waitCursor.reset(); });
    if (progress.isVisible()) waitCursor.reset();
    TSoundOutput::DecodingCalls calls;
    calls.delivered = [&] {
        watchdog.start();
        const std::uint64_t count = decoding->SampleCount();
        if (count > stopAfter) return endWith(DecoderRun::End::TooLong);
        std::uint64_t whole = expected;
        if (whole == 0 && decoding->DurationMs() > 0)
            whole = AtRate(static_cast<std::uint64_t>(decoding->DurationMs()), 1000, sampleRate);
        whole = whole == 0 ? stopAfter : std::min(whole, stopAfter);
        const int step = static_cast<int>(std::min<std::uint64_t>(count * ProgressSteps / std::max<std::uint64_t>(whole, 1),
                                                                  ProgressSteps - 1));
        if (step > progress.value()) progress.setValue(step);
    };
    calls.finished = [&] { endWith(DecoderRun::End::Finished); };
    calls.failed = [&](const QString& error) {
        run.error = error;
        endWith(DecoderRun::End::Failed);
    };
    decoding = output.StartDecoding(source, sampleRate, calls);
    if (!decoding) {
        run.end = DecoderRun::End::NoDecoder;
        return run;
    }
    watchdog.start();
    // Left without an end (the application quits): cancelled.
    if (!end) loop.exec();
    run.end = end.value_or(DecoderRun::End::Cancelled);
    run.sampleCount = decoding->SampleCount();
    run.durationMs = decoding->DurationMs();
    if (run.end == DecoderRun::End::Finished) run.samples = decoding->Samples();
    decoding.reset();
    watchdog.stop();
    progress.hide();
    // Clicks and keys that came meanwhile go to the guard now, not to what follows.
    QCoreApplication::processEvents();
    guard.reset();
    return run;
}
