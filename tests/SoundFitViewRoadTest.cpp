// The fit view opened from the window: a sound too long, and "Adjust..." for one that fits.
#include "SoundTest.h"
#include "SoundTestSounds.h"

// A 30 s sound at 22050 Hz in the fit view: the window moved by keys and by
// a drag, the length set; Write leads to the question and writes the part,
// Cancel writes nothing.
void SoundTest::fitViewChoosesThePart_data() {
    QTest::addColumn<bool>("write");
    QTest::newRow("Write") << true;
    QTest::newRow("Cancel") << false;
}

void SoundTest::fitViewChoosesThePart() {
    QFETCH(bool, write);
    constexpr int rate = 22050;
    const Bytes opening = OpeningWith(Tone(1.0, rate, 440, 8000), rate);
    ChooseOpening(opening);
    const auto soundPath = *folder / "song.wav";
    const Samples source = Tone(30.0, rate, 330, 9000);
    WriteAll(soundPath, WavFile(source, 1, rate));
    const Folder before = Snapshot(folder->path());
    const std::uint64_t longest = vagcodec::MaxSamplesForImageSize(SoundLength);

    std::uint64_t chosenStart = 0;
    QStringList failures;
    answers->ChooseFile(ToQString(soundPath));
    answers->Answer([&](QWidget* window) {
        auto* view = qobject_cast<TFitView*>(window);
        if (!view) return failures << "no fit view", window->close(), void();
        auto* part = view->findChild<TFitWindow*>(QStringLiteral("fitWindow"));
        auto* startSpin = view->findChild<QDoubleSpinBox*>(QStringLiteral("startSpin"));
        const auto expect = [&](std::uint64_t start, const char* step) {
            // The spin box shows milliseconds.
            if (part->Start() != start || std::abs(startSpin->value() * rate - double(start)) > rate / 1000.0)
                failures << QStringLiteral("%1: start %2, shown %3, not %4")
                                .arg(step).arg(part->Start()).arg(startSpin->value()).arg(start);
        };
        if (!QTest::qWaitFor([part] { return QApplication::focusWidget() == part; }))
            failures << "the focus is on " + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                                          : QStringLiteral("nothing"));
        if (part->Length() != longest) failures << "not the longest part";
        // Play where the panel plays too: an output exists for the rate.
        if (view->findChild<QPushButton*>(QStringLiteral("fitPlayButton"))->isEnabled() != PlayButton()->isEnabled())
            failures << "Play is not enabled as the panel's";
        expect(0, "open");
        QTest::keyClick(part, Qt::Key_Right);
        expect(rate / 10, "Right");
        QTest::keyClick(part, Qt::Key_Right, Qt::ShiftModifier);
        expect(rate / 10 + rate, "Shift+Right");
        QTest::keyClick(part, Qt::Key_Left);
        expect(rate, "Left");
        QTest::keyClick(part, Qt::Key_End);
        expect(30 * rate - longest, "End");
        QTest::keyClick(part, Qt::Key_Home);
        expect(0, "Home");
        // Dragged by its middle 100 pixels right.
        const double perPixel = 30.0 * rate / part->width();
        const QPoint from(static_cast<int>(longest / 2 / perPixel), part->height() / 2), to = from + QPoint(100, 0);
        QTest::mousePress(part, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, part->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(part, &move);
        QTest::mouseRelease(part, Qt::LeftButton, Qt::NoModifier, to);
        if (std::abs(double(part->Start()) - 100 * perPixel) > perPixel)
            failures << QStringLiteral("dragged to %1, not near %2").arg(part->Start()).arg(100 * perPixel);
        chosenStart = part->Start();
        view->findChild<QDoubleSpinBox*>(QStringLiteral("lengthSpin"))->setValue(2.0);
        if (part->Length() != 2 * rate) failures << "the length is not the window's";
        view->findChild<QPushButton*>(QString::fromLatin1(write ? "writeButton" : "cancelButton"))->click();
    });
    if (write) answers->PressKey(Qt::Key_Return);
    Click(QStringLiteral("insertButton"));
    QCOMPARE(answers->Take().size(), write ? 3 : 2);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    const QStringList lines = LogLines();
    QCOMPARE(lines.value(0), QStringLiteral("Converted song.wav: 30.000 s at 22050 Hz"));
    if (!write) {
        QVERIFY(Snapshot(folder->path()) == before);
        QCOMPARE(lines.value(1), "The conversion of \"" + ToQString(soundPath) + "\" was cancelled. Nothing was written.");
        QCOMPARE(lines.size(), 2);
        return;
    }
    const QString start = QString::number(double(chosenStart) / rate, 'f', 3);
    QCOMPARE(lines.value(1), QStringLiteral("Took %1 s to %2 s of song.wav, fade-out 0.500 s")
                                 .arg(start, QString::number(double(chosenStart) / rate + 2, 'f', 3)));
    QCOMPARE(lines.last(), QStringLiteral("All done!"));
    const auto written = vagcodec::DecodeVag(Slice(ReadAll(OpeningPath()), SoundStart, SoundLength));
    QVERIFY(written);
    // As long as 2 s of any sound comes back from the codec; the part chosen.
    QCOMPARE(written->samples.size(), vagcodec::DecodeVag(CopyOf(Samples(2 * rate, 1), rate))->samples.size());
    const soundfitting::SoundPart chosen{.start = chosenStart, .length = 2 * rate, .fadeIn = 0, .fadeOut = rate / 2};
    QVERIFY(Slice(ReadAll(OpeningPath()), SoundStart, SoundLength) ==
            soundfitting::MakeFittedSound(source, rate, chosen, {}).image);
}

// The question for a sound that fits offers "Adjust..." (Alt+A): the fit
// view over the whole sound. Write there leads to a question that offers it
// no more; Cancel there goes back to the question about the sound as it was,
// "Adjust..." still offered, and writes and logs nothing of the view's.
void SoundTest::adjustOpensTheFitViewForASoundThatFits_data() {
    QTest::addColumn<bool>("writeInTheView");
    QTest::addColumn<bool>("yesAtTheEnd");
    QTest::newRow("Write in the view, then Yes") << true << true;
    QTest::newRow("Cancel in the view, then Yes") << false << true;
    QTest::newRow("Cancel in the view, then No") << false << false;
}

void SoundTest::adjustOpensTheFitViewForASoundThatFits() {
    QFETCH(bool, writeInTheView);
    QFETCH(bool, yesAtTheEnd);
    constexpr int rate = 22050;
    const Bytes opening = OpeningWith(Tone(1.0, rate, 440, 8000), rate);
    ChooseOpening(opening);
    const auto soundPath = *folder / "short.wav";
    const Samples source = Tone(3.0, rate, 330, 9000);
    WriteAll(soundPath, WavFile(source, 1, rate));
    const Folder before = Snapshot(folder->path());

    QStringList failures;
    const auto adjustOffered = [&failures](QWidget* box, bool offered) {
        auto* adjust = box->findChild<QPushButton*>(QStringLiteral("otherButton"));
        if (bool(adjust) != offered) failures << QStringLiteral("Adjust offered: %1").arg(bool(adjust));
        if (adjust && adjust->text() != QStringLiteral("&Adjust...")) failures << adjust->text();
    };
    // What the panel shows at the first question: the sound as converted.
    std::vector<std::pair<std::int16_t, std::int16_t>> asConverted;
    answers->ChooseFile(ToQString(soundPath));
    answers->Answer([&](QWidget* box) {
        adjustOffered(box, true);
        asConverted = Waveform()->Columns();
        // A mnemonic works in the active window, and clicks through the event loop.
        static_cast<void>(QTest::qWaitFor([box] {
            if (QApplication::activeWindow() != box) box->activateWindow();
            return QApplication::activeWindow() == box;
        }));
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_A, Qt::AltModifier);
        if (!QTest::qWaitFor([box] { return !box->isVisible(); })) failures << "Alt+A left the question open", box->close();
    });
    answers->Answer([&](QWidget* window) {
        auto* view = qobject_cast<TFitView*>(window);
        if (!view) return failures << "no fit view", window->close(), void();
        auto* part = view->findChild<TFitWindow*>(QStringLiteral("fitWindow"));
        if (part->Start() != 0 || part->Length() != source.size()) failures << "not the whole sound";
        view->findChild<QDoubleSpinBox*>(QStringLiteral("fadeInSpin"))->setValue(0.25);
        // The panel shows the part as it will be written, faded in.
        if (!QTest::qWaitFor([&] { return Waveform()->Columns() != asConverted; }))
            failures << "the panel does not show the part";
        view->findChild<QPushButton*>(QString::fromLatin1(writeInTheView ? "writeButton" : "cancelButton"))->click();
    });
    answers->Answer([&](QWidget* box) {
        adjustOffered(box, !writeInTheView);
        if (!writeInTheView && Waveform()->Columns() != asConverted)
            failures << "back at the question, the panel does not show the sound as converted";
        if (yesAtTheEnd) return QTest::keyClick(box, Qt::Key_Return);
        auto* question = qobject_cast<QMessageBox*>(box);
        if (!question) return failures << "no question", box->close(), void();
        question->button(QMessageBox::No)->click();
    });
    Click(QStringLiteral("insertButton"));
    QCOMPARE(answers->Take().size(), 4);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    const QStringList lines = LogLines();
    QCOMPARE(lines.value(0), QStringLiteral("Converted short.wav: 3.000 s at 22050 Hz"));
    if (!yesAtTheEnd) {
        QCOMPARE(lines, (QStringList{lines.value(0), "Nothing was written."}));
        QVERIFY(Snapshot(folder->path()) == before);
        return;
    }
    QCOMPARE(lines.last(), QStringLiteral("All done!"));
    const Bytes written = Slice(ReadAll(OpeningPath()), SoundStart, SoundLength);
    if (!writeInTheView) {
        // Nothing of the view: the sound as converted, and no line of what was taken.
        QVERIFY2(!lines.join(u'\n').contains(QStringLiteral("Took ")), qPrintable(lines.join(u'\n')));
        QVERIFY(ReadAll(OpeningPath()) == InsertedOpening(opening, CopyOf(source, rate)));
        return;
    }
    QCOMPARE(lines.value(1), QStringLiteral("Took 0.000 s to 3.000 s of short.wav, fade-in 0.250 s"));
    const soundfitting::SoundPart chosen{
        .start = 0, .length = source.size(), .fadeIn = static_cast<std::uint64_t>(std::lround(0.25 * rate)), .fadeOut = 0};
    QVERIFY(written == soundfitting::MakeFittedSound(source, rate, chosen, {}).image);
}
