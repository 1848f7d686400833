// The window as laid out: where every control sits, and captions that fit
// their controls and draw every character.
#include <QAbstractButton>
#include <QAccessible>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QtTest>

#include "WindowTest.h"

using namespace testsupport;

// Checks the state before any input: placement and size, no scroll bars, only English, German and
// the opening button enabled, read-only fields, the focus in the menu path field, and a
// one-character limit in every caption edit.
void WindowTest::startsAsLaidOut() {
    QCOMPARE(mainWindow->windowTitle(), QStringLiteral("Quirnel 0.2 by Tarvid <tarvid@example.org>"));
    QCOMPARE(mainWindow->pos(), QPoint(143, 9));
    // 655 x 688 outside, grown by as much as the menu bar takes where the
    // frame would leave the controls too little room below it.
    const auto* scrollArea = Control<QScrollArea>(QStringLiteral("scrollArea"));
    // The width is exact. The height may go above 688 only where the menu bar took extra room, and
    // the scrolled area's viewport must then still be 657 pixels high.
    QCOMPARE(mainWindow->frameGeometry().width(), 655);
    QVERIFY(mainWindow->frameGeometry().height() >= 688);
    if (mainWindow->frameGeometry().height() > 688) QCOMPARE(scrollArea->viewport()->height(), 657);
    // With neither scroll bar visible, every control fits the viewport at the start.
    QVERIFY(!scrollArea->horizontalScrollBar()->isVisible());
    QVERIFY(!scrollArea->verticalScrollBar()->isVisible());

    // No language is checked yet, so the captions' lengths have not been chosen.
    for (const char* name : {"englishButton", "germanButton", "portugueseButton", "spanishButton"})
        QVERIFY2(!Control<QRadioButton>(name)->isChecked(), name);
    QVERIFY(Control(QStringLiteral("englishButton"))->isEnabled());
    QVERIFY(Control(QStringLiteral("germanButton"))->isEnabled());
    QVERIFY(!Control(QStringLiteral("portugueseButton"))->isEnabled());
    QVERIFY(!Control(QStringLiteral("spanishButton"))->isEnabled());
    QVERIFY(Control(QStringLiteral("openOpeningButton"))->isEnabled());
    for (const char* name : {"openMenuButton", "patchButton", "extractButton", "insertButton"})
        QVERIFY2(!Control(name)->isEnabled(), name);

    QVERIFY(Control<QLineEdit>(QStringLiteral("menuPathField"))->isReadOnly());
    QVERIFY(Control<QLineEdit>(QStringLiteral("openingPathField"))->isReadOnly());
    auto* log = Control<QPlainTextEdit>(QStringLiteral("progressLog"));
    QVERIFY(log->isReadOnly());
    QVERIFY(log->toPlainText().isEmpty());
    QCOMPARE(QApplication::focusWidget(), Control(QStringLiteral("menuPathField")));

    // Before a language is chosen each edit takes one character.
    for (int slot = 1; slot <= 20; ++slot) {
        // Typing two characters leaves one in each of the 20 edits, the limit in force before a
        // language sets a longer one.
        Type(CaptionEdit(slot), QStringLiteral("ab"));
        QCOMPARE(CaptionEdit(slot)->text(), QStringLiteral("a"));
    }
    QCOMPARE(QFontInfo(mainWindow->font()).pixelSize(), 11);
}

void WindowTest::placesEveryControl_data() {
    // Each row's data tag is the object name that the test looks up; an empty parent stands for
    // the scrolled area's own widget.
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("spoken");  // what a screen reader says of it, where it is not the caption

    // spoken defaults to empty, and then the accessible name is only checked for tool buttons.
    const auto row = [](const char* name, const char* parent, QRect geometry, const char* caption,
                        const char* spoken = "") {
        QTest::newRow(name) << QString::fromLatin1(parent) << geometry << QString::fromLatin1(caption)
                            << QString::fromLatin1(spoken);
    };
    row("languageBox", "", {8, 8, 313, 41}, "Select Language: ");
    row("englishButton", "languageBox", {8, 16, 57, 17}, "English");
    row("germanButton", "languageBox", {80, 16, 57, 17}, "German");
    row("portugueseButton", "languageBox", {152, 16, 73, 17}, "Portuguese");
    row("spanishButton", "languageBox", {248, 16, 57, 17}, "Spanish");
    row("menuBox", "", {8, 56, 313, 601}, "Edit topmenu_plugin.rco: ");
    row("menuPathLabel", "menuBox", {8, 20, 25, 13}, "Path:");
    row("menuPathField", "menuBox", {40, 16, 241, 17}, "<SELECT A FILE FIRST>");
    row("openMenuButton", "menuBox", {280, 16, 23, 17}, "...", "Choose topmenu_plugin.rco");
    row("miscBox", "menuBox", {8, 40, 297, 84}, "Misc: ");
    row("mainMenuBox", "menuBox", {8, 126, 297, 129}, "Main Menu: ");
    row("settingsMenuBox", "menuBox", {8, 256, 297, 238}, "Settings Menu: ");
    row("gameMenuBox", "menuBox", {8, 496, 297, 62}, "Game Menu: ");
    const char* groups[] = {"miscBox", "mainMenuBox", "settingsMenuBox", "gameMenuBox"};
    const char* spokenGroups[] = {"Misc", "Main Menu", "Settings Menu", "Game Menu"};
    // Each group's caption edits start at firstSlots, and 21 closes the last group, so the groups
    // hold 3, 5, 10 and 2 edits. For captionEdit5: group 1 (Main Menu), k = 1, which gives the
    // rect (8, 36, 281, 21) and the spoken name Main Menu caption 2.
    const int firstSlots[] = {1, 4, 9, 19, 21};
    for (int group = 0; group < 4; ++group)
        for (int slot = firstSlots[group]; slot < firstSlots[group + 1]; ++slot) {
            const int k = slot - firstSlots[group];
            // Each edit sits 22 pixels below the one before, one more than its 21-pixel height,
            // and its expected text is empty because the edits start blank.
            QTest::addRow("captionEdit%d", slot) << QString::fromLatin1(groups[group]) << QRect(8, 14 + 22 * k, 281, 21)
                                          << QString()
                                          << QString::fromLatin1(spokenGroups[group]) + " caption " + QString::number(k + 1);
        }
    // The caption compared is the button's raw text, with the ampersand that marks its Alt letter
    // still in it.
    row("patchButton", "menuBox", {8, 560, 297, 33}, "&Patch File");
    row("startupSoundBox", "", {328, 8, 313, 305}, "Edit Coldboot Startup Sound: ");
    row("openingPathLabel", "startupSoundBox", {8, 24, 126, 13}, "Select opening_plugin.rco:");
    row("openingPathField", "startupSoundBox", {8, 40, 273, 17}, "<SELECT THE FILE FIRST>");
    row("openOpeningButton", "startupSoundBox", {280, 40, 23, 17}, "...", "Choose opening_plugin.rco");
    row("progressBox", "startupSoundBox", {8, 64, 297, 177}, "Progress: ");
    row("progressLog", "progressBox", {8, 16, 281, 153}, "");
    row("extractButton", "startupSoundBox", {8, 248, 297, 22}, "&Extract the Audio");
    row("insertButton", "startupSoundBox", {8, 272, 297, 22}, "&Insert new Audio");
}

void WindowTest::placesEveryControl() {
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(QString, spoken);
    QWidget* control = Control(QString::fromLatin1(QTest::currentDataTag()));

    // The three big group boxes sit straight on the scrolled area.
    const QWidget* expectedParent = parent.isEmpty() ? Control<QScrollArea>(QStringLiteral("scrollArea"))->widget()
                                                     : Control(parent);
    QCOMPARE(control->parentWidget(), expectedParent);
    // Only the position and height are exact for labels and language buttons, because these grow
    // to fit their text and their width is a minimum; every other control must match its rect
    // exactly.
    if (qobject_cast<const QLabel*>(control) || qobject_cast<const QRadioButton*>(control)) {
        // A label is as wide as its text needs, like Windows' self-sizing
        // labels, and so is a language button in a face wider than planned.
        QCOMPARE(control->pos(), geometry.topLeft());
        QVERIFY(control->width() >= geometry.width());
        QCOMPARE(control->height(), geometry.height());
    } else {
        QCOMPARE(control->geometry(), geometry);
    }
    // The visible text is read according to the control's kind; a control of none of these kinds,
    // such as the progress log, compares an empty string with its empty caption.
    QString shown;
    if (auto* box = qobject_cast<const QGroupBox*>(control)) shown = box->title();
    else if (auto* button = qobject_cast<const QAbstractButton*>(control)) shown = button->text();
    else if (auto* label = qobject_cast<const QLabel*>(control)) shown = label->text();
    else if (auto* edit = qobject_cast<const QLineEdit*>(control)) shown = edit->text();
    QCOMPARE(shown, caption);
    // Tab reaches a flat button; a click leaves the focus where it was.
    if (auto* button = qobject_cast<const QToolButton*>(control)) {
        QVERIFY(button->autoRaise());
        QCOMPARE(button->focusPolicy(), Qt::TabFocus);
    }
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    // A row with a spoken name must be read out that way; a tool button without one must be read
    // out as its caption with the ampersand removed.
    if (!spoken.isEmpty()) QCOMPARE(accessible->text(QAccessible::Name), spoken);
    else if (qobject_cast<const QToolButton*>(control)) QCOMPARE(accessible->text(QAccessible::Name), caption.remove(u'&'));
    // Before a language is chosen, each caption edit states its one-character limit both as its
    // tooltip and as its accessible description.
    if (control->objectName().startsWith(QLatin1String("captionEdit"))) {
        QCOMPARE(control->toolTip(), QStringLiteral("Up to 1 character"));
        QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("Up to 1 character"));
    }
}

// The fallback font keeps "MS Sans Serif"'s sizes: no caption is cut off.
// On Windows an outline face with those sizes (see MainWindow's constructor), in the native style.
void WindowTest::captionsFitTheirControls() {
    const QWidget* controls = Control<QScrollArea>(QStringLiteral("scrollArea"))->widget();
#ifdef Q_OS_WIN
    // On Windows the face must be one of two outline faces, in a proxy style over windowsvista;
    // elsewhere any of the listed fallback faces passes.
    const QStringList faces{"Microsoft Sans Serif", "Tahoma"};
    const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
    QVERIFY(style);
    QCOMPARE(style->baseStyle()->name(), QStringLiteral("windowsvista"));
#else
    const QStringList faces{"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "Helvetica"};
#endif
    // On failure the message names the family that was actually resolved.
    QVERIFY2(faces.contains(QFontInfo(mainWindow->font()).family()), qPrintable(QFontInfo(mainWindow->font()).family()));

    for (const QRadioButton* button : controls->findChildren<QRadioButton*>()) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // The room the style gives a radio button's text is its contents rectangle, worked out
        // from an option filled in as for the button itself; the text's advance must fit inside
        // it.
        const QRect label = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        const int width = button->fontMetrics().horizontalAdvance(button->text());
        QVERIFY2(width <= label.width(), qPrintable(QStringLiteral("%1: %2 pixels in %3").arg(button->text()).arg(width).arg(label.width())));
    }
    for (const QGroupBox* box : controls->findChildren<QGroupBox*>())
        QVERIFY2(box->fontMetrics().horizontalAdvance(box->title()) + 16 <= box->width(), qPrintable(box->title()));
    for (const QToolButton* button : controls->findChildren<QToolButton*>()) {
        const QString text = QString(button->text()).remove(u'&');
        // The text's advance plus 4 pixels must fit, so a 23-wide ... button leaves 19 pixels for
        // the three dots.
        QVERIFY2(button->fontMetrics().horizontalAdvance(text) + 4 <= button->width(), qPrintable(text));
    }
    // A label must be at least as wide as its size hint asks.
    for (const QLabel* label : controls->findChildren<QLabel*>())
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
}

// Every character of every caption leaves ink, drawn in its control's font
// as the platform draws text, at 100, 125, 150 and 200 % (the device pixel
// ratios of QT_SCALE_FACTOR 1 to 2, and of Windows' scaled screens): a face
// with no glyph for a letter, or with a glyph too thin for its size in device
// pixels, would drop it from the caption.
void WindowTest::captionsDrawEveryCharacter() {
    const QWidget* controls = Control<QScrollArea>(QStringLiteral("scrollArea"))->widget();
    QList<std::pair<const QWidget*, QString>> captions;
    for (const QGroupBox* box : controls->findChildren<QGroupBox*>()) captions.append({box, box->title()});
    for (const QAbstractButton* button : controls->findChildren<QAbstractButton*>())
        captions.append({button, QString(button->text()).remove(u'&')});
    for (const QLabel* label : controls->findChildren<QLabel*>()) captions.append({label, label->text()});
    for (const char* name : {"menuPathField", "openingPathField"}) {
        const auto* field = Control<QLineEdit>(QString::fromLatin1(name));
        captions.append({field, field->text()});
    }
    // The minimum counts the layout's 8 group boxes, 9 buttons, 2 labels and 2 path fields.
    QVERIFY(captions.size() >= 8 + 9 + 2 + 2);  // and the Sound panel's

    // Each non-space character is drawn by itself in a fresh image, so a missing glyph cannot hide
    // behind ink from the characters next to it.
    for (const qreal scale : {1.0, 1.25, 1.5, 2.0})
        for (const auto& [control, caption] : captions)
            for (QChar character : caption) {
                if (character.isSpace()) continue;
                const QFontMetrics metrics(control->font());
                // Each side of the image is twice the line height in logical pixels, turned into
                // device pixels: a 13-pixel line at 150 % gives ceil(39) = 39 device pixels, which
                // is 26 logical.
                const int side = qCeil(metrics.height() * 2 * scale);
                QImage image(side, side, QImage::Format_RGB32);
                // With the device pixel ratio set, the painter renders at the scale under test
                // while its coordinates stay logical.
                image.setDevicePixelRatio(scale);
                image.fill(Qt::white);
                QPainter painter(&image);
                painter.setFont(control->font());
                painter.setPen(Qt::black);
                // The character starts half a line in from the left and the top, with its baseline
                // one ascent lower, which leaves a margin around the glyph inside the image.
                painter.drawText(metrics.height() / 2, metrics.height() / 2 + metrics.ascent(), QString(character));
                painter.end();
                int inked = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) inked += qGray(image.pixel(x, y)) < 160;
                QVERIFY2(inked > 0, qPrintable(QStringLiteral("'%1' of \"%2\" in %3 at %4 %")
                                                   .arg(character)
                                                   .arg(caption, QFontInfo(control->font()).family())
                                                   .arg(scale * 100)));
            }
}
