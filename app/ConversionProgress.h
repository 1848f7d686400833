// The window's side of a conversion of a sound file: its progress dialog,
// shown after half a second, with Cancel (Escape cancels too); the window,
// which takes no input meanwhile, and whose close asks whether to cancel.
#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "soundconversion/SoundDecoder.h"

class TConversionProgress {
public:
    // name: the file's, for the dialog's text. The progress shows window-modal
    // over progressParent's window (over the active window when nullptr).
    TConversionProgress(const QString& name, QWidget* progressParent);
    ~TConversionProgress();
    TConversionProgress(const TConversionProgress&) = delete;
    TConversionProgress& operator=(const TConversionProgress&) = delete;

    // The calls that drive it, valid while it lives. From the decoder's
    // start the wait cursor shows until the dialog does; the window is
    // disabled until the run ends, so that no click, key or drop reaches it
    // and those sent meanwhile are dropped; a close of the window asks
    // whether to cancel, and Yes closes it once the run has ended.
    soundconversion::ConversionCalls Calls();

private:
    class TShown;
    void Start();
    void Progress(std::uint64_t done, std::uint64_t whole);
    void End();

    QString name_;
    QPointer<QWidget> progressParent_;
    bool cancelled_ = false;
    QElapsedTimer sinceEvents_;  // since the window's events were last handled
    std::unique_ptr<TShown> shown_;
};
