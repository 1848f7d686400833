// One conversion of a sound file, as "Insert new Audio" starts it, in a
// process of its own: ConvertSoundFile for an opening_plugin.rco whose sound
// is at the rate given, timed from the call (loading the sound library
// included) to its result or refusal, and the process's peak memory at the
// end. tools/bench-convert.sh runs it on each of its files in turn and
// compares them. Prints one line: "converted|refused <wall ms> <processor
// ms> <peak KiB>", and the refusal's text on the standard error.
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>

#include <sys/resource.h>

#include "app/SoundFile.h"
#include "startsound/StartupSound.h"
#include "support/TestSupport.h"
#include "vagcodec/VagCodec.h"

using namespace testsupport;

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOUND_FILE SAMPLE_RATE\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::filesystem::path soundFile = argv[1];
    const auto rate = static_cast<std::uint32_t>(std::stoul(argv[2]));

    // An opening file whose sound, a tenth of a second of silence, gives the rate.
    TempDir folder;
    const auto opening = folder / "opening_plugin.rco";
    Bytes image = vagcodec::EncodeVag(std::vector<std::int16_t>(rate / 10), rate, "ColdBoot.aif");
    image.resize(startsound::SoundLength, 0);
    WriteAll(opening, InsertedOpening(Pattern(startsound::OpeningFileSize, 1), image));
    QWidget window;
    window.resize(640, 480);

    const char* outcome = "converted";
    QElapsedTimer wall;
    const std::clock_t processorStart = std::clock();
    wall.start();
    try {
        ConvertSoundFile(opening, soundFile, &window);
    } catch (const std::exception& error) {
        outcome = "refused";
        std::fprintf(stderr, "%s\n", error.what());
    }
    const double wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    const double processorMs = 1000.0 * static_cast<double>(std::clock() - processorStart) / CLOCKS_PER_SEC;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s %.1f %.1f %ld\n", outcome, wallMs, processorMs, usage.ru_maxrss);
    return 0;
}
