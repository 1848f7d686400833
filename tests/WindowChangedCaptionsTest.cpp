// Changed captions are not lost unasked: closing, switching the edition and
// loading again each ask first.
#include <QMessageBox>
#include <QRadioButton>
#include <QtTest>

#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"
#include "WindowTest.h"

using namespace testsupport;
using menutext::Language;
using menutext::ProfileFor;

// Closing with changed captions asks whether to patch them first: Yes (the
// default) patches through the same checks and boxes and closes only if the
// patch is written; No closes without writing; Cancel (Escape) stays.
void WindowTest::closingAsksAboutChangedCaptions_data() {
    QTest::addColumn<QString>("change");  // unchanged, changed, changed back, patched, other edition, declined, fails
    QTest::addColumn<QString>("answer");  // Yes, Enter, No, Cancel, Escape
    QTest::addColumn<bool>("byCtrlQ");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");
    QTest::newRow("unchanged") << "unchanged" << "" << false << false << true << false;
    QTest::newRow("changed back") << "changed back" << "" << false << false << true << false;
    QTest::newRow("patched since") << "patched" << "" << false << false << true << true;
    QTest::newRow("edition changed: nothing to patch") << "other edition" << "" << false << false << true << false;
    QTest::newRow("Yes") << "changed" << "Yes" << false << true << true << true;
    QTest::newRow("Enter") << "changed" << "Enter" << false << true << true << true;
    QTest::newRow("No") << "changed" << "No" << false << true << true << false;
    QTest::newRow("Cancel") << "changed" << "Cancel" << false << true << false << false;
    QTest::newRow("Escape") << "changed" << "Escape" << false << true << false << false;
    QTest::newRow("Ctrl+Q, No") << "changed" << "No" << true << true << true << false;
    QTest::newRow("Ctrl+Q, Cancel") << "changed" << "Cancel" << true << true << false << false;
    QTest::newRow("Yes, the patch declined") << "declined" << "Yes" << false << true << false << false;
    QTest::newRow("Yes, the patch fails") << "fails" << "Yes" << false << true << false << false;
}

void WindowTest::closingAsksAboutChangedCaptions() {
    QFETCH(QString, change);
    QFETCH(QString, answer);
    QFETCH(bool, byCtrlQ);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    const auto& english = ProfileFor(Language::English);
    MenuFixture fixture = FullMenuFile(english);
    Put(fixture.bytes, english.places[3].offset, PatchedField("Menu", 8));
    if (change == QLatin1String("declined")) Put(fixture.bytes, english.places[4].offset + 8, {0, 0});  // slot 5 short
    const auto path = *folder / "topmenu_plugin.rco";
    WriteAll(path, fixture.bytes);
    Click(QStringLiteral("englishButton"));
    answers->ChooseFile(ToQString(path));
    if (change == QLatin1String("declined")) answers->PressOk();  // the warning: slot 5 does not fill its place
    Click(QStringLiteral("openMenuButton"));
    answers->Take();

    const QString loaded = CaptionEdit(4)->text();
    if (change != QLatin1String("unchanged")) ReplaceText(CaptionEdit(4), QStringLiteral("Hi"));
    if (change == QLatin1String("changed back")) ReplaceText(CaptionEdit(4), loaded);
    if (change == QLatin1String("patched")) {
        answers->PressOk();
        Click(QStringLiteral("patchButton"));
        answers->Take();
    }
    if (change == QLatin1String("other edition")) {
        answers->PressYes();  // switch all the same
        Click(QStringLiteral("germanButton"));
        QCOMPARE(answers->Take().size(), 1);
    }
    if (change == QLatin1String("fails")) std::filesystem::remove(path);
    const Bytes before = std::filesystem::exists(path) ? ReadAll(path) : Bytes{};

    if (answer == QLatin1String("Yes")) answers->PressYes();
    if (answer == QLatin1String("Enter")) answers->PressKey(Qt::Key_Return);
    if (answer == QLatin1String("No")) answers->PressNo();
    if (answer == QLatin1String("Cancel")) answers->PressCancel();
    if (answer == QLatin1String("Escape")) answers->PressKey(Qt::Key_Escape);
    const bool patches = asked && (answer == QLatin1String("Yes") || answer == QLatin1String("Enter"));
    if (patches && change == QLatin1String("changed")) answers->PressOk();   // "patched!"
    if (patches && change == QLatin1String("declined")) answers->PressNo();  // "Patch it all the same?"
    if (patches && change == QLatin1String("fails")) answers->PressOk();     // the error box
    QVERIFY(MainWindowActive());
    if (byCtrlQ)
        QTest::keyClick(mainWindow, Qt::Key_Q, Qt::ControlModifier);
    else
        mainWindow->close();

    const QList<Seen> seen = answers->Take();
    QCOMPARE(!seen.isEmpty(), asked);
    if (asked) {
        QCOMPARE(seen[0].text, "The captions of " + ToQString(path) + " have changed. Patch the file?");
        QCOMPARE(seen[0].buttons, 3);
        QCOMPARE(seen[0].defaultButton, QStringLiteral("Yes"));
    }
    if (patches && change == QLatin1String("changed")) QCOMPARE(seen.value(1).text, ToQString(path) + " patched!");
    if (patches && change == QLatin1String("fails")) QCOMPARE(seen.value(1).icon, QMessageBox::Critical);
    QTRY_COMPARE(mainWindow->isVisible(), !closed);
    if (change == QLatin1String("fails")) return;
    Bytes expected = before;
    if (written && change != QLatin1String("patched")) Put(expected, english.places[3].offset, PatchedField("Hi", 8));
    QVERIFY(ReadAll(path) == expected);
}

// Switching the edition while captions changed since the load asks first,
// naming them: No (the default) keeps the edition, its button checked, the
// edits and the close question; Yes switches, and the edits, no longer
// patchable, leave the close free.
void WindowTest::languageSwitchAsksAboutChangedCaptions_data() {
    QTest::addColumn<QString>("answer");  // Yes, No, Enter
    QTest::addColumn<bool>("byArrow");    // Right on the checked English button, or a click on German
    QTest::addColumn<bool>("switched");
    QTest::newRow("No") << "No" << false << false;
    QTest::newRow("Enter: No by default") << "Enter" << false << false;
    QTest::newRow("No, by the arrow key") << "No" << true << false;
    QTest::newRow("Yes") << "Yes" << false << true;
    QTest::newRow("Yes, by the arrow key") << "Yes" << true << true;
}

void WindowTest::languageSwitchAsksAboutChangedCaptions() {
    QFETCH(QString, answer);
    QFETCH(bool, byArrow);
    QFETCH(bool, switched);
    const MenuFixture fixture = FullMenuFile(ProfileFor(Language::English));
    const auto path = *folder / "topmenu_plugin.rco";
    WriteAll(path, fixture.bytes);
    Click(QStringLiteral("englishButton"));
    LoadMenuFile(path);
    answers->Take();
    ReplaceText(CaptionEdit(4), QStringLiteral("Hi"));
    ReplaceText(CaptionEdit(19), QStringLiteral("Bye"));
    const QString loaded7 = CaptionEdit(7)->text();
    ReplaceText(CaptionEdit(7), QStringLiteral("Gone"));
    ReplaceText(CaptionEdit(7), loaded7);  // changed back: not named

    if (answer == QLatin1String("Yes")) answers->PressYes();
    if (answer == QLatin1String("No")) answers->PressNo();
    if (answer == QLatin1String("Enter")) answers->PressKey(Qt::Key_Return);
    auto* english = Control<QRadioButton>(QStringLiteral("englishButton"));
    auto* german = Control<QRadioButton>(QStringLiteral("germanButton"));
    if (byArrow) {
        english->setFocus(Qt::TabFocusReason);
        QTest::keyClick(english, Qt::Key_Right);
    } else {
        Click(QStringLiteral("germanButton"));
    }
    const QList<Seen> asked = answers->Take();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, "The captions of " + ToQString(path) + " have changed: " + CaptionEdit(4)->accessibleName() + ", " +
                                CaptionEdit(19)->accessibleName() +
                                ". Under the German edition they cannot be patched, and a new load of the file "
                                "replaces them.\n\nSwitch to German all the same?");
    QCOMPARE(asked[0].buttons, 2);
    QCOMPARE(asked[0].defaultButton, QStringLiteral("No"));

    QCOMPARE(german->isChecked(), switched);
    QCOMPARE(english->isChecked(), !switched);
    QVERIFY(MainWindowActive());
    if (byArrow) QCOMPARE(FocusName(), QString::fromLatin1(switched ? "germanButton" : "englishButton"));
    QCOMPARE(CaptionEdit(3)->toolTip(), switched ? QStringLiteral("Up to 20 characters") : QStringLiteral("Up to 10 characters"));
    QCOMPARE(CaptionEdit(4)->text(), QStringLiteral("Hi"));
    QCOMPARE(CaptionEdit(19)->text(), QStringLiteral("Bye"));
    QCOMPARE(Control(QStringLiteral("patchButton"))->isEnabled(), !switched);

    if (!switched) answers->PressCancel();  // the close asks, and stays
    mainWindow->close();
    const QList<Seen> closing = answers->Take();
    QCOMPARE(closing.size(), switched ? 0 : 1);
    if (!switched) QCOMPARE(closing[0].text, "The captions of " + ToQString(path) + " have changed. Patch the file?");
    QTRY_COMPARE(mainWindow->isVisible(), !switched);
    QVERIFY(ReadAll(path) == fixture.bytes);
}

void WindowTest::loadAgainAsksBeforeDroppingChanges_data() {
    QTest::addColumn<QString>("road");  // "Ctrl+O", "...", "refused patch" (then Ctrl+O)
    QTest::addColumn<int>("key");       // the key that answers the question
    QTest::addColumn<bool>("reloaded");
    QTest::newRow("Ctrl+O, Enter: No, the default") << "Ctrl+O" << int(Qt::Key_Return) << false;
    QTest::newRow("..., Escape: No") << "..." << int(Qt::Key_Escape) << false;
    QTest::newRow("Ctrl+O, Alt+Y: Yes") << "Ctrl+O" << (Qt::ALT | Qt::Key_Y).toCombined() << true;
    QTest::newRow("after a refused patch, Enter: No") << "refused patch" << int(Qt::Key_Return) << false;
    QTest::newRow("after a refused patch, Alt+Y: Yes") << "refused patch" << (Qt::ALT | Qt::Key_Y).toCombined() << true;
}

// Loading the menu file again while captions are changed asks first, naming
// them; No keeps the edits and the file as loaded, Yes loads it. Also when a
// patch was refused because the file changed on disk, and Patch is disabled.
void WindowTest::loadAgainAsksBeforeDroppingChanges() {
    QFETCH(QString, road);
    QFETCH(int, key);
    QFETCH(bool, reloaded);
    const auto& english = ProfileFor(Language::English);
    const MenuFixture fixture = FullMenuFile(english);
    const auto path = *folder / "topmenu_plugin.rco";
    WriteAll(path, fixture.bytes);
    Click(QStringLiteral("englishButton"));
    LoadMenuFile(path);
    answers->Take();
    ReplaceText(CaptionEdit(4), QStringLiteral("Hi"));
    ReplaceText(CaptionEdit(19), QStringLiteral("Bye"));

    // Slot 3 changed behind the window's back.
    Bytes onDisk = fixture.bytes;
    const auto& slot3 = english.places[2];
    Put(onDisk, slot3.offset, Utf16Field(std::u16string(static_cast<std::size_t>(slot3.limit), u'z')));
    WriteAll(path, onDisk);
    const bool refused = road == QLatin1String("refused patch");
    if (refused) {
        answers->PressOk();
        Click(QStringLiteral("patchButton"));
        QCOMPARE(answers->Take().size(), 1);
        QVERIFY(!Control(QStringLiteral("patchButton"))->isEnabled());
    }

    QVERIFY(MainWindowActive());  // the window's shortcuts need it
    answers->ChooseFile(ToQString(path));
    answers->PressKeys({QKeyCombination::fromCombined(key)});
    if (road == QLatin1String("..."))
        Click(QStringLiteral("openMenuButton"));
    else
        Press(Qt::Key_O, Qt::ControlModifier);
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].text, "Load " + ToQString(path) + " again and drop the changes of " +
                               CaptionEdit(4)->accessibleName() + ", " + CaptionEdit(19)->accessibleName() + "?");
    QCOMPARE(seen[1].buttons, 2);
    QCOMPARE(seen[1].defaultButton, QStringLiteral("No"));
    QVERIFY(MainWindowActive());

    QVERIFY(ReadAll(path) == onDisk);
    QCOMPARE(CaptionEdit(3)->text(),
             reloaded ? QString(slot3.limit, u'z') : QString::fromLatin1(fixture.texts[2]));
    QCOMPARE(CaptionEdit(4)->text(), reloaded ? QString::fromLatin1(fixture.texts[3]) : QStringLiteral("Hi"));
    QCOMPARE(CaptionEdit(19)->text(), reloaded ? QString::fromLatin1(fixture.texts[18]) : QStringLiteral("Bye"));
    QCOMPARE(Control(QStringLiteral("patchButton"))->isEnabled(), reloaded || !refused);
    if (!reloaded && !refused) {
        // Kept as loaded: a patch of the kept edits finds the file changed.
        answers->PressOk();
        Click(QStringLiteral("patchButton"));
        QVERIFY(answers->Take().value(0).text.startsWith(QStringLiteral("Nothing was written")));
        QVERIFY(ReadAll(path) == onDisk);
    }
    if (!reloaded) return;
    // Loaded again, unchanged: the next load does not ask.
    LoadMenuFile(path);
    QCOMPARE(answers->Take().size(), 1);
}
