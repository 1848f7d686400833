// One run of the decoder over a sound file, as a conversion makes it: in a
// local event loop, with a progress dialog and its Cancel button, and a
// watchdog for a decoder that hangs.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <QString>

class QIODevice;
class QWidget;
class TSoundOutput;

// A decoder that neither delivers sound nor ends for this long is taken as hung.
inline constexpr std::chrono::seconds DecoderSilenceLimit{10};

// How a run of the decoder ended.
struct DecoderRun {
    enum class End { Finished, Failed, TooLong, Silent, Cancelled, NoDecoder };
    End end = End::Cancelled;
    std::vector<std::int16_t> samples;  // Finished: all of them
    std::uint64_t sampleCount = 0;      // delivered, at the rate asked for
    qint64 durationMs = -1;             // as the decoder reported it
    QString error;                      // Failed: the decoder's words
};

// Runs the decoder over source in a local event loop, with the progress
// dialog, Cancel and the watchdog, until it ends or has delivered more than
// stopAfter samples. expected: the samples the whole sound will likely have,
// for the progress (0 when unknown). The progress shows after half a second,
// window-modal over progressParent's window (over the active window when
// nullptr); the wait cursor shows until then. name: the file's, for the
// progress dialog's text.
DecoderRun RunDecoder(TSoundOutput& output, QIODevice* source, std::uint32_t sampleRate, std::uint64_t stopAfter,
                      std::uint64_t expected, const QString& name, QWidget* progressParent);
