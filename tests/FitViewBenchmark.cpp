// How the fit view keeps up with a long sound (tools/bench-fit.sh runs it on a
// 5-minute MP3). The sound is chosen as "Insert new Audio" chooses it, for an
// opening_plugin.rco whose sound is at 44100 Hz, and measured:
// - from the choice to the view's waveform first drawn, against the floor of
//   decoding the file alone (DecodeWholeSound at the same rate);
// - the peak memory that road adds to the process, against the size of the
//   decoded samples (the first road of the process, before anything large
//   was allocated; the decoder is loaded before it, as a shown sound loads it);
// - a move of the window, by a key and by a drag step, to its redraw;
// - Play pressed at once after a move, to the sound handed to the audio
//   server (the part made again, encoded and decoded back, included).
// Prints the figures and the goals; ends with 1 when one is missed.
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/FitView.h"
#include "app/FitWindow.h"
#include "app/Paths.h"
#include "app/SoundActions.h"
#include "app/SoundPanel.h"
#include "soundconversion/SoundConversion.h"
#include "startsound/StartupSound.h"
#include "support/TestSupport.h"
#include "vagcodec/VagCodec.h"

using namespace testsupport;

namespace {

constexpr std::uint32_t Rate = 44100;
constexpr double DrawnGoal = 1.2, MoveGoalMs = 16, PlayGoalMs = 150, MemoryGoal = 1.5;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Ms(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// The process's peak resident size starts again from its present size.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

void ProcessEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Counts the paintings of the view's waveform.
class TPaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && object->objectName() == QLatin1String("fitWindow")) ++paints;
        return false;
    }
    // Until the waveform has been painted again (painting is done within the
    // event that starts it).
    void WaitForPaint(int before) const {
        while (paints == before) QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
};

struct Moves {
    std::vector<double> keyMs, dragMs, playMs;
    bool played = false;
};

// In the view as it shows: moves by key and by drag, each after the part was
// made again, then Play straight after a move.
Moves MeasureMoves(TFitWindow* window, QPushButton* play, TPaintCounter& counter, int count) {
    Moves moves;
    const auto settle = [] { ProcessEventsFor(TFitView::RemakePauseMs + 60); };
    for (int n = 0; n < count; ++n) {
        settle();
        const int before = counter.paints;
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(window, &press);
        QApplication::sendEvent(window, &release);
        counter.WaitForPaint(before);
        moves.keyMs.push_back(Ms(timer));
    }
    // Pressed left of the window: its start goes there, and the drag holds it.
    const QPointF grip(2, window->height() / 2.0);
    QMouseEvent down(QEvent::MouseButtonPress, grip, window->mapToGlobal(grip), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &down);
    for (int n = 1; n <= count; ++n) {
        settle();
        const QPointF at = grip + QPointF(3.0 * n, 0);
        const int before = counter.paints;
        QElapsedTimer timer;
        timer.start();
        QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &move);
        counter.WaitForPaint(before);
        moves.dragMs.push_back(Ms(timer));
    }
    QMouseEvent up(QEvent::MouseButtonRelease, grip, window->mapToGlobal(grip), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(window, &up);
    moves.played = play->isEnabled();
    for (int n = 0; n < count && moves.played; ++n) {
        settle();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(window, &press);
        QElapsedTimer timer;
        timer.start();
        play->click();
        moves.playMs.push_back(Ms(timer));
        play->click();  // Stop
    }
    return moves;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SOUND_FILE [RUNS]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::filesystem::path soundFile = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

    // The replaced sound: a second of a chord, measurable for levelling.
    TempDir folder;
    const auto opening = folder / "opening_plugin.rco";
    std::vector<std::int16_t> chord(Rate);
    for (std::size_t n = 0; n < chord.size(); ++n)
        chord[n] = static_cast<std::int16_t>(6000 * std::sin(n * 0.0627) + 3000 * std::sin(n * 0.0791));
    Bytes image = vagcodec::EncodeVag(chord, Rate, "ColdBoot");
    image.resize(startsound::SoundLength, 0);
    WriteAll(opening, InsertedOpening(Pattern(startsound::OpeningFileSize, 1), image));

    QWidget window;
    window.resize(700, 500);
    auto* panel = new TSoundPanel(&window);
    panel->setGeometry(360, 20, 313, 337);
    window.show();
    // The opening file's sound shown: the decoder is loaded, as in use.
    panel->ShowSoundOf(opening);
    QCoreApplication::processEvents();
    TSoundActions actions(&window, panel, [](const QString&) {}, folder / "Backups");
    TPaintCounter counter;
    application.installEventFilter(&counter);

    // The road from the choice to the view drawn; measures in the view on
    // the last run.
    std::vector<double> drawnMs, floorMs;
    std::size_t samples = 0;
    Moves moves;
    long peakKib = 0, beforeKib = 0;
    bool peakReset = false;
    for (int run = 0; run < runs; ++run) {
        const bool first = run == 0, last = run == runs - 1;
        if (first) {
            peakReset = ResetPeak();
            beforeKib = StatusKib("VmRSS");
        }
        const int before = counter.paints;
        QElapsedTimer timer;
        QMetaObject::Connection watch;
        // Looked for once the choice is made and events flow again (the
        // progress dialog, then the view's own loop).
        auto* poll = new QTimer(&application);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            if (counter.paints == before) return;
            poll->stop();
            poll->deleteLater();
            drawnMs.push_back(Ms(timer));
            if (first) peakKib = StatusKib("VmHWM");
            auto* view = qobject_cast<TFitView*>(QApplication::activeModalWidget());
            if (!view) return;
            if (last)
                moves = MeasureMoves(view->findChild<TFitWindow*>(QStringLiteral("fitWindow")),
                                     view->findChild<QPushButton*>(QStringLiteral("fitPlayButton")), counter, 15);
            view->reject();
        });
        poll->start(0);
        timer.start();
        actions.Insert(ToText(opening), ToText(soundFile));

        // The floor, taken in turn with the road: the machine's moods touch both.
        QElapsedTimer floorTimer;
        floorTimer.start();
        samples = soundconversion::DecodeWholeSound(soundFile, Rate, {}).size();
        floorMs.push_back(Ms(floorTimer));
    }

    bool missed = false;
    const auto goal = [&missed](bool met) {
        missed = missed || !met;
        return met ? "" : "  (missed)";
    };
    const double floor = Median(floorMs), drawn = Median(drawnMs);
    std::printf("%zu samples at %u Hz (%.1f s), %d runs each\n", samples, Rate, double(samples) / Rate, runs);
    std::printf("Decoding the file alone (floor):       %8.1f ms\n", floor);
    std::printf("Chosen to the view drawn:              %8.1f ms, %.2f times the floor (goal %.2f)%s\n", drawn,
                drawn / floor, DrawnGoal, goal(drawn <= DrawnGoal * floor));
    const double samplesMib = double(samples) * sizeof(std::int16_t) / 1048576.0;
    const double addedMib = double(peakKib - beforeKib) / 1024.0;
    std::printf("Peak memory added on that road:        %8.1f MiB, %.2f times the %.1f MiB of samples (goal %.2f)%s%s\n",
                addedMib, addedMib / samplesMib, samplesMib, MemoryGoal, goal(addedMib <= MemoryGoal * samplesMib),
                peakReset ? "" : " [the peak could not be reset: from the process's start]");
    const auto row = [&goal](const char* name, const std::vector<double>& ms, double goalMs) {
        if (ms.empty()) return;
        const double worst = *std::max_element(ms.begin(), ms.end());
        std::printf("%-38s %8.1f ms median, %.1f ms worst of %zu (goal %.0f ms)%s\n", name, Median(ms), worst,
                    ms.size(), goalMs, goal(worst <= goalMs));
    };
    row("A move by key, to its redraw:", moves.keyMs, MoveGoalMs);
    row("A drag step, to its redraw:", moves.dragMs, MoveGoalMs);
    if (moves.played)
        row("Play after a move, to the sound sent:", moves.playMs, PlayGoalMs);
    else
        std::printf("Play after a move: no audio output, not measured%s\n", goal(false));
    return missed ? 1 : 0;
}
