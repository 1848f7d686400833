// The menu road: loading topmenu_plugin.rco under an edition, and patching
// what was loaded.
#include <QAccessible>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QtTest>

#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"
#include "WindowTest.h"

using namespace testsupport;
using menutext::Language;
using menutext::ProfileFor;

void WindowTest::menuRoadPatchesTheFile() {
    const auto& english = ProfileFor(Language::English);
    const MenuFixture fixture = FullMenuFile(english);
    const auto path = *folder / "topmenu_plugin.rco";
    WriteAll(path, fixture.bytes);

    Click(QStringLiteral("englishButton"));
    QVERIFY(Control(QStringLiteral("openMenuButton"))->isEnabled());
    LoadMenuFile(path);

    const QList<Seen> dialogs = answers->Take();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs[0].name, QStringLiteral("menuFileDialog"));
    QCOMPARE(dialogs[0].fileName, QStringLiteral("topmenu_plugin.rco"));
    QCOMPARE(dialogs[0].filters, (QStringList{"topmenu_plugin.rco (topmenu_plugin.rco)", "RCO files (*.rco)", "All (*)"}));
    QCOMPARE(dialogs[0].fileMode, QFileDialog::AnyFile);
    QCOMPARE(Control<QLineEdit>(QStringLiteral("menuPathField"))->text(), ToQString(path));
    QVERIFY(Control(QStringLiteral("patchButton"))->isEnabled());
    for (int slot = 1; slot <= 20; ++slot)
        QCOMPARE(CaptionEdit(slot)->text(), QString::fromLatin1(fixture.texts[slot - 1]));

    ReplaceText(CaptionEdit(4), QStringLiteral("Hi"));
    ReplaceText(CaptionEdit(19), QString::fromLatin1("Spi\xE9le"));
    answers->PressOk();
    Click(QStringLiteral("patchButton"));

    const QList<Seen> boxes = answers->Take();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, ToQString(path) + " patched!");
    QCOMPARE(boxes[0].icon, QMessageBox::NoIcon);
    QCOMPARE(boxes[0].title, QStringLiteral("Quirnel"));
    QCOMPARE(boxes[0].buttons, 1);
    // Only the two changed fields differ; the other eighteen are rewritten as they were.
    Bytes expected = fixture.bytes;
    Put(expected, english.places[3].offset, PatchedField("Hi", 8));
    Put(expected, english.places[18].offset, PatchedField("Spi\xE9le", 18));
    QVERIFY(ReadAll(path) == expected);

    // The dialog offers the file chosen last; cancelling it changes nothing.
    answers->Cancel();
    Click(QStringLiteral("openMenuButton"));
    QCOMPARE(answers->Take().value(0).fileName, QStringLiteral("topmenu_plugin.rco"));
    QCOMPARE(QDir::toNativeSeparators(Control<QFileDialog>(QStringLiteral("menuFileDialog"))->directory().absolutePath()),
             ToQString(folder->path()));
    QCOMPARE(Control<QLineEdit>(QStringLiteral("menuPathField"))->text(), ToQString(path));
    QCOMPARE(CaptionEdit(4)->text(), QStringLiteral("Hi"));
}

// Texts loaded under one edition never go to the other edition's places: the
// patch waits until the file is loaded again.
void WindowTest::otherEditionAfterALoadWaitsForAnotherLoad() {
    const auto& english = ProfileFor(Language::English);
    const MenuFixture fixture = FullMenuFile(english);
    const auto path = *folder / "topmenu_plugin.rco";
    WriteAll(path, fixture.bytes);
    Click(QStringLiteral("englishButton"));
    LoadMenuFile(path);
    answers->Take();
    QVERIFY(Control(QStringLiteral("patchButton"))->isEnabled());
    QCOMPARE(CaptionEdit(3)->toolTip(), QStringLiteral("Up to 10 characters"));

    Click(QStringLiteral("germanButton"));
    QVERIFY(!Control<QRadioButton>(QStringLiteral("englishButton"))->isChecked());
    QCOMPARE(CaptionEdit(3)->toolTip(), QStringLiteral("Up to 20 characters"));
    QCOMPARE(CaptionEdit(19)->toolTip(), QStringLiteral("Up to 28 characters"));
    // Slot 5 holds 5 characters, one more than its German limit: the text stays.
    for (int slot = 1; slot <= 20; ++slot)
        QCOMPARE(CaptionEdit(slot)->text(), QString::fromLatin1(fixture.texts[slot - 1]));
    QVERIFY(!Control(QStringLiteral("patchButton"))->isEnabled());
    // Neither Alt+P nor P on the language button patches (a box would fail the test).
    QVERIFY(MainWindowActive());
    QTest::keyClick(CaptionEdit(2), Qt::Key_P, Qt::AltModifier);
    QTest::keyClick(Control(QStringLiteral("germanButton")), Qt::Key_P);
    QTest::qWait(300);

    // Back to English, the texts are still not of a load under it.
    Click(QStringLiteral("englishButton"));
    QVERIFY(!Control(QStringLiteral("patchButton"))->isEnabled());
    QVERIFY(ReadAll(path) == fixture.bytes);

    // Loaded again, the patch goes to the English places.
    LoadMenuFile(path);
    answers->Take();
    ReplaceText(CaptionEdit(5), QStringLiteral("Mail"));
    answers->PressOk();
    Click(QStringLiteral("patchButton"));
    QCOMPARE(answers->Take().value(0).text, ToQString(path) + " patched!");
    Bytes expected = fixture.bytes;
    Put(expected, english.places[4].offset, PatchedField("Mail", 5));
    QVERIFY(ReadAll(path) == expected);
}

// A load that fails leaves nothing to patch: neither the texts of the file
// loaded before nor those read so far go into the file that failed.
void WindowTest::failedLoadLeavesNothingToPatch_data() {
    QTest::addColumn<int>("size");  // of the file that fails; -1: none, -2: a pipe
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << -1 << false << MissingFileText();
#ifndef _WIN32
    QTest::newRow("a pipe, which would keep a blocking open waiting") << -2 << false << "it is a pipe, not a file.";
#endif
    QTest::newRow("held by this program") << int{MenuFileSize} << true << "the file is already open in this program.";
    QTest::newRow("empty") << 0 << false << "the file ends before the text does.";
    QTest::newRow("too short") << 100 << false << "the file ends before the text does.";
    QTest::newRow("ends inside slot 3") << 14930 << false << "the file ends before the text does.";
}

void WindowTest::failedLoadLeavesNothingToPatch() {
    QFETCH(int, size);
    QFETCH(bool, held);
    QFETCH(QString, reason);
    // Two names: the dialog, given a name it has shown in another folder, may
    // answer with that folder's file.
    const auto good = *folder / "topmenu_plugin.rco";
    const auto bad = *folder / "failing.rco";
    const MenuFixture fixture = FullMenuFile(ProfileFor(Language::English));
    WriteAll(good, fixture.bytes);
    if (size >= 0) WriteAll(bad, Slice(fixture.bytes, 0, static_cast<std::size_t>(size)));
#ifndef _WIN32
    if (size == -2) QCOMPARE(mkfifo(bad.c_str(), 0600), 0);
#endif
    const Folder before = Snapshot(folder->path());

    Click(QStringLiteral("englishButton"));
    LoadMenuFile(good);
    answers->Take();
    ReplaceText(CaptionEdit(1), QStringLiteral("Hi"));
    QVERIFY(Control(QStringLiteral("patchButton"))->isEnabled());
    {
        std::optional<fileio::File> holder;
        if (held) holder = fileio::File::Open(bad, fileio::OpenMode::Read);
        answers->ChooseFile(ToQString(bad));
        answers->PressYes();  // drop the edit of caption 1
        answers->PressOk();
        Click(QStringLiteral("openMenuButton"));
    }
    const Seen box = answers->Take().value(2);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.endsWith(reason), qPrintable(box.text));
    QCOMPARE(Control<QLineEdit>(QStringLiteral("menuPathField"))->text(), ToQString(bad));
    QVERIFY(!Control(QStringLiteral("patchButton"))->isEnabled());
    QVERIFY(MainWindowActive());
    QTest::keyClick(CaptionEdit(2), Qt::Key_P, Qt::AltModifier);
    QTest::qWait(300);
    QVERIFY(Snapshot(folder->path()) == before);

    // Once the file loads whole, it can be patched.
    std::filesystem::remove(bad);
    WriteAll(bad, fixture.bytes);
    LoadMenuFile(bad);
    answers->Take();
    QVERIFY(Control(QStringLiteral("patchButton"))->isEnabled());
    answers->PressOk();
    Click(QStringLiteral("patchButton"));
    QCOMPARE(answers->Take().value(0).text, ToQString(bad) + " patched!");
    QVERIFY(ReadAll(bad) == fixture.bytes);
}

// A file whose strings do not fill the chosen edition's places is loaded with
// a warning; where they fit the other edition, it asks whether to load the
// file as that one, and No keeps the load. Its patch asks first, and No,
// Enter's answer, writes nothing.
void WindowTest::loadOfAnotherEditionWarnsAndThePatchAsks_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("asGerman");
    QTest::addColumn<QString>("slotsText");
    QTest::addColumn<QString>("otherText");
    QTest::newRow("German file as English") << 0 << false << "all twenty slots"
                                            << "It is one of the German edition. Load it as German?";
    QTest::newRow("English file as German") << 1 << true << "all twenty slots"
                                            << "It is one of the English edition. Load it as English?";
    QTest::newRow("two slots of neither") << 2 << false << "slots 5 and 19" << "It is not one of the German edition either.";
    QTest::newRow("one slot of neither") << 3 << false << "slot 5" << "It is not one of the German edition either.";
}

void WindowTest::loadOfAnotherEditionWarnsAndThePatchAsks() {
    QFETCH(int, kind);
    QFETCH(bool, asGerman);
    QFETCH(QString, slotsText);
    QFETCH(QString, otherText);
    const auto& english = ProfileFor(Language::English);
    const auto& loadedAs = ProfileFor(asGerman ? Language::German : Language::English);
    const auto& other = ProfileFor(asGerman ? Language::English : Language::German);
    Bytes bytes = FullMenuFile(kind == 1 ? english : other).bytes;
    if (kind <= 1)
        for (const auto& place : loadedAs.places) Put(bytes, place.offset, Utf16Field(u"ab"));
    if (kind >= 2) {
        bytes = FullMenuFile(english).bytes;
        Put(bytes, english.places[4].offset + 8, {0, 0});  // slot 5 ends a unit early
        if (kind == 2) Put(bytes, english.places[18].offset, {0x41, 0x01});  // slot 19: a unit above 255
    }
    const auto path = *folder / "topmenu_plugin.rco";
    WriteAll(path, bytes);
    const QString edition = asGerman ? QStringLiteral("German") : QStringLiteral("English");
    const QString notOfIt = ToQString(path) + " is not a topmenu_plugin.rco of the " + edition +
                            " edition: the texts of " + slotsText + " do not fill their places as that edition's texts do.";

    Click(QString::fromLatin1(asGerman ? "germanButton" : "englishButton"));
    answers->ChooseFile(ToQString(path));
    const bool asked = kind <= 1;  // the other edition fits
    if (asked) answers->PressNo(); else answers->PressOk();
    Click(QStringLiteral("openMenuButton"));
    const Seen warning = answers->Take().value(1);
    QCOMPARE(warning.icon, QMessageBox::Warning);
    QCOMPARE(warning.title, QStringLiteral("Quirnel"));
    QCOMPARE(warning.buttons, asked ? 2 : 1);
    if (asked) QCOMPARE(warning.defaultButton, QStringLiteral("Yes"));
    QCOMPARE(warning.text, notOfIt + "\n\n" + otherText);
    QVERIFY(Control<QRadioButton>(QString::fromLatin1(asGerman ? "germanButton" : "englishButton"))->isChecked());
    QVERIFY(Control(QStringLiteral("patchButton"))->isEnabled());

    // Enter and Escape answer No: nothing is written, and nothing more is shown.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        answers->PressKey(key);
        Click(QStringLiteral("patchButton"));
        const QList<Seen> seen = answers->Take();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].icon, QMessageBox::Warning);
        QCOMPARE(seen[0].buttons, 2);
        QCOMPARE(seen[0].defaultButton, QStringLiteral("No"));
        QCOMPARE(seen[0].text, notOfIt + " A patch writes all twenty texts at the " + edition +
                                   " edition's places, over what is there.\n\nPatch it all the same?");
        QVERIFY(ReadAll(path) == bytes);
    }

    // Yes writes the loaded texts at the places of the edition they were loaded under.
    answers->PressYes();
    answers->PressOk();
    Click(QStringLiteral("patchButton"));
    QCOMPARE(answers->Take().value(1).text, ToQString(path) + " patched!");
    Bytes expected = bytes;
    for (int n = 0; n < 20; ++n)
        Put(expected, loadedAs.places[n].offset,
            PatchedField(CaptionEdit(n + 1)->text().toLatin1().toStdString(), loadedAs.places[n].limit));
    QVERIFY(ReadAll(path) == expected);
}

// The disabled "..." says why; once a language is chosen it says what it does.
void WindowTest::firstStepsSayWhy() {
    QWidget* choose = Control(QStringLiteral("openMenuButton"));
    QCOMPARE(choose->toolTip(), QStringLiteral("Choose the edition of the file first: English or German."));
    QVERIFY(!choose->isEnabled());
    Click(QStringLiteral("germanButton"));
    QVERIFY(choose->isEnabled());
    QCOMPARE(choose->toolTip(), QStringLiteral("Choose the topmenu_plugin.rco to edit (Ctrl+O)."));
    QCOMPARE(QAccessible::queryAccessibleInterface(choose)->text(QAccessible::Name),
             QStringLiteral("Choose topmenu_plugin.rco"));
    // Each caption's limit, for a screen reader too, follows the edition.
    QCOMPARE(QAccessible::queryAccessibleInterface(CaptionEdit(3))->text(QAccessible::Description),
             QStringLiteral("Up to 20 characters"));
    Click(QStringLiteral("englishButton"));
    QCOMPARE(QAccessible::queryAccessibleInterface(CaptionEdit(3))->text(QAccessible::Description),
             QStringLiteral("Up to 10 characters"));
    QCOMPARE(CaptionEdit(3)->toolTip(), QStringLiteral("Up to 10 characters"));
}

// A file of the other edition: Yes (Enter's answer) checks that edition's
// button and loads the file again under it, ready to patch at its places.
void WindowTest::loadAsTheOtherEdition() {
    const auto& german = ProfileFor(Language::German);
    MenuFixture fixture = FullMenuFile(german);
    // The English places hold data of the file's own: here short strings,
    // which end well within the bound of a read and fill no room.
    for (const menutext::SlotPlace& place : ProfileFor(Language::English).places)
        Put(fixture.bytes, place.offset, Utf16Field(u"x"));
    const auto path = *folder / "topmenu_plugin.rco";
    WriteAll(path, fixture.bytes);
    Click(QStringLiteral("englishButton"));
    answers->ChooseFile(ToQString(path));
    answers->PressKey(Qt::Key_Return);
    Click(QStringLiteral("openMenuButton"));
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 2);  // the dialog once, the question once
    QCOMPARE(seen[1].defaultButton, QStringLiteral("Yes"));
    QVERIFY(seen[1].text.endsWith("It is one of the German edition. Load it as German?"));
    QVERIFY(Control<QRadioButton>(QStringLiteral("germanButton"))->isChecked());
    QVERIFY(!Control<QRadioButton>(QStringLiteral("englishButton"))->isChecked());
    QCOMPARE(CaptionEdit(19)->toolTip(), QStringLiteral("Up to 28 characters"));
    for (int slot = 1; slot <= 20; ++slot) QCOMPARE(CaptionEdit(slot)->text(), QString::fromLatin1(fixture.texts[slot - 1]));
    QVERIFY(Control(QStringLiteral("patchButton"))->isEnabled());

    // Loaded as German, it patches without a question, at the German places.
    ReplaceText(CaptionEdit(9), QStringLiteral("Optionen"));
    answers->PressOk();
    Click(QStringLiteral("patchButton"));
    QCOMPARE(answers->Take().value(0).text, ToQString(path) + " patched!");
    Bytes expected = fixture.bytes;
    Put(expected, german.places[8].offset, PatchedField("Optionen", 19));
    QVERIFY(ReadAll(path) == expected);
}
