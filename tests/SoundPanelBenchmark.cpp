// How long the Sound panel takes to show the sound of a chosen file: the
// median of ShowSoundOf on a sound that fills the whole room of a copy, side
// by side with its floor, reading and decoding the first copy alone. Goal: within one
// frame at 60 Hz (16 ms), a delay no one sees. Run by tools/bench-panel.sh.
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/SoundPanel.h"
#include "startsound/SoundCopy.h"
#include "startsound/StartupSound.h"
#include "support/TestSupport.h"
#include "vagcodec/VagCodec.h"

using namespace testsupport;

namespace {

constexpr double GoalMs = 16.0;

template <typename Action>
double MedianMs(int runs, Action action) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        action();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 2 && QByteArray(argv[1]) == "--runs" ? std::max(1, atoi(argv[2])) : 51;

    // A music-like sound as long as a copy holds at 44100 Hz.
    std::vector<std::int16_t> samples(vagcodec::MaxSamplesForImageSize(startsound::SoundLength));
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<std::int16_t>(9000 * std::sin(n * 0.0627) + 4000 * std::sin(n * 0.1571) *
                                                                               std::sin(n * 0.0007));
    Bytes image = vagcodec::EncodeVag(samples, 44100, "bench");
    image.resize(startsound::SoundLength, 0);
    TempDir folder;
    const auto opening = folder / "opening_plugin.rco";
    WriteAll(opening, InsertedOpening(Pattern(startsound::OpeningFileSize, 1), image));

    QWidget window;
    auto* panel = new TSoundPanel(&window);
    panel->setGeometry(328, 320, 313, 337);
    const double floor = MedianMs(runs, [&] { vagcodec::DecodeVag(startsound::ReadFirstCopy(opening)); });
    const double shown = MedianMs(runs, [&] { panel->ShowSoundOf(opening); });
    std::printf("Reading and decoding the first copy (floor): %.2f ms\n", floor);
    std::printf("Showing it in the panel:                     %.2f ms, %.1f times the floor, %.2f of the %.0f ms goal\n", shown,
                shown / floor, shown / GoalMs, GoalMs);
    return shown <= GoalMs ? 0 : 1;
}
