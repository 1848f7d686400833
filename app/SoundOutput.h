// What the Sound panel and the conversion of sound files need from the audio
// system, without its types: Qt Multimedia and the twenty libraries it loads
// cost the window's start-up more than all its controls, so on Linux they live
// in a library of their own (quirnel_sound) that is loaded on first need. On
// Windows the same code is built into the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

class QIODevice;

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

    // One decoding of a source, mixed down to mono at the rate asked for,
    // as the decoder delivers it. Its calls come from the event loop, and
    // none comes once it has finished or failed, or once it is destroyed
    // (which stops the decoder).
    class TDecoding {
    public:
        virtual ~TDecoding() = default;
        // The samples delivered so far, counted at the rate asked for.
        virtual std::uint64_t SampleCount() const = 0;
        // The whole sound's length as the decoder reports it; -1 while it
        // reports none.
        virtual qint64 DurationMs() const = 0;
        virtual std::vector<std::int16_t> Samples() const = 0;
    };
    struct DecodingCalls {
        std::function<void()> delivered;  // a buffer of sound came
        std::function<void()> finished;   // the decoder says it has decoded all of it
        std::function<void(const QString& error)> failed;
    };
    // Starts decoding source, which must stay open until the decoding is
    // destroyed; nullptr when the system has no decoder at all. failed may
    // be called before this returns.
    virtual std::unique_ptr<TDecoding> StartDecoding(QIODevice* source, std::uint32_t sampleRate,
                                                     DecodingCalls calls) = 0;
};

// A new output, loading the library the first time; nullptr when it cannot be
// loaded, with the reason in whyNot.
std::unique_ptr<TSoundOutput> CreateSoundOutput(QString* whyNot);

// Where the tests find the library: their own folder is not the program's.
void SetSoundLibraryFolder(const QString& folder);

// The library's one entry point.
extern "C" TSoundOutput* QuirnelNewSoundOutput();
