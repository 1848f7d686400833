// The caption edits: their limits, the characters they take, pastes, padding
// and the room left.
#include <QAction>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolTip>
#include <QtTest>

#include "app/MenuEdit.h"
#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"
#include "WindowTest.h"

using namespace testsupport;
using menutext::Language;
using menutext::ProfileFor;

// A limit bounds what the user adds; a text that is already longer stays, and
// may shrink but not grow until it is within the limit again.
void WindowTest::limitsBoundOnlyWhatTheUserAdds() {
    const auto& english = ProfileFor(Language::English);  // slot 3: limit 10
    MenuFixture fixture = FullMenuFile(english);
    Put(fixture.bytes, english.places[2].offset, Utf16Field(u"ABCDEFGHIJKLMN"));
    const auto path = *folder / "topmenu_plugin.rco";
    WriteAll(path, fixture.bytes);
    Click(QStringLiteral("englishButton"));
    answers->ChooseFile(ToQString(path));
    answers->PressOk();  // the warning: slot 3 does not fill its place
    Click(QStringLiteral("openMenuButton"));
    QVERIFY(answers->Take().value(1).text.contains("the texts of slot 3 do not fill"));
    QLineEdit* edit = CaptionEdit(3);
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFGHIJKLMN"));

    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_End);
    Type(edit, QStringLiteral("x"));
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFGHIJKLMN"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    Type(edit, QStringLiteral("x"));
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFGHIJKLM"));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
    Type(edit, QStringLiteral("x"));  // replacing one character does not shrink it
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFGHIJKLM"));
    // An undo brings a longer text back; it still takes nothing more.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFGHIJKLM"));
    Type(edit, QStringLiteral("x"));
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFGHIJKLM"));
    for (int i = 0; i < 4; ++i) QTest::keyClick(edit, Qt::Key_Backspace);
    Type(edit, QStringLiteral("xy"));
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFGHIx"));

    // A paste that would pass the limit is cut at it (pasteKeepsWhatTheMenuCanShow);
    // QLineEdit's own paste, which no key or menu of the window reaches, is
    // refused whole by the validator.
    QApplication::clipboard()->setText(QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFGHI1"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    edit->paste();
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFGHI"));
    QApplication::clipboard()->setText(QStringLiteral("1"));
    edit->paste();
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFGHI1"));
}

void WindowTest::editsTakeOnlyIso8859_1() {
    Click(QStringLiteral("germanButton"));
    QLineEdit* edit = CaptionEdit(19);
    QTest::mouseClick(edit, Qt::LeftButton);
    Type(edit, QString::fromLatin1("\xC4") + QStringLiteral("\u20AC\u0100") + QString::fromLatin1("\xFF"));
    QCOMPARE(edit->text(), QString::fromLatin1("\xC4\xFF"));

    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("\u65E5"));
    QApplication::sendEvent(edit, &composed);
    QCOMPARE(edit->text(), QString::fromLatin1("\xC4\xFF"));
    // What an input method commits is typed text: a caption is one line.
    QInputMethodEvent lines;
    lines.setCommitString(QStringLiteral("a\nb\tc\u0001"));
    QApplication::sendEvent(edit, &lines);
    QCOMPARE(edit->text(), QString::fromLatin1("\xC4\xFF") + "a b c");
    ReplaceText(edit, QString::fromLatin1("\xC4\xFF"));
    // A paste keeps what the file can hold (pasteKeepsWhatTheMenuCanShow).
    QApplication::clipboard()->setText(QStringLiteral("a\u2013b"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString::fromLatin1("\xC4\xFF") + "ab");
    QApplication::clipboard()->setText(QString::fromLatin1("\xE9t\xE9"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString::fromLatin1("\xC4\xFF") + "ab" + QString::fromLatin1("\xE9t\xE9"));
}

// A paste keeps what the file can hold: characters outside ISO 8859-1 are
// left out, the rest is cut at the limit, and a note beside the edit says so.
void WindowTest::pasteKeepsWhatTheMenuCanShow_data() {
    QTest::addColumn<QString>("before");  // the edit's text; the selection in [ ]
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("note");    // empty: none
    // Slot 4, English: 8 characters.
    QTest::newRow("fits") << "ab" << "cd" << "abcd" << "";
    QTest::newRow("Latin-1 beyond ASCII") << "" << QString::fromLatin1("\xE9t\xE9") << QString::fromLatin1("\xE9t\xE9") << "";
    QTest::newRow("two left out") << "" << QStringLiteral("a\u2013b\u20AC") << "ab"
                                  << "Left out 2 characters that the menu cannot show";
    QTest::newRow("one left out, outside the BMP") << "" << QStringLiteral("a\U0001F600b") << "ab"
                                                   << "Left out 1 character that the menu cannot show";
    QTest::newRow("cut") << "ab" << "cdefghijkl" << "abcdefgh" << "Cut to 8 characters";
    QTest::newRow("over a selection") << "a[bcdefg]h" << "123456789" << "a123456h" << "Cut to 8 characters";
    QTest::newRow("both") << "" << QStringLiteral("\u0100abcdefghij\u0101") << "abcdefgh"
                          << "Left out 2 characters that the menu cannot show\nCut to 8 characters";
    QTest::newRow("nothing left") << "abc" << QStringLiteral("\u65E5\u672C") << "abc"
                                  << "Left out 2 characters that the menu cannot show";
    QTest::newRow("full") << "abcdefgh" << "x" << "abcdefgh" << "Cut to 8 characters";
    // A caption is one line: line breaks and tabs become spaces (a CR LF pair
    // one space), the other control characters of C0 and C1 and DEL are left out.
    QTest::newRow("a line feed") << "" << "Line\nTwo" << "Line Two" << "Made 1 line break or tab a space";
    QTest::newRow("CR LF, CR and tab") << "" << "a\r\nb\rc\td" << "a b c d" << "Made 3 line breaks and tabs spaces";
    QTest::newRow("other controls") << "a" << QStringLiteral("\u0001b\u001Bc\u007F\u0085d\u009F") << "abcd"
                                    << "Left out 5 control characters";
    QTest::newRow("one control") << "" << QStringLiteral("x\u009B") << "x" << "Left out 1 control character";
    QTest::newRow("line break, controls, cut")
        << "" << QStringLiteral("Line one\u0002\nLine two") << "Line one"
        << "Made 1 line break or tab a space\nLeft out 1 control character\nCut to 8 characters";
}

void WindowTest::pasteKeepsWhatTheMenuCanShow() {
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(QString, note);
    Click(QStringLiteral("englishButton"));
    QLineEdit* edit = CaptionEdit(4);
    ReplaceText(edit, QString(before).remove(u'[').remove(u']'));
    if (before.contains(u'['))
        edit->setSelection(static_cast<int>(before.indexOf(u'[')), static_cast<int>(before.indexOf(u']') - before.indexOf(u'[') - 1));
    QToolTip::hideText();
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), after);
    if (note.isEmpty()) {
        QVERIFY(!QToolTip::isVisible());
    } else {
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), note);
    }
    // The edit's own menu pastes the same way.
    ReplaceText(edit, QString(before).remove(u'[').remove(u']'));
    if (before.contains(u'[')) edit->setSelection(static_cast<int>(before.indexOf(u'[')), static_cast<int>(before.indexOf(u']') - before.indexOf(u'[') - 1));
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(edit, &menuEvent);
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QAction* paste = nullptr;
    for (QAction* action : menu->actions())
        if (action->text().startsWith(QLatin1String("&Paste"))) paste = action;
    QVERIFY(paste);
    paste->trigger();
    menu->close();
    QCOMPARE(edit->text(), after);
}

// A line break pasted into a caption reaches the file as a space, and the
// other control characters not at all: the bytes on disk after the patch.
void WindowTest::pastedLineBreakReachesTheFileAsASpace() {
    const auto& english = ProfileFor(Language::English);
    const MenuFixture fixture = FullMenuFile(english);
    const auto path = *folder / "topmenu_plugin.rco";
    WriteAll(path, fixture.bytes);
    Click(QStringLiteral("englishButton"));
    LoadMenuFile(path);
    answers->Take();
    QLineEdit* edit = CaptionEdit(19);  // 18 characters
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("Line one\nLine two\u0007"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("Line one Line two"));

    answers->PressOk();
    Click(QStringLiteral("patchButton"));
    answers->Take();
    const Bytes patched = ReadAll(path);
    Bytes expected = fixture.bytes;
    Put(expected, english.places[18].offset, PatchedField("Line one Line two", 18));
    QVERIFY(patched == expected);
    const Bytes field = Slice(patched, english.places[18].offset, 2 * 18);
    for (std::size_t at = 0; at < field.size(); at += 2)
        QVERIFY2(field[at] >= 0x20 && field[at + 1] == 0, qPrintable(QString::number(at)));
}

// Captions show without the spaces that pad them to their places; the patch
// pads them again, so that a file patched unchanged stays as it was, and a
// caption that looked full takes text up to its limit.
void WindowTest::loadedCaptionsLoseTheirPadding() {
    const auto& english = ProfileFor(Language::English);
    MenuFixture fixture = FullMenuFile(english);
    Put(fixture.bytes, english.places[3].offset, PatchedField("Hi", 8));
    Put(fixture.bytes, english.places[18].offset, PatchedField("", 18));
    Put(fixture.bytes, english.places[1].offset, PatchedField(" a b", 12));
    const auto path = *folder / "topmenu_plugin.rco";
    WriteAll(path, fixture.bytes);
    Click(QStringLiteral("englishButton"));
    LoadMenuFile(path);
    QCOMPARE(answers->Take().size(), 1);  // it fits: no warning
    QCOMPARE(CaptionEdit(4)->text(), QStringLiteral("Hi"));
    QCOMPARE(CaptionEdit(19)->text(), QString());
    QCOMPARE(CaptionEdit(2)->text(), QStringLiteral(" a b"));  // spaces before the text stay

    answers->PressOk();
    Click(QStringLiteral("patchButton"));
    answers->Take();
    QVERIFY(ReadAll(path) == fixture.bytes);

    QTest::mouseClick(CaptionEdit(4), Qt::LeftButton);
    QTest::keyClick(CaptionEdit(4), Qt::Key_End);
    QToolTip::hideText();
    Type(CaptionEdit(4), QStringLiteral("123456789"));
    QCOMPARE(CaptionEdit(4)->text(), QStringLiteral("Hi123456"));
    // Typing past the limit says so, as a paste cut there does.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Cut to 8 characters"));
}

// The room left in a caption shows at the right edge of the edit that has
// the focus, and follows its text; the edit keeps its place and size.
void WindowTest::captionShowsTheRoomLeftWhileFocused() {
    Click(QStringLiteral("englishButton"));
    auto* edit = qobject_cast<TMenuEdit*>(CaptionEdit(3));
    auto* next = qobject_cast<TMenuEdit*>(CaptionEdit(4));
    const auto roomLeft = [](QWidget* caption) { return caption->findChild<QLabel*>(QStringLiteral("roomLeft")); };
    const QRect place = edit->geometry();
    QVERIFY(!roomLeft(edit)->isVisible());

    QTest::mouseClick(edit, Qt::LeftButton);
    QVERIFY(roomLeft(edit)->isVisible());
    QCOMPARE(roomLeft(edit)->text(), QStringLiteral("%1/%1").arg(edit->Limit()));
    Type(edit, QStringLiteral("Hi"));
    QCOMPARE(roomLeft(edit)->text(), QStringLiteral("%1/%2").arg(edit->Limit() - 2).arg(edit->Limit()));
    const QRect shown = roomLeft(edit)->geometry();
    QVERIFY2(edit->rect().contains(shown), qPrintable(QStringLiteral("%1 %2").arg(shown.x()).arg(shown.width())));
    QVERIFY(shown.right() >= edit->width() - edit->fontMetrics().averageCharWidth());
    QVERIFY(shown.width() >= roomLeft(edit)->sizeHint().width());
    QVERIFY(edit->textMargins().right() >= shown.width());  // the text stops before it
    QCOMPARE(edit->geometry(), place);

    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(FocusName(), next->objectName());
    QVERIFY(!roomLeft(edit)->isVisible());
    QCOMPARE(edit->textMargins(), QMargins());
    QVERIFY(roomLeft(next)->isVisible());
    QCOMPARE(roomLeft(next)->text(), QStringLiteral("%1/%1").arg(next->Limit()));
}
