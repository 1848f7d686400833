// Both roads by keys alone, and the arrows between the languages.
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "menutext/LanguageProfile.h"
#include "startsound/StartupSound.h"
#include "WindowTest.h"

using namespace testsupport;
using menutext::Language;
using menutext::ProfileFor;

// The menu road by keys alone: Tab to English and Space, the "..." by Tab
// and Space (or Enter, or Ctrl+O), the dialog answered, a caption typed, and
// the patch by Tab and Space (or Enter, or Alt+P).
void WindowTest::menuRoadByKeysAlone_data() {
    // Each row runs the whole road once. With shortcuts the accelerator keys open and patch;
    // otherwise Tab reaches each button and activate is the key pressed on it, so the shortcut
    // row's Space is never used for a button.
    QTest::addColumn<bool>("shortcuts");
    QTest::addColumn<int>("activate");
    QTest::newRow("Tab and Space") << false << int{Qt::Key_Space};
    QTest::newRow("Tab and Enter") << false << int{Qt::Key_Return};
    QTest::newRow("Ctrl+O and Alt+P") << true << int{Qt::Key_Space};
}

void WindowTest::menuRoadByKeysAlone() {
    QFETCH(bool, shortcuts);
    QFETCH(int, activate);
    const auto& english = ProfileFor(Language::English);
    const MenuFixture fixture = FullMenuFile(english);
    const auto path = *folder / "topmenu_plugin.rco";
    WriteAll(path, fixture.bytes);

    // The window starts with the focus in the menu path field, so every row begins its tabbing
    // from the same stop.
    QCOMPARE(FocusName(), QStringLiteral("menuPathField"));
    QVERIFY2(TabTo(QStringLiteral("englishButton"), false), qPrintable(FocusName()));
    Press(Qt::Key_Space);
    QVERIFY(Control<QRadioButton>(QStringLiteral("englishButton"))->isChecked());

    // The file answer is set up before the key that opens the dialog; Take then gives the answered
    // dialog's name, which shows that Ctrl+O or the button opened the menu file dialog and not
    // another one.
    answers->ChooseFile(ToQString(path));
    if (shortcuts) {
        Press(Qt::Key_O, Qt::ControlModifier);
    } else {
        QVERIFY2(TabTo(QStringLiteral("openMenuButton")), qPrintable(FocusName()));
        Press(activate);
    }
    QCOMPARE(answers->Take().value(0).name, QStringLiteral("menuFileDialog"));
    QVERIFY(MainWindowActive());
    // A good load moves the focus to captionEdit1, so the keys that follow go straight into the
    // first caption.
    QTRY_COMPARE(QApplication::focusWidget(), CaptionEdit(1));
    // Ctrl+A selects the loaded caption so that typing replaces it instead of adding to it; the
    // edit must then read exactly Hi.
    Press(Qt::Key_A, Qt::ControlModifier);
    Type(CaptionEdit(1), QStringLiteral("Hi"));
    QCOMPARE(CaptionEdit(1)->text(), QStringLiteral("Hi"));

    // OK is set up for the message the patch shows, and that single message must be the file's
    // path followed by patched!.
    answers->PressOk();
    if (shortcuts) {
        Press(Qt::Key_P, Qt::AltModifier);
    } else {
        QVERIFY2(TabTo(QStringLiteral("patchButton")), qPrintable(FocusName()));
        Press(activate);
    }
    QTRY_COMPARE(answers->Count(), 1);
    QCOMPARE(answers->Take().value(0).text, ToQString(path) + " patched!");
    // The whole file is compared: the fixture's bytes with the patched field written at the
    // English profile's first offset, so a byte changed anywhere else fails the test.
    Bytes expected = fixture.bytes;
    Put(expected, english.places[0].offset, PatchedField("Hi", 3));
    QVERIFY(ReadAll(path) == expected);
}

// The sound road by keys alone: the "..." of the sound box, Extract, then
// Insert with its dialog answered.
void WindowTest::soundRoadByKeysAlone_data() {
    // Key_Enter is the keypad key, where the menu road uses Return, so between them both Enter
    // keys are tried on a focused button.
    QTest::addColumn<bool>("shortcuts");
    QTest::addColumn<int>("activate");
    QTest::newRow("Tab and Space") << false << int{Qt::Key_Space};
    QTest::newRow("Tab and Enter") << false << int{Qt::Key_Enter};
    QTest::newRow("Ctrl+Shift+O, Alt+E and Alt+I") << true << int{Qt::Key_Space};
}

void WindowTest::soundRoadByKeysAlone() {
    QFETCH(bool, shortcuts);
    QFETCH(int, activate);
    const Bytes opening = OpeningFile(11);
    const auto openingPath = *folder / "opening_plugin.rco";
    WriteAll(openingPath, opening);
    // The new sound is made SoundLength long, the same length the extract copies out of the
    // opening file.
    const Bytes sound = VagSound(startsound::SoundLength, 12);
    const auto soundPath = *folder / "new.vag";
    WriteAll(soundPath, sound);
    // With shortcuts the accelerator is pressed wherever the focus happens to be; otherwise Tab
    // moves to the named button and activate presses it.
    const auto activateButton = [&](const char* name, Qt::Key letter, Qt::KeyboardModifiers modifiers) {
        if (shortcuts) return Press(letter, modifiers);
        QVERIFY2(TabTo(QString::fromLatin1(name)), qPrintable(FocusName()));
        Press(activate);
    };

    answers->ChooseFile(ToQString(openingPath));
    activateButton("openOpeningButton", Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(answers->Take().value(0).name, QStringLiteral("openingFileDialog"));
    QCOMPARE(Control<QLineEdit>(QStringLiteral("openingPathField"))->text(), ToQString(openingPath));
    QVERIFY(MainWindowActive());

    activateButton("extractButton", Qt::Key_E, Qt::AltModifier);
    // Extraction is waited on until the log holds three lines; ColdBoot.vag must then be exactly
    // the SoundLength bytes of the opening file starting at SoundStart.
    QTRY_COMPARE(LogLines().size(), 3);
    QVERIFY(ReadAll(*folder / "ColdBoot.vag") == Slice(opening, startsound::SoundStart, startsound::SoundLength));

    answers->ChooseFile(ToQString(soundPath));
    activateButton("insertButton", Qt::Key_I, Qt::AltModifier);
    QTRY_COMPARE(answers->Count(), 1);
    QCOMPARE(answers->Take().value(0).name, QStringLiteral("soundFileDialog"));
    // Insertion has finished once All done! is the last log line; the opening file must then equal
    // the original with the new sound put in.
    QTRY_COMPARE(LogLines().last(), QStringLiteral("All done!"));
    QVERIFY(ReadAll(openingPath) == InsertedOpening(opening, sound));
}

// The arrows move between English and German, checking the one they reach,
// round the group as on Windows, and never to the disabled Portuguese and
// Spanish.
void WindowTest::arrowsMoveBetweenTheEnabledLanguages() {
    QVERIFY2(TabTo(QStringLiteral("englishButton"), false), qPrintable(FocusName()));
    Press(Qt::Key_Space);
    // Lists every checked button of the four, so a stray second check would show as an extra name
    // in the comparison.
    const auto checked = [this] {
        QStringList names;
        for (const char* name : {"englishButton", "germanButton", "portugueseButton", "spanishButton"})
            if (Control<QRadioButton>(QString::fromLatin1(name))->isChecked()) names << name;
        return names.join(u',');
    };
    QCOMPARE(checked(), QStringLiteral("englishButton"));
    // Each key is pressed twice from English: once to German, then once more round to English.
    // Right and Down move forward, while Left and Up from English wrap backwards past Spanish and
    // Portuguese to German, so the disabled buttons are skipped in both directions.
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up}) {
        Press(key);
        QCOMPARE(checked(), QStringLiteral("germanButton"));
        QCOMPARE(FocusName(), QStringLiteral("germanButton"));
        Press(key);  // past the disabled ones, round to English
        QCOMPARE(checked(), QStringLiteral("englishButton"));
        QCOMPARE(FocusName(), QStringLiteral("englishButton"));
    }
    // The English limit in the tooltip shows that the language handler ran for the check made by
    // an arrow, not just that the radio state changed.
    QCOMPARE(CaptionEdit(3)->toolTip(), QStringLiteral("Up to 10 characters"));
}
