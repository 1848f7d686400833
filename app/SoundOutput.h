// What the Sound panel needs from the audio system, without its types: Qt
// Multimedia and the twenty libraries it loads cost the window's start-up more
// than all its controls, so on Linux they live in a library of their own
// (quirnel_sound) that is loaded on first need. On Windows the same code is
// built into the program. The conversion of sound files has a library of its
// own (soundconversion/).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

class TSoundOutput {
public:
    virtual ~TSoundOutput() = default;

    // Whether the computer offers a device to play on, and whether its
    // default device plays 16-bit mono sound at sampleRate.
    virtual bool HasOutput() = 0;
    virtual bool CanPlayAt(std::uint32_t sampleRate) = 0;
    // changed is called whenever a device is plugged in or removed.
    virtual void WatchDevices(std::function<void()> changed) = 0;

    // Plays pcm, 16-bit mono samples in the machine's byte order, on the
    // default device. finished is called when all of it has been played or
    // the device failed; not after Stop.
    virtual void Play(const QByteArray& pcm, std::uint32_t sampleRate, std::function<void()> finished) = 0;
    virtual void Stop() = 0;
};

// A new output, loading the library the first time; nullptr when it cannot be
// loaded, with the reason in whyNot.
std::unique_ptr<TSoundOutput> CreateSoundOutput(QString* whyNot);

// Where the tests find the library, and the conversion's (soundconversion/):
// their own folder is not the program's.
void SetSoundLibraryFolder(const QString& folder);

// The library's one entry point.
extern "C" TSoundOutput* QuirnelNewSoundOutput();
