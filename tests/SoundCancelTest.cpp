// A long conversion: its progress, the window closed to input meanwhile, and its Cancel.
#include "SoundTest.h"
#include "SoundTestSounds.h"

namespace {

// Makes every read of one file slow while it lives, as a slow network drive
// does: a decoder that reads it runs long enough to be cancelled.
class SlowReads {
public:
    SlowReads(const std::filesystem::path& path, int msEach) : path_(path) {
        fileio::SetFaultHook([this, msEach](const fileio::OperationInfo& operation) {
            if (operation.operation == fileio::Operation::Read && operation.path == path_)
                QThread::msleep(static_cast<unsigned long>(msEach));
            return fileio::Fault::None;
        });
    }
    ~SlowReads() { fileio::SetFaultHook({}); }

private:
    std::filesystem::path path_;
};

// A local file dragged onto the control and dropped: whether the drop was taken.
bool DropFile(QWidget* target, const std::filesystem::path& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(ToQString(path))});
    const QPoint where(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() || drop.isAccepted();
}

}  // namespace

// A decoder whose file is read slowly runs long enough for the progress
// to show, without the wait cursor over its Cancel button. From its start the
// window takes no input: what is typed, clicked or dropped on it meanwhile
// reaches nothing, also in the half second before the progress shows. Cancel
// or Escape in the progress dialog ends the conversion with nothing written,
// said in the log without a box. The window's close asks: Yes cancels and
// closes the window once the conversion has ended; No keeps converting.
void SoundTest::conversionEndsWithNothingWritten_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << QStringLiteral("Cancel");
    QTest::newRow("Escape") << QStringLiteral("Escape");
    QTest::newRow("the window closed, Yes") << QStringLiteral("close, Yes");
    QTest::newRow("the window closed, No, then Cancel") << QStringLiteral("close, No");
    QTest::newRow("the window closed before the progress shows, Yes") << QStringLiteral("early close, Yes");
}

void SoundTest::conversionEndsWithNothingWritten() {
    QFETCH(QString, how);
#ifdef Q_OS_WIN
    QSKIP("made by ffmpeg, a program of the build machine");
#endif
    // 3 s of 48 kHz stereo: about ten reads of the decoder's, each slowed down.
    const auto soundPath = *folder / "long.flac";
    QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "anoisesrc=r=48000:a=0.5", "-ac", "2", "-t", "3", ToQString(soundPath)}));
    ChooseOpening(OpeningWith(Tone(2.0, 22050, 440, 8000), 22050));
    // Another opening file and a VAG, for drops while the conversion runs.
    const auto otherOpening = *folder / "other" / "opening_plugin.rco";
    std::filesystem::create_directories(otherOpening.parent_path());
    WriteAll(otherOpening, OpeningWith(Tone(0.5, 11025, 220, 8000), 11025));
    const auto vagPath = *folder / "short.vag";
    WriteAll(vagPath, CopyOf(Tone(0.5, 22050, 440, 8000), 22050));
    const Folder before = Snapshot(folder->path());
    const QString openingShown = Control<QLineEdit>(QStringLiteral("openingPathField"))->text();
    const SlowReads slow(soundPath, 300);
    QLineEdit* edit = CaptionEdit(1);
    const QString text = edit->text();
    // Keys as a user types them ahead: into an edit, and Enter for a box; a
    // click on the sound box's "..." (its dialog would be unexpected); files
    // dropped on the sound box and the Sound panel.
    QStringList taken;
    const auto typeAhead = [this, edit, &taken, &otherOpening, &vagPath] {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QCoreApplication::postEvent(edit, new QKeyEvent(type, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
            QCoreApplication::postEvent(mainWindow, new QKeyEvent(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        }
        QTest::mouseClick(Control(QStringLiteral("openOpeningButton")), Qt::LeftButton);
        if (DropFile(Control(QStringLiteral("startupSoundBox")), otherOpening)) taken << QStringLiteral("opening file");
        if (DropFile(Control(QStringLiteral("soundPanel")), vagPath)) taken << QStringLiteral("VAG");
    };

    answers->ChooseFile(ToQString(soundPath));
    bool waitCursorOverProgress = true;
    bool convertingAfterNo = false;
    if (how.endsWith("close, Yes")) answers->PressYes();
    if (how == "close, No") answers->PressNo();
    // The close before the progress shows brings it up, with the question over it.
    if (how == "early close, Yes") QTimer::singleShot(150, mainWindow, [this] { mainWindow->close(); });
    else answers->AnswerProgress([&](QProgressDialog* progress) {
        waitCursorOverProgress = QApplication::overrideCursor() != nullptr;
        typeAhead();
        QTest::qWait(50);
        if (how.startsWith("close")) {
            // Closed from the event loop, where the question it asks is answered.
            QTimer::singleShot(0, mainWindow, [this] { mainWindow->close(); });
            if (how == "close, No")
                QTimer::singleShot(300, progress, [&, progress] {
                    convertingAfterNo = progress->isVisible() && mainWindow->isVisible();
                    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                });
        } else if (how == "Escape") {
            QTest::keyClick(progress, Qt::Key_Escape);
        } else {
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        }
    });
    QTimer::singleShot(100, mainWindow, typeAhead);
    QElapsedTimer timer;
    timer.start();
    Click(QStringLiteral("insertButton"));
    const QList<Seen> seen = answers->Take();
    const bool early = how.startsWith("early");
    QCOMPARE(seen.size(), how.startsWith("close") ? 3 : 2);
    if (!early) {
        QCOMPARE(seen[1].kind, QStringLiteral("progress"));
        QCOMPARE(seen[1].text, QStringLiteral("Converting long.flac..."));
    }
    if (how.contains("close"))
        QCOMPARE(seen.back().text, QStringLiteral("long.flac is being converted. Cancel the conversion and close the window?"));
    if (how == "close, No") QVERIFY(convertingAfterNo);
    if (!early) QVERIFY(!waitCursorOverProgress);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(taken, QStringList());
    QVERIFY(Snapshot(folder->path()) == before);
    QCOMPARE(Control<QLineEdit>(QStringLiteral("openingPathField"))->text(), openingShown);
    QCOMPARE(LogLines(), QStringList{"The conversion of \"" + ToQString(soundPath) + "\" was cancelled. Nothing was written."});
    QCOMPARE(edit->text(), text);
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    // The window closes once the conversion has ended, and only after a Yes;
    // afterwards it takes input again.
    QTest::qWait(50);
    QCOMPARE(mainWindow->isVisible(), !how.endsWith("close, Yes"));
    QVERIFY(mainWindow->isEnabled());
}
