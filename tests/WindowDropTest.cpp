// Files dragged from a file manager and dropped on the window.
#include <QLineEdit>
#include <QMimeData>
#include <QToolTip>
#include <QUrl>
#include <QtTest>

#include "menutext/LanguageProfile.h"
#include "startsound/StartupSound.h"
#include "WindowTest.h"

using namespace testsupport;
using menutext::Language;
using menutext::ProfileFor;

namespace {

// Drags the data over the control and drops it there, as Qt delivers a drag
// from another program; true when the control, or one it passes the drag on
// to, took the drop.
bool Drop(QWidget* target, const QMimeData& data, QPointF where = {}) {
    if (where.isNull()) where = QPointF(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(where, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// A file dragged from a file manager.
bool DropFile(QWidget* target, const std::filesystem::path& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(ToQString(path))});
    return Drop(target, data);
}

}  // namespace

// A file dropped on the menu box loads as its "..." would (only once a
// language is chosen), on the sound box it becomes the opening file, and a
// sound dropped on the Sound panel is inserted; the dialogs then offer the
// dropped files.
void WindowTest::dropsChooseFiles() {
    const MenuFixture fixture = FullMenuFile(ProfileFor(Language::English));
    const auto menuPath = *folder / "menus" / "topmenu_plugin.rco";
    std::filesystem::create_directories(menuPath.parent_path());
    WriteAll(menuPath, fixture.bytes);
    QWidget* menuBox = Control(QStringLiteral("menuBox"));

    QVERIFY(!DropFile(menuBox, menuPath));  // no language chosen yet
    QTest::qWait(50);
    QCOMPARE(Control<QLineEdit>(QStringLiteral("menuPathField"))->text(), QStringLiteral("<SELECT A FILE FIRST>"));
    Click(QStringLiteral("englishButton"));
    QVERIFY(DropFile(menuBox, menuPath));
    QTRY_COMPARE(Control<QLineEdit>(QStringLiteral("menuPathField"))->text(), ToQString(menuPath));
    QCOMPARE(CaptionEdit(4)->text(), QString::fromLatin1(fixture.texts[3]));
    QVERIFY(Control(QStringLiteral("patchButton"))->isEnabled());

    // Dropped on an edit of the box, it is still the box's: the file loads
    // again, once the user agrees to drop the edit, and its name is not
    // typed into the caption.
    ReplaceText(CaptionEdit(4), QStringLiteral("x"));
    answers->PressYes();
    QVERIFY(DropFile(CaptionEdit(4), menuPath));
    QTRY_COMPARE(CaptionEdit(4)->text(), QString::fromLatin1(fixture.texts[3]));
    QCOMPARE(answers->Take().value(0).text,
             "Load " + ToQString(menuPath) + " again and drop the changes of " + CaptionEdit(4)->accessibleName() + "?");
    answers->Cancel();
    Click(QStringLiteral("openMenuButton"));
    Seen seen = answers->Take().value(0);
    QCOMPARE(seen.folder, ToQString(menuPath.parent_path()));
    QCOMPARE(seen.fileName, QStringLiteral("topmenu_plugin.rco"));

    // Text dropped on a caption is pasted where it is dropped, with the paste's rules.
    ReplaceText(CaptionEdit(4), QStringLiteral("ab"));
    QMimeData text;
    text.setText(QStringLiteral("\u2013Hi"));
    QVERIFY(Drop(CaptionEdit(4), text, QPointF(1, 5)));
    QCOMPARE(CaptionEdit(4)->text(), QStringLiteral("Hiab"));
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Left out 1 character that the menu cannot show"));

    const Bytes opening = OpeningFile(21);
    const auto openingPath = *folder / "opening_plugin.rco";
    WriteAll(openingPath, opening);
    const Bytes sound = VagSound(startsound::SoundLength - 2000, 22);
    const auto soundPath = *folder / "new.vag";
    WriteAll(soundPath, sound);
#if QUIRNEL_SOUND
    QWidget* panel = Control(QStringLiteral("soundPanel"));
    QVERIFY(!DropFile(panel, soundPath));  // no opening file yet
#endif
    QVERIFY(DropFile(Control(QStringLiteral("startupSoundBox")), openingPath));
    QTRY_COMPARE(Control<QLineEdit>(QStringLiteral("openingPathField"))->text(), ToQString(openingPath));
    QVERIFY(Control(QStringLiteral("extractButton"))->isEnabled());
#if QUIRNEL_SOUND
    WriteAll(*folder / "notes.txt", Pattern(10, 1));
    QVERIFY(!DropFile(panel, *folder / "notes.txt"));
    QVERIFY(DropFile(panel, soundPath));
    QTRY_COMPARE(LogLines().value(LogLines().size() - 1), QStringLiteral("All done!"));
    Bytes padded = sound;
    padded.resize(startsound::SoundLength, 0);
    QVERIFY(ReadAll(openingPath) == InsertedOpening(opening, padded));
    answers->Cancel();
    Click(QStringLiteral("insertButton"));
    QCOMPARE(answers->Take().value(0).fileName, QStringLiteral("new.vag"));
#endif
    QCOMPARE(answers->Count(), 0);
}
