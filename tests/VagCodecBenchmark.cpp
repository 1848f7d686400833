// Times the VAG codec on 4 s of 44.1 kHz music-like sound: the encoder
// against its full-search baseline, side by side in one run, and the
// decoder; and the signal-to-noise ratio each encoder leaves. Run through
// tools/bench-vag.sh, which builds it optimised.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "support/MusicLikeSound.h"
#include "vagcodec/VagCodec.h"

namespace {

using namespace vagcodec;

constexpr double EncodeGoalMs = 50, DecodeGoalMs = 5;

// The processor time the work takes, which the goals are judged on: on a
// machine busy with other work the wall-clock time also counts the time this
// program waits for a processor. The wall-clock time is shown beside it.
struct Times {
    std::vector<double> processor, wall;
};

void Measure(Times& times, const std::function<void()>& work) {
    const std::clock_t start = std::clock();
    const auto wallStart = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - wallStart;
    times.wall.push_back(wall.count());
    times.processor.push_back(1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Encode then decode; the leading silent block is skipped and the fill of
// the last block counts against silence.
double SignalToNoise(const std::vector<std::int16_t>& original, const std::vector<unsigned char>& image) {
    const auto decoded = DecodeVag(image);
    if (!decoded || decoded->samples.size() < original.size() + SamplesPerBlock) return -1;
    double signal = 0, noise = 0;
    for (std::size_t i = SamplesPerBlock; i < decoded->samples.size(); ++i) {
        const double wanted = i - SamplesPerBlock < original.size() ? original[i - SamplesPerBlock] : 0;
        signal += wanted * wanted;
        noise += (decoded->samples[i] - wanted) * (decoded->samples[i] - wanted);
    }
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 21;
    double seconds = 4;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--seconds S]\n", argv[0]);
            return 2;
        }
    }
    const std::uint32_t rate = 44100;
    const auto sound = testsupport::MusicLikeSound(seconds, rate);

    // The three measures take turns in every round, so that whatever else the
    // machine does falls on all of them alike.
    Times lookAheadTimes, fullSearchTimes, decodeTimes;
    std::vector<unsigned char> lookAheadImage, fullSearchImage;
    for (int run = 0; run < runs; ++run) {
        Measure(lookAheadTimes, [&] { lookAheadImage = EncodeVag(sound, rate, "bench"); });
        Measure(fullSearchTimes, [&] {
            fullSearchImage = detail::EncodeVagWith(detail::EncoderSearch::FullSearch, sound, rate, "bench");
        });
        std::size_t decodedCount = 0;
        Measure(decodeTimes, [&] { decodedCount = DecodeVag(lookAheadImage)->samples.size(); });
        if (decodedCount < sound.size()) return 1;
    }
    const double lookAhead = Median(lookAheadTimes.processor), fullSearch = Median(fullSearchTimes.processor),
                 decode = Median(decodeTimes.processor);
    const double lookAheadSnr = SignalToNoise(sound, lookAheadImage);
    const double fullSearchSnr = SignalToNoise(sound, fullSearchImage);

    std::printf("VAG codec: %.1f s of music-like sound at %u Hz (%zu samples, %zu-byte image), median of %d runs\n",
                seconds, rate, sound.size(), lookAheadImage.size(), runs);
    std::printf("  %-22s %12s %6s %12s %12s\n", "", "processor", "goal", "time / goal", "wall clock");
    auto row = [](const char* what, double time, double goal, const std::vector<double>& wall) {
        std::printf("  %-22s %9.2f ms %3.0f ms %12.2f %9.2f ms\n", what, time, goal, time / goal, Median(wall));
    };
    row("encode (look-ahead)", lookAhead, EncodeGoalMs, lookAheadTimes.wall);
    row("encode (full search)", fullSearch, EncodeGoalMs, fullSearchTimes.wall);
    row("decode", decode, DecodeGoalMs, decodeTimes.wall);
    std::printf("  look-ahead / full-search encoding time: %.2f\n", lookAhead / fullSearch);
    std::printf("  SNR of encode then decode: look-ahead %.2f dB, full search %.2f dB (%+.2f dB)\n", lookAheadSnr,
                fullSearchSnr, lookAheadSnr - fullSearchSnr);

    const bool met = lookAhead <= EncodeGoalMs && decode <= DecodeGoalMs && lookAheadSnr >= fullSearchSnr;
    std::printf("%s\n", met ? "All goals met." : "A goal is missed.");
    return met ? 0 : 1;
}
