// Each file action, run once per file operation with that operation failing.
#include "WindowFaultTest.h"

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
