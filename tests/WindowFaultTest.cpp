// The window's four file actions, each run once per file operation with that
// one operation failing or falling a byte short. Every run must end as the
// same action of the core ends under the same fault, shown the window's way:
// the error's text in the default error box (or, for the extraction's read,
// the "ReadError (File in use?)" message with why under it), the log lines and loaded texts so
// far, the disk as the core leaves it. Then the window must go on: no box left
// open, the buttons enabled as before (but "Patch File" after a failed load),
// no file left open, and the same action run again without a fault works.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

#include "app/MessageBoxes.h"
#include "app/MainWindow.h"
#include "app/MenuEdit.h"
#if QUIRNEL_SOUND
#include "app/SoundPanel.h"
#include "app/Waveform.h"
#endif
#include "menutext/MenuFile.h"
#include "startsound/StartupSound.h"
#include "support/WindowSession.h"
#include "support/ModalAnswers.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

enum class Action { Load, Patch, Extract, Insert };

const char* const ButtonNames[] = {"openMenuButton", "patchButton", "openOpeningButton", "extractButton",
                                   "insertButton"};

const menutext::LanguageProfile& English() { return menutext::ProfileFor(menutext::Language::English); }

// How the core's own action ended under a fault: what the window must show.
struct CoreOutcome {
    QString error;            // the text of the error that escaped; empty when none did
    bool partlyPatched = false;  // a patch that failed once it had begun to write
    bool readFailed = false;  // the extraction's own outcome for a failed read
    QString reason;           // and why, as the box shows it under its first line
    QStringList lines;        // log lines written
    int delivered = 0;        // slots loaded
    Folder disk;
};

}  // namespace

Q_DECLARE_METATYPE(Action)

class WindowFaultTest : public QObject, private WindowSession {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyFaultEndsCleanlyAndTheWindowGoesOn_data();
    void everyFaultEndsCleanlyAndTheWindowGoesOn();

private:
    QList<bool> Enabled() const;

    std::filesystem::path MenuPath() const { return *folder / "topmenu_plugin.rco"; }
    std::filesystem::path OpeningPath() const { return *folder / "opening_plugin.rco"; }
    std::filesystem::path SoundPath() const { return *folder / "new.vag"; }
    // Every run starts without backups, nor the folders above them that the
    // window makes, so that each run makes the same ones.
    static void ClearBackups() { RemoveTree(WindowBackups().parent_path()); }
    void BeforeWindowRun(Action action);

    void WriteFixtures(Action action);
    void Prepare(Action action);
    void PutCaption(int slot, const QString& text);
    void Start(Action action, bool boxFollows);
    CoreOutcome RunCore(Action action, std::size_t failAt, fileio::Fault fault);
    void CheckCleanRun(Action action);

    MenuFixture menu = FullMenuFile(English());
    Bytes opening = OpeningFile(21);
    Bytes sound = VagSound(startsound::SoundLength - 1000, 24);
};

void WindowFaultTest::initTestCase() { StartApplication(); }

void WindowFaultTest::init() { OpenWindow(); }

void WindowFaultTest::cleanup() { CloseWindow(); }

QList<bool> WindowFaultTest::Enabled() const {
    QList<bool> enabled;
    for (const char* name : ButtonNames) enabled << Control(QString::fromLatin1(name))->isEnabled();
    return enabled;
}

// The files as they are before each run.
void WindowFaultTest::WriteFixtures(Action action) {
    switch (action) {
        case Action::Load:
        case Action::Patch: WriteAll(MenuPath(), menu.bytes); break;
        case Action::Extract:
            WriteAll(OpeningPath(), opening);
            WriteAll(*folder / "ColdBoot.vag", Pattern(99, 22));  // replaced by every extraction
            break;
        case Action::Insert:
            WriteAll(OpeningPath(), opening);
            WriteAll(SoundPath(), sound);
            break;
    }
}

// What a user does once before the action: choose the language and the files.
// Puts the text in the caption's edit as a load or a patch leaves it: the
// window's question before a new load, which drops changed captions, is not
// what these runs are about.
void WindowFaultTest::PutCaption(int slot, const QString& text) {
    auto* edit = qobject_cast<TMenuEdit*>(CaptionEdit(slot));
    edit->setText(text);
    edit->MarkWritten();
}

void WindowFaultTest::Prepare(Action action) {
    WriteFixtures(action);
    if (action == Action::Load || action == Action::Patch) {
        Click(QStringLiteral("englishButton"));
        if (action == Action::Patch) {
            answers->ChooseFile(ToQString(MenuPath()));
            Click(QStringLiteral("openMenuButton"));
            const auto texts = EditedTexts();
            for (int slot = 1; slot <= 20; ++slot) PutCaption(slot, QString::fromStdString(texts[slot - 1]));
        }
    } else {
        answers->ChooseFile(ToQString(OpeningPath()));
        Click(QStringLiteral("openOpeningButton"));
    }
    answers->Take();
}

// Clicks the action's button, answers its file dialog, and the box that follows.
void WindowFaultTest::Start(Action action, bool boxFollows) {
    if (action == Action::Load) answers->ChooseFile(ToQString(MenuPath()));
    if (action == Action::Insert) answers->ChooseFile(ToQString(SoundPath()));
    if (boxFollows) answers->PressOk();
    const char* const buttons[] = {"openMenuButton", "patchButton", "extractButton", "insertButton"};  // by Action
    Click(QString::fromLatin1(buttons[static_cast<int>(action)]));
}

CoreOutcome WindowFaultTest::RunCore(Action action, std::size_t failAt, fileio::Fault fault) {
    WriteFixtures(action);
    ClearBackups();
    CoreOutcome outcome;
    const auto log = [&outcome](const std::string& line) {
        // A CR LF inside a line makes two lines of the window's log.
        outcome.lines << QString::fromUtf8(line).split(QStringLiteral("\r\n"));
    };
    {
        FaultPlan plan(failAt, fault);
        try {
            switch (action) {
                case Action::Load:
                    menutext::LoadMenuFile(MenuPath(), English(),
                                           [&](int, const std::string&) { ++outcome.delivered; });
                    break;
                case Action::Patch:
                    menutext::PatchMenuFile(MenuPath(), English(), EditedTexts(), LimitsOf(English()),
                                            AsLoaded(MenuPath(), English()), WindowBackups());
                    break;
                case Action::Extract: {
                    // With a question, as the window asks it: its check reads
                    // the second copy's header. (The file is as expected: it
                    // is asked only when a fault makes it look otherwise.)
                    const startsound::ExtractResult result = startsound::ExtractStartupSound(
                        OpeningPath(), log, [](const startsound::OpeningCheck&) { return false; }, WindowBackups());
                    outcome.readFailed = result == startsound::ExtractOutcome::ReadFailed;
                    outcome.reason = QString::fromUtf8(result.reason);
                    break;
                }
                case Action::Insert:
                    startsound::InsertStartupSound(OpeningPath(), SoundPath(), log, nullptr, WindowBackups());
                    break;
            }
        } catch (const std::exception& error) {
            outcome.error = QString::fromUtf8(error.what());
            outcome.partlyPatched = dynamic_cast<const menutext::PartlyPatchedError*>(&error) != nullptr;
        }
    }
    outcome.disk = Snapshot(folder->path());
    WriteFixtures(action);
    return outcome;
}

// The window's run starts as the core's did: without backups, and a patch
// from a load of the file as it is (a patch expects the strings it loaded or
// last wrote, and the files were put back behind the window's back).
void WindowFaultTest::BeforeWindowRun(Action action) {
    ClearBackups();
#if QUIRNEL_SOUND
    // The core's run wrote the files anew: the panel reads the opening file
    // now, as it would when the window next becomes active, and not on its
    // return from a box of the action's, among the action's own operations.
    mainWindow->findChild<TSoundPanel*>(QStringLiteral("soundPanel"))->ShowSoundAgainIfChanged();
#endif
    if (action != Action::Patch) return;
    answers->ChooseFile(ToQString(MenuPath()));
    Click(QStringLiteral("openMenuButton"));
    const auto texts = EditedTexts();
    for (int slot = 1; slot <= 20; ++slot) PutCaption(slot, QString::fromStdString(texts[slot - 1]));
    answers->Take();
}

// The action, run without a fault on the files as they are, does all of its work.
void WindowFaultTest::CheckCleanRun(Action action) {
    const QStringList logBefore = LogLines();
    if (action == Action::Load)
        for (int slot = 1; slot <= 20; ++slot) PutCaption(slot, QStringLiteral("-"));
    Start(action, action == Action::Patch);
    const QList<Seen> seen = answers->Take();
    QVERIFY(answers->Unexpected().isEmpty());
    QCOMPARE(fileio::OpenFileCount(), 0);
    const QStringList lines = LogLines().mid(logBefore.size());

    switch (action) {
        case Action::Load:
            for (int slot = 1; slot <= 20; ++slot)
                QCOMPARE(CaptionEdit(slot)->text(), QString::fromLatin1(menu.texts[slot - 1]));
            break;
        case Action::Patch: {
            QCOMPARE(seen.value(0).text, ToQString(MenuPath()) + " patched!");
            Bytes patched = menu.bytes;
            const auto texts = EditedTexts();
            for (int n = 0; n < 20; ++n)
                Put(patched, English().places[n].offset, PatchedField(texts[n], English().places[n].limit));
            QVERIFY(ReadAll(MenuPath()) == patched);
            break;
        }
        case Action::Extract:
            // An earlier ColdBoot.vag of other bytes: one more line, where it is kept.
            QVERIFY(lines.size() == 3 ||
                    (lines.size() == 4 && lines[3].startsWith("The earlier ColdBoot.vag is kept as ")));
            QVERIFY(lines[2].startsWith("ColdBoot.vag has been extracted to "));
            QVERIFY(ReadAll(*folder / "ColdBoot.vag") ==
                    Slice(opening, startsound::SoundStart, startsound::SoundLength));
            break;
        case Action::Insert: {
            // A VAG file filled up by an earlier run needs no padding, and no copy.
            const bool padding = !lines.contains(QStringLiteral("Padding done! Added 0 Byte"));
            QCOMPARE(lines.size(), padding ? 9 : 8);
            if (padding) QVERIFY(lines[5].startsWith("The VAG file as it was before the padding is kept as "));
            QCOMPARE(lines.last(), QStringLiteral("All done!"));
            Bytes padded = sound;
            padded.resize(startsound::SoundLength, 0);
            QVERIFY(ReadAll(SoundPath()) == padded);
            QVERIFY(ReadAll(OpeningPath()) == InsertedOpening(opening, padded));
            break;
        }
    }
}

void WindowFaultTest::everyFaultEndsCleanlyAndTheWindowGoesOn_data() {
    QTest::addColumn<Action>("action");
    QTest::newRow("load") << Action::Load;
    QTest::newRow("patch") << Action::Patch;
    QTest::newRow("extract") << Action::Extract;
    QTest::newRow("insert") << Action::Insert;
}

void WindowFaultTest::everyFaultEndsCleanlyAndTheWindowGoesOn() {
    QFETCH(Action, action);
    Prepare(action);
    ClearBackups();

    // The operations of a clean run are the points at which it can fail.
    std::vector<FaultPlan::Step> steps;
    {
        FaultPlan plan;
        CheckCleanRun(action);
        steps = plan.steps();
    }
    if (QTest::currentTestFailed()) return;
    QVERIFY(!steps.empty());
    // Enabled by the choices made: the menu's two buttons by the language and
    // a file loaded whole, the sound's two by its file. No failure changes
    // that, but for a failed load, which leaves nothing to patch.
    const QList<bool> enabled = Enabled();
    const bool menuAction = action == Action::Load || action == Action::Patch;
    QCOMPARE(enabled, (QList<bool>{menuAction, menuAction, true, !menuAction, !menuAction}));

    // After an insertion, whole or not, the sound panel reads the first copy
    // again: an open, a read and the close of the opening file, the last three
    // operations.
    // The Sound panel reads the opening file after an insertion (in a build with it).
    const std::size_t panelSteps = QUIRNEL_SOUND && action == Action::Insert ? 3 : 0;
    for (std::size_t at = steps.size() - panelSteps + 1; at <= steps.size(); ++at)
        QVERIFY(steps[at - 1].path == OpeningPath() && steps[at - 1].operation != fileio::Operation::Write);

    int faultedRuns = 0;
    for (std::size_t at = 1; at <= steps.size(); ++at) {
        const bool inPanel = at > steps.size() - panelSteps;
        const fileio::Operation operation = steps[at - 1].operation;
        const bool transfers = operation == fileio::Operation::Read || operation == fileio::Operation::Write;
        for (fileio::Fault fault : {fileio::Fault::Fail, fileio::Fault::Short}) {
            if (fault == fileio::Fault::Short && !transfers) continue;
            ++faultedRuns;
            const QString where = QStringLiteral("operation %1 of %2%3")
                                      .arg(at)
                                      .arg(steps.size())
                                      .arg(fault == fileio::Fault::Short ? ", short" : ", failing");
            const CoreOutcome core = RunCore(action, at, fault);
            const bool failed = !core.error.isEmpty() || core.readFailed;

            const QStringList logBefore = LogLines();
            if (action == Action::Load)
                for (int slot = 1; slot <= 20; ++slot) PutCaption(slot, QStringLiteral("-"));
            std::size_t operations = 0;
            BeforeWindowRun(action);
            {
                FaultPlan plan(at, fault);
                Start(action, failed || action == Action::Patch);
                operations = plan.steps().size();
            }
            const QList<Seen> seen = answers->Take();
            QList<Seen> boxes;
            for (const Seen& window : seen)
                if (window.kind == QLatin1String("box")) boxes << window;

            QVERIFY2(answers->Unexpected().isEmpty() && answers->Pending() == 0, qPrintable(where));
            QVERIFY2(fileio::OpenFileCount() == 0, qPrintable(where));
            QVERIFY2(!QApplication::activeModalWidget(), qPrintable(where));
            QList<bool> expectedEnabled = enabled;
            if (action == Action::Load && failed) expectedEnabled[1] = false;
            // The file may hold part of the patch: the next one waits for a new load.
            if (core.partlyPatched) expectedEnabled[1] = false;
            QVERIFY2(Enabled() == expectedEnabled, qPrintable(where));
            if (!core.error.isEmpty()) {
                QVERIFY2(boxes.size() == 1, qPrintable(where));
                QVERIFY2(boxes[0].icon == QMessageBox::Critical && boxes[0].title == "Quirnel" && boxes[0].buttons == 1,
                         qPrintable(where));
                // A file error's text ends in a letter: the box adds the period.
                const QString loadAgain = core.partlyPatched ? "\n\nPart of the patch may be in the file now: load it "
                                                               "again to see what it holds, then patch it."
                                                             : "";
                // The same error, but where it names a copy kept before the
                // first write: the window keeps its own in its backups folder.
                static const QRegularExpression copy(QStringLiteral("\"[^\"]*Backups[/\\\\][^\"]*\""));
                const QString expected = QString(ErrorBoxText(core.error) + loadAgain).replace(copy, "<copy>");
                QVERIFY2(QString(boxes[0].text).replace(copy, "<copy>") == expected,
                         qPrintable(where + ": " + boxes[0].text));
                if (core.error.contains("kept as"))
                    QVERIFY2(boxes[0].text.contains(QDir::toNativeSeparators(ToQString(WindowBackups()))),
                             qPrintable(where + ": " + boxes[0].text));
            } else if (core.readFailed) {
                QVERIFY2(boxes.size() == 1, qPrintable(where));
                QVERIFY2(boxes[0].icon == QMessageBox::NoIcon &&
                             boxes[0].text == "ReadError (File in use?)\n" + core.reason && !core.reason.isEmpty(),
                         qPrintable(where + ": " + boxes[0].text));
#if QUIRNEL_SOUND
            } else if (inPanel) {
                // A failed read: the panel says why it shows no sound, and
                // nothing else shows it. A short one shows the sound less a byte.
                QVERIFY2(boxes.isEmpty(), qPrintable(where));
                const auto* waveform = Control<TWaveform>(QStringLiteral("waveform"));
                if (fault == fileio::Fault::Fail)
                    QVERIFY2(waveform->Text() == "No sound" && waveform->Detail().endsWith("simulated failure"),
                             qPrintable(where));
                else
                    QVERIFY2(waveform->Text().isEmpty(), qPrintable(where));
#endif
            } else {
                // Only a read that returned a byte less than asked, but all
                // that was needed, may go unnoticed: the action is then whole.
                QVERIFY2(fault == fileio::Fault::Short && operation == fileio::Operation::Read, qPrintable(where));
                QVERIFY2(boxes.size() == (action == Action::Patch ? 1 : 0), qPrintable(where));
            }
            if (failed)
                QVERIFY2(operations == at + panelSteps, qPrintable(where + ": file operations after the fault"));
            QVERIFY2(Snapshot(folder->path()) == core.disk, qPrintable(where));
            // A copy named in the log is named after the second it was made in.
            const auto withoutTimes = [](QStringList lines) {
                static const QRegularExpression time(QStringLiteral(" \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d"));
                for (QString& line : lines) line.replace(time, QStringLiteral(" <time>"));
                return lines;
            };
            QVERIFY2(withoutTimes(LogLines().mid(logBefore.size())) == withoutTimes(core.lines), qPrintable(where));
            if (action == Action::Load)
                for (int slot = 1; slot <= 20; ++slot) {
                    const QString loaded = QString::fromLatin1(menu.texts[slot - 1]);
                    QVERIFY2(CaptionEdit(slot)->text() == (slot <= core.delivered ? loaded : QStringLiteral("-")),
                             qPrintable(where + QStringLiteral(", captionEdit%1").arg(slot)));
                }

            // The window goes on: the same action, without a fault, works
            // (a patch after a load, as the file has changed).
            if (action == Action::Patch) WriteFixtures(action);
            BeforeWindowRun(action);
            CheckCleanRun(action);
            if (QTest::currentTestFailed()) QFAIL(qPrintable("the run after " + where));
        }
    }
    qInfo("%s: %zu file operations, %d faulted runs", QTest::currentDataTag(), steps.size(), faultedRuns);
}

QTEST_MAIN(WindowFaultTest)
#include "WindowFaultTest.moc"
