// The window's four file actions, each run once per file operation with that
// one operation failing or falling a byte short. Every run must end as the
// same action of the core ends under the same fault, shown the window's way:
// the error's text in the default error box (or, for the extraction's read,
// the "ReadError (File in use?)" message with why under it), the log lines and loaded texts so
// far, the disk as the core leaves it. Then the window must go on: no box left
// open, the buttons enabled as before (but "Patch File" after a failed load),
// no file left open, and the same action run again without a fault works.
#include "WindowFaultTest.h"

namespace {

const char* const ButtonNames[] = {"openMenuButton", "patchButton", "openOpeningButton", "extractButton",
                                   "insertButton"};

}  // namespace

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

QTEST_MAIN(WindowFaultTest)
