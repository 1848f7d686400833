// The window's side of a conversion of a sound file: its progress dialog,
// shown after half a second, with Cancel (Escape cancels too), and the input
// the program takes meanwhile.
#pragma once

#include <memory>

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
    // start the wait cursor shows until the dialog does; meanwhile the
    // program takes no clicks or keys but the dialog's, those typed
    // meanwhile are dropped when the run ends, and the window's close
    // cancels.
    soundconversion::ConversionCalls Calls();

private:
    class TShown;
    void Start();
    void Progress(std::uint64_t done, std::uint64_t whole);
    void End();

    QString name_;
    QPointer<QWidget> progressParent_;
    bool cancelled_ = false;
    std::unique_ptr<TShown> shown_;
};
