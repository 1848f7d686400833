// The window's file actions: their accelerators, and the menu bar that
// carries every one of them.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolTip>
#include <QtTest>

#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"
#include "WindowTest.h"

using namespace testsupport;
using menutext::Language;
using menutext::ProfileFor;

void WindowTest::acceleratorsClickEnabledButtons() {
    QWidget* edit = CaptionEdit(2);
    QTest::mouseClick(edit, Qt::LeftButton);
    // Disabled buttons: nothing opens (an unexpected dialog or box fails the test).
    for (Qt::Key key : {Qt::Key_P, Qt::Key_E, Qt::Key_I}) QTest::keyClick(edit, key, Qt::AltModifier);
    QTest::qWait(300);
    QCOMPARE(CaptionEdit(2)->text(), QString());

    const auto openingPath = *folder / "opening_plugin.rco";
    WriteAll(openingPath, OpeningFile(9));
    ChooseOpeningFile(openingPath);
    answers->Take();
    QVERIFY(MainWindowActive());  // shortcuts work in the active window
    QTest::keyClick(edit, Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(LogLines().size(), 3);
    QTest::keyClick(edit, Qt::Key_E, Qt::AltModifier | Qt::ShiftModifier);
    QTRY_COMPARE(LogLines().size(), 6);
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::AltModifier | Qt::ShiftModifier}) {
        answers->Cancel();
        QTest::keyClick(edit, Qt::Key_I, modifiers);
        QTRY_COMPARE(answers->Count(), 1);
        QCOMPARE(answers->Take().value(0).name, QStringLiteral("soundFileDialog"));
        QTRY_COMPARE(QApplication::focusWidget(), edit);
    }

    // Without Alt the letter is typed into an edit, and does nothing on a
    // language button or a flat button (it used to click there: a bare letter
    // never starts a write now). An unexpected dialog would fail the test.
    Type(edit, QStringLiteral("e"));
    QCOMPARE(CaptionEdit(2)->text(), QStringLiteral("e"));
    QTest::qWait(300);
    QCOMPARE(LogLines().size(), 6);
    Click(QStringLiteral("englishButton"));
    QWidget* language = Control(QStringLiteral("englishButton"));
    QCOMPARE(QApplication::focusWidget(), language);
    QWidget* extract = Control(QStringLiteral("extractButton"));
    for (QWidget* control : {language, extract}) {
        control->setFocus(Qt::TabFocusReason);
        for (Qt::Key key : {Qt::Key_E, Qt::Key_I, Qt::Key_P}) {
            QTest::keyClick(control, key);
            QTest::keyClick(control, key, Qt::ShiftModifier);
        }
    }
    QTest::qWait(300);
    QCOMPARE(LogLines().size(), 6);
    QCOMPARE(answers->Count(), 0);
    // With Alt the letter works from there too.
    QTest::keyClick(language, Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(LogLines().size(), 9);

    // Alt+P patches, from anywhere, once a file has been chosen.
    const auto menuPath = *folder / "topmenu_plugin.rco";
    WriteAll(menuPath, FullMenuFile(ProfileFor(Language::English)).bytes);
    LoadMenuFile(menuPath);
    answers->Take();
    QVERIFY(MainWindowActive());
    answers->PressOk();
    QTest::keyClick(Control(QStringLiteral("progressLog")), Qt::Key_P, Qt::AltModifier);
    QTRY_COMPARE(answers->Count(), 1);
    QCOMPARE(answers->Take().value(0).text, ToQString(menuPath) + " patched!");
    // The box gone, the window is active again before the next key, as for a user.
    QVERIFY(MainWindowActive());
    answers->PressOk();
    QTest::keyClick(language, Qt::Key_P, Qt::AltModifier);
    QTRY_COMPARE(answers->Count(), 1);
    QCOMPARE(answers->Take().value(0).text, ToQString(menuPath) + " patched!");
    // Shift with it too.
    QVERIFY(MainWindowActive());
    answers->PressOk();
    QTest::keyClick(CaptionEdit(2), Qt::Key_P, Qt::AltModifier | Qt::ShiftModifier);
    QTRY_COMPARE(answers->Count(), 1);
    QCOMPARE(answers->Take().value(0).text, ToQString(menuPath) + " patched!");
}

// Each file command is one action, shown by a menu entry and by a button: the
// button is enabled while the action is, and its shortcuts do what it does.
void WindowTest::menuBarCarriesEveryAction() {
    const auto action = [this](const char* name) { return Control<QAction>(QString::fromLatin1(name)); };
    const QList<std::pair<const char*, const char*>> shownBy{{"openMenuFileAction", "openMenuButton"},
                                                             {"patchAction", "patchButton"},
                                                             {"openOpeningFileAction", "openOpeningButton"},
                                                             {"extractAction", "extractButton"},
                                                             {"insertAction", "insertButton"}};
    for (const auto& [name, button] : shownBy) QCOMPARE(action(name)->isEnabled(), Control(button)->isEnabled());

    // An entry shows its button's tooltip when the mouse rests on it: why it
    // is disabled, or what a "..." chooses; an entry whose button has none,
    // none (not its own text again).
    auto* menu = Control<QMenu>(QStringLiteral("fileMenu"));
    const auto toolTipOver = [menu](QAction* entry) {
        // Qt hides a tooltip only after a moment.
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QStringLiteral("(a tooltip stays)");
        const QPoint at = menu->actionGeometry(entry).center();
        QHelpEvent help(QEvent::ToolTip, at, menu->mapToGlobal(at));
        QApplication::sendEvent(menu, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    menu->popup(mainWindow->mapToGlobal(QPoint(0, 0)));
    QTRY_VERIFY(menu->isVisible());
    const QString chooseEditionFirst = QStringLiteral("Choose the edition of the file first: English or German.");
    QCOMPARE(Control(QStringLiteral("openMenuButton"))->toolTip(), chooseEditionFirst);
    QCOMPARE(toolTipOver(action("openMenuFileAction")), chooseEditionFirst);
    const QString chooseOpening =
        QStringLiteral("Choose the opening_plugin.rco whose sound to extract or replace (Ctrl+Shift+O).");
    QCOMPARE(Control(QStringLiteral("openOpeningButton"))->toolTip(), chooseOpening);
    QCOMPARE(toolTipOver(action("openOpeningFileAction")), chooseOpening);
    QCOMPARE(toolTipOver(action("patchAction")), QString());
    menu->close();
    QTRY_VERIFY(!menu->isVisible());
    QToolTip::hideText();

    QCOMPARE(action("openMenuFileAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(action("openOpeningFileAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    QCOMPARE(action("quitAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    // Ctrl+O does nothing before a language is chosen, then opens the menu file's dialog.
    QTest::keyClick(mainWindow, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(answers->Count(), 0);
    Click(QStringLiteral("englishButton"));
    QVERIFY(action("openMenuFileAction")->isEnabled());
    menu->popup(mainWindow->mapToGlobal(QPoint(0, 0)));
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(toolTipOver(action("openMenuFileAction")), QStringLiteral("Choose the topmenu_plugin.rco to edit (Ctrl+O)."));
    menu->close();
    QTRY_VERIFY(!menu->isVisible());
    QVERIFY(MainWindowActive());
    const auto& english = ProfileFor(Language::English);
    const auto path = *folder / "topmenu_plugin.rco";
    WriteAll(path, FullMenuFile(english).bytes);
    answers->ChooseFile(ToQString(path));
    QTest::keyClick(mainWindow, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(answers->Take().value(0).name, QStringLiteral("menuFileDialog"));
    QCOMPARE(Control<QLineEdit>(QStringLiteral("menuPathField"))->text(), ToQString(path));
    for (const auto& [name, button] : shownBy) QCOMPARE(action(name)->isEnabled(), Control(button)->isEnabled());

    // The opening file's dialog by Ctrl+Shift+O; cancelled, nothing changes.
    answers->Cancel();
    QVERIFY(MainWindowActive());
    QTest::keyClick(mainWindow, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(answers->Take().value(0).name, QStringLiteral("openingFileDialog"));

    QVERIFY(MainWindowActive());
    // About names the program, its version and its licence.
    answers->PressOk();
    action("aboutAction")->trigger();
    const Seen about = answers->Take().value(0);
    QVERIFY2(about.text.contains(QStringLiteral("Version 0.2")), qPrintable(about.text));
    QVERIFY2(about.text.contains(QStringLiteral("GNU General Public License")), qPrintable(about.text));

    // Alt+F opens the File menu from a caption, and Escape closes it.
    QVERIFY(MainWindowActive());
    CaptionEdit(1)->setFocus();
    const QString caption = CaptionEdit(1)->text();
    QTest::keyClick(CaptionEdit(1), Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), Control(QStringLiteral("fileMenu")));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!Control(QStringLiteral("fileMenu"))->isVisible());
    QCOMPARE(CaptionEdit(1)->text(), caption);  // no "f" typed

    // Ctrl+Q closes the window.
    QVERIFY(MainWindowActive());
    QTest::keyClick(mainWindow, Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!mainWindow->isVisible());
}
