// Where the focus goes, and how the focused edit shows it.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>

#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"
#include "WindowTest.h"

using namespace testsupport;
using menutext::Language;
using menutext::ProfileFor;

namespace {

// How many of the image's pixels have the colour of a selection, in an
// active or an inactive window.
int HighlightedPixels(const QImage& image) {
    const QPalette palette = QApplication::palette();
    const QColor active = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor inactive = palette.color(QPalette::Inactive, QPalette::Highlight);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            count += colour == active || colour == inactive;
        }
    return count;
}

}  // namespace

void WindowTest::tabOrderAndFocus() {
    const auto tabFrom = [](QWidget* from) {
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    // The names of the next count tab stops from the control.
    const auto tabCycle = [this, &tabFrom](const char* from, int count) {
        QStringList order;
        QWidget* focus = Control(QString::fromLatin1(from));
        while (focus && order.size() < count) {
            focus = tabFrom(focus);
            order << focus->objectName();
        }
        return order;
    };
    QStringList edits;
    for (int slot = 1; slot <= 20; ++slot) edits << QStringLiteral("captionEdit%1").arg(slot);

    // Disabled buttons are skipped; both language buttons are tab stops while
    // neither is checked.
    const QStringList first = tabCycle("menuPathField", 27);
    const QStringList expected = edits + QStringList{"openingPathField", "openOpeningButton", "progressLog", "englishButton", "germanButton", "menuPathField", "captionEdit1"};
    QCOMPARE(first, expected);

    // Once a language is checked, its button is the group's one tab stop.
    Click(QStringLiteral("germanButton"));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("germanButton"));
    QCOMPARE(tabFrom(Control(QStringLiteral("progressLog")))->objectName(), QStringLiteral("germanButton"));
    QCOMPARE(tabFrom(Control(QStringLiteral("germanButton")))->objectName(), QStringLiteral("menuPathField"));
    QTest::keyClick(Control(QStringLiteral("menuPathField")), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("germanButton"));

    // With every button enabled, Tab goes through all in reading order: the
    // language group, the menu box, the sound box, the Sound panel. (Play is
    // enabled by hand: these tests have no audio output.)
    const auto menuPath = *folder / "topmenu_plugin.rco";
    WriteAll(menuPath, FullMenuFile(ProfileFor(Language::German)).bytes);
    LoadMenuFile(menuPath);
    const auto openingPath = *folder / "opening_plugin.rco";
    WriteAll(openingPath, OpeningFile(2));
    ChooseOpeningFile(openingPath);
    QCOMPARE(answers->Take().size(), 2);
    QVERIFY(MainWindowActive());
    QStringList sound;
#if QUIRNEL_SOUND
    Control(QStringLiteral("playButton"))->setEnabled(true);
    sound << "playButton";
#endif
    const QStringList all = QStringList{"menuPathField", "openMenuButton"} + edits +
                            QStringList{"patchButton", "openingPathField", "openOpeningButton", "progressLog", "extractButton",
                                        "insertButton"} +
                            sound + QStringList{"germanButton"};
    const QStringList cycle = tabCycle("germanButton", static_cast<int>(all.size()));
    QCOMPARE(cycle, all);

    // From the keyboard, an arrow checks the other language, and its handler runs.
    QTest::keyClick(Control(QStringLiteral("germanButton")), Qt::Key_Left);
    QVERIFY(Control<QRadioButton>(QStringLiteral("englishButton"))->isChecked());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("englishButton"));
    QCOMPARE(CaptionEdit(3)->toolTip(), QStringLiteral("Up to 10 characters"));

    // A flat button leaves the focus where it is, also after its dialog.
    QTest::mouseClick(CaptionEdit(7), Qt::LeftButton);
    answers->Cancel();
    Click(QStringLiteral("openOpeningButton"));
    QCOMPARE(answers->Take().size(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), CaptionEdit(7));
}

void WindowTest::focusGoesToTheFirstEditAfterALoad() {
    const auto path = *folder / "topmenu_plugin.rco";
    Click(QStringLiteral("englishButton"));
    QCOMPARE(QApplication::focusWidget(), Control(QStringLiteral("englishButton")));

    // A load that fails leaves the focus where it was.
    answers->ChooseFile(ToQString(path));
    answers->PressOk();
    Click(QStringLiteral("openMenuButton"));
    QCOMPARE(answers->Take().size(), 2);
    QTRY_COMPARE(QApplication::focusWidget(), Control(QStringLiteral("englishButton")));

    // After a load the focus is in captionEdit1, where a typed "p" is text, not a patch.
    const Bytes bytes = FullMenuFile(ProfileFor(Language::English)).bytes;
    WriteAll(path, bytes);
    LoadMenuFile(path);
    answers->Take();
    QTRY_COMPARE(QApplication::focusWidget(), CaptionEdit(1));
    Type(CaptionEdit(1), QStringLiteral("p"));
    QTest::qWait(300);
    QCOMPARE(answers->Count(), 0);
    QVERIFY(ReadAll(path) == bytes);
}

// The edits have no border: the focused one draws the style's frame of a
// focused edit, and only it shows its selection.
void WindowTest::onlyTheFocusedEditShowsFocusAndSelection() {
    const auto image = [](QWidget* widget) { return widget->grab().toImage(); };
    const auto path = *folder / "topmenu_plugin.rco";
    WriteAll(path, FullMenuFile(ProfileFor(Language::English)).bytes);
    Click(QStringLiteral("englishButton"));
    LoadMenuFile(path);
    answers->Take();
    QTRY_COMPARE(QApplication::focusWidget(), CaptionEdit(1));

    const QImage framed = image(CaptionEdit(1));
    QTest::keyClick(CaptionEdit(1), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), CaptionEdit(2));
    const QImage plain = image(CaptionEdit(1));
    const QRgb base = CaptionEdit(1)->palette().color(QPalette::Base).rgb();
    QCOMPARE(plain.pixel(0, 0), base);
    QVERIFY(framed.pixel(0, 0) != base);

    // Tab selects the text of the field it reaches, and only that one shows it.
    auto* opening = Control<QLineEdit>(QStringLiteral("openingPathField"));
    opening->setFocus(Qt::TabFocusReason);
    QVERIFY(opening->hasSelectedText());
    QVERIFY(HighlightedPixels(image(opening)) > 0);

    // While a dialog has the focus the field keeps its selection, unseen; the
    // load then moves the focus to captionEdit1, where a selection shows.
    int shownInDialog = -1;
    bool keptInDialog = false;
    answers->Answer([&](QWidget* window) {
        QVERIFY(QTest::qWaitFor([window] { return window->isAncestorOf(QApplication::focusWidget()); }));
        keptInDialog = opening->hasSelectedText();
        shownInDialog = HighlightedPixels(image(opening));
        window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(ToQString(path));
        static_cast<QDialog*>(window)->accept();
    });
    Click(QStringLiteral("openMenuButton"));
    QCOMPARE(answers->Take().size(), 1);
    QVERIFY(keptInDialog);
    QCOMPARE(shownInDialog, 0);
    QTRY_COMPARE(QApplication::focusWidget(), CaptionEdit(1));
    QCOMPARE(HighlightedPixels(image(opening)), 0);
    QTest::keyClick(CaptionEdit(1), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(HighlightedPixels(image(CaptionEdit(1))) > 0);
    for (int slot = 2; slot <= 20; ++slot) QCOMPARE(HighlightedPixels(image(CaptionEdit(slot))), 0);
    QCOMPARE(HighlightedPixels(image(opening)), 0);

    // The progress log the same way.
    const auto openingPath = *folder / "opening_plugin.rco";
    WriteAll(openingPath, OpeningFile(3));
    ChooseOpeningFile(openingPath);
    answers->Take();
    Click(QStringLiteral("extractButton"));
    auto* log = Control<QPlainTextEdit>(QStringLiteral("progressLog"));
    QVERIFY(MainWindowActive());
    QTest::mouseClick(log->viewport(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), log);
    QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
    const QImage logFocused = image(log->viewport());
    QVERIFY(HighlightedPixels(logFocused) > 0);
    QCOMPARE(HighlightedPixels(image(CaptionEdit(1))), 0);
    QTest::mouseClick(CaptionEdit(2), Qt::LeftButton);
    const QImage logPlain = image(log->viewport());
    QCOMPARE(HighlightedPixels(logPlain), 0);
    QCOMPARE(logPlain.pixel(0, 0), log->palette().color(QPalette::Base).rgb());
    QVERIFY(logFocused.pixel(0, 0) != logPlain.pixel(0, 0));
}
