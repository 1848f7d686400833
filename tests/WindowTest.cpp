// The main window driven as a user drives it: mouse clicks and keys on the
// real main window, its file dialogs and boxes answered by the test, on synthetic
// files.
#include <QAbstractButton>
#include <QAction>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "app/Application.h"
#include "app/Contrast.h"
#include "app/MenuEdit.h"
#include "app/MessageBoxes.h"
#include "app/MainWindow.h"
#include "app/ProgressLog.h"
#if QUIRNEL_SOUND
#include "app/SoundPanel.h"
#endif
#include "backups/Backups.h"
#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"
#include "startsound/StartupSound.h"
#include "support/WindowSession.h"
#include "support/ModalAnswers.h"
#include "support/TestSupport.h"

using namespace testsupport;
using menutext::Language;
using menutext::ProfileFor;

namespace {

// The names of the columns of a file dialog's detailed list whose text does
// not fit, or that lie beyond the list's width.
QStringList CutColumns(const QTreeView* view) {
    QStringList cut;
    const QAbstractItemModel* model = view->model();
    for (int column = 0; column < view->header()->count(); ++column) {
        int needed = view->header()->sectionSizeHint(column);
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
            needed = qMax(needed, view->sizeHintForIndex(model->index(row, column, view->rootIndex())).width());
        const int end = view->header()->sectionViewportPosition(column) + view->columnWidth(column);
        if (column > 0 && needed > view->columnWidth(column)) cut << model->headerData(column, Qt::Horizontal).toString();
        else if (end > view->viewport()->width()) cut << model->headerData(column, Qt::Horizontal).toString();
    }
    return cut;
}

// The names selected in a file dialog's list, once it lists its folder.
QStringList SelectedOnceListed(QWidget* dialog) {
    const auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QStringList names;
    const bool selected = QTest::qWaitFor([list, &names] {
        names.clear();
        for (const QModelIndex& row : list->selectionModel()->selectedRows()) names << row.data().toString();
        return !names.isEmpty();
    });
    if (!selected) names << QStringLiteral("nothing selected");
    return names;
}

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

// Where a file dialog opens at first: the user's documents folder, or the
// home folder where the system names none that exists.
QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::toNativeSeparators(!documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath());
}

// The system's own words for a missing file, as the file layer ends its
// message with them: they differ between systems (and Wine has its own).
QString MissingFileText() {
    const TempDir dir;
    try {
        fileio::File::Open(dir / "missing", fileio::OpenMode::Read);
    } catch (const fileio::FileError& error) {
        const std::string text = error.what();
        return QString::fromUtf8(text.substr(text.rfind(": ") + 2)) + ".";
    }
    return QStringLiteral("(a missing file opened)");
}

}  // namespace

Q_DECLARE_METATYPE(testsupport::Bytes)

class WindowTest : public QObject, private WindowSession {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsAsLaidOut();
    void placesEveryControl_data();
    void placesEveryControl();
    void captionsFitTheirControls();
    void captionsDrawEveryCharacter();
    void menuRoadPatchesTheFile();
    void otherEditionAfterALoadWaitsForAnotherLoad();
    void failedLoadLeavesNothingToPatch_data();
    void failedLoadLeavesNothingToPatch();
    void loadOfAnotherEditionWarnsAndThePatchAsks_data();
    void loadOfAnotherEditionWarnsAndThePatchAsks();
    void limitsBoundOnlyWhatTheUserAdds();
    void editsTakeOnlyIso8859_1();
    void soundRoadExtractsAndInserts();
    void extractionOfAMissingOrShortFile();
    void extractionWaitsForAFileThatHoldsTheSound_data();
    void extractionWaitsForAFileThatHoldsTheSound();
    void extractionAsksAboutAnUnexpectedOpeningFile_data();
    void extractionAsksAboutAnUnexpectedOpeningFile();
    void insertionOfATooBigVagWritesNothing();
    void insertionAsksAboutAnUnexpectedOpeningFile_data();
    void insertionAsksAboutAnUnexpectedOpeningFile();
    void insertionRefusesWhatItCannotUse_data();
    void insertionRefusesWhatItCannotUse();
    void boxesShowPlainText();
#ifdef Q_OS_WIN
    void nameWithAnUnpairedSurrogate();
#endif
    void errorsEndInTheErrorBoxAndTheWindowGoesOn();
    void errorBoxText_data();
    void errorBoxText();
    void progressLogWrapsAndShowsItsNewestLine();
    void acceleratorsClickEnabledButtons();
    void tabOrderAndFocus();
    void smallWindowScrollsAllControlsTogether();
    void dialogsOpenWhereTheirFileIs();
    void rcoDialogsStartBesideTheOtherFile_data();
    void rcoDialogsStartBesideTheOtherFile();
    void rcoDialogsShowRenamedCopies_data();
    void rcoDialogsShowRenamedCopies();
    void noPopupStaysAfterADialogCloses();
    void focusGoesToTheFirstEditAfterALoad();
    void onlyTheFocusedEditShowsFocusAndSelection();
    void menuBarCarriesEveryAction();

    // Keyboard, screen readers, screens and first steps.
    void menuRoadByKeysAlone_data();
    void menuRoadByKeysAlone();
    void soundRoadByKeysAlone_data();
    void soundRoadByKeysAlone();
    void arrowsMoveBetweenTheEnabledLanguages();
    void focusIsVisible_data();
    void focusIsVisible();
    void legibleInADarkPalette_data();
    void legibleInADarkPalette();
    void contrastRatioAsWcagDefinesIt_data();
    void contrastRatioAsWcagDefinesIt();
    void firstStepsSayWhy();
    void loadAsTheOtherEdition();
    void pasteKeepsWhatTheMenuCanShow_data();
    void pasteKeepsWhatTheMenuCanShow();
    void pastedLineBreakReachesTheFileAsASpace();
    void loadedCaptionsLoseTheirPadding();
    void closingAsksAboutChangedCaptions_data();
    void closingAsksAboutChangedCaptions();
    void languageSwitchAsksAboutChangedCaptions_data();
    void languageSwitchAsksAboutChangedCaptions();
    void dropsChooseFiles();
    void loadAgainAsksBeforeDroppingChanges_data();
    void loadAgainAsksBeforeDroppingChanges();
    void captionShowsTheRoomLeftWhileFocused();
    void progressLogBreaksPathsAfterSeparators();
#if QUIRNEL_SOUND
    void soundPanelShowsWhatTheFileHoldsOnActivation();
    void writeQuestionGivesPlayARoomOfItsOwn_data();
    void writeQuestionGivesPlayARoomOfItsOwn();
#endif
    void fitsTheScreen();
    void largerFontGrowsTheLayout();
    void styleIsTheUsersChoice_data();
    void styleIsTheUsersChoice();

private:
    bool MainWindowActive() const {
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == mainWindow; });
    }
    // A key pressed where the focus is, as a keyboard sends it.
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
    // Presses Tab (or Shift+Tab) until the control has the focus; false when
    // a whole round does not reach it.
    static bool TabTo(const QString& name, bool forward = true) {
        for (int n = 0; n < 40; ++n) {
            if (QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name) return true;
            if (forward) Press(Qt::Key_Tab);
            else Press(Qt::Key_Backtab, Qt::ShiftModifier);
        }
        return false;
    }
    QString FocusName() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)");
    }
};

void WindowTest::initTestCase() { StartApplication(); }

void WindowTest::init() { OpenWindow(); }

void WindowTest::cleanup() { CloseWindow(); }

void WindowTest::startsAsLaidOut() {
    QCOMPARE(mainWindow->windowTitle(), QStringLiteral("Quirnel 0.2 by Tarvid <tarvid@example.org>"));
    QCOMPARE(mainWindow->pos(), QPoint(143, 9));
    // 655 x 688 outside, grown by as much as the menu bar takes where the
    // frame would leave the controls too little room below it.
    const auto* scrollArea = Control<QScrollArea>(QStringLiteral("scrollArea"));
    QCOMPARE(mainWindow->frameGeometry().width(), 655);
    QVERIFY(mainWindow->frameGeometry().height() >= 688);
    if (mainWindow->frameGeometry().height() > 688) QCOMPARE(scrollArea->viewport()->height(), 657);
    QVERIFY(!scrollArea->horizontalScrollBar()->isVisible());
    QVERIFY(!scrollArea->verticalScrollBar()->isVisible());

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
        Type(CaptionEdit(slot), QStringLiteral("ab"));
        QCOMPARE(CaptionEdit(slot)->text(), QStringLiteral("a"));
    }
    QCOMPARE(QFontInfo(mainWindow->font()).pixelSize(), 11);
}

void WindowTest::placesEveryControl_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("spoken");  // what a screen reader says of it, where it is not the caption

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
    const int firstSlots[] = {1, 4, 9, 19, 21};
    for (int group = 0; group < 4; ++group)
        for (int slot = firstSlots[group]; slot < firstSlots[group + 1]; ++slot) {
            const int k = slot - firstSlots[group];
            QTest::addRow("captionEdit%d", slot) << QString::fromLatin1(groups[group]) << QRect(8, 14 + 22 * k, 281, 21)
                                          << QString()
                                          << QString::fromLatin1(spokenGroups[group]) + " caption " + QString::number(k + 1);
        }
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
    if (qobject_cast<const QLabel*>(control) || qobject_cast<const QRadioButton*>(control)) {
        // A label is as wide as its text needs, like Windows' self-sizing
        // labels, and so is a language button in a face wider than planned.
        QCOMPARE(control->pos(), geometry.topLeft());
        QVERIFY(control->width() >= geometry.width());
        QCOMPARE(control->height(), geometry.height());
    } else {
        QCOMPARE(control->geometry(), geometry);
    }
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
    if (!spoken.isEmpty()) QCOMPARE(accessible->text(QAccessible::Name), spoken);
    else if (qobject_cast<const QToolButton*>(control)) QCOMPARE(accessible->text(QAccessible::Name), caption.remove(u'&'));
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
    const QStringList faces{"Microsoft Sans Serif", "Tahoma"};
    const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
    QVERIFY(style);
    QCOMPARE(style->baseStyle()->name(), QStringLiteral("windowsvista"));
#else
    const QStringList faces{"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "Helvetica"};
#endif
    QVERIFY2(faces.contains(QFontInfo(mainWindow->font()).family()), qPrintable(QFontInfo(mainWindow->font()).family()));

    for (const QRadioButton* button : controls->findChildren<QRadioButton*>()) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect label = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        const int width = button->fontMetrics().horizontalAdvance(button->text());
        QVERIFY2(width <= label.width(), qPrintable(QStringLiteral("%1: %2 pixels in %3").arg(button->text()).arg(width).arg(label.width())));
    }
    for (const QGroupBox* box : controls->findChildren<QGroupBox*>())
        QVERIFY2(box->fontMetrics().horizontalAdvance(box->title()) + 16 <= box->width(), qPrintable(box->title()));
    for (const QToolButton* button : controls->findChildren<QToolButton*>()) {
        const QString text = QString(button->text()).remove(u'&');
        QVERIFY2(button->fontMetrics().horizontalAdvance(text) + 4 <= button->width(), qPrintable(text));
    }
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
    QVERIFY(captions.size() >= 8 + 9 + 2 + 2);  // and the Sound panel's

    for (const qreal scale : {1.0, 1.25, 1.5, 2.0})
        for (const auto& [control, caption] : captions)
            for (QChar character : caption) {
                if (character.isSpace()) continue;
                const QFontMetrics metrics(control->font());
                const int side = qCeil(metrics.height() * 2 * scale);
                QImage image(side, side, QImage::Format_RGB32);
                image.setDevicePixelRatio(scale);
                image.fill(Qt::white);
                QPainter painter(&image);
                painter.setFont(control->font());
                painter.setPen(Qt::black);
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

void WindowTest::soundRoadExtractsAndInserts() {
    const Bytes opening = OpeningFile(3);
    const auto openingPath = *folder / "opening_plugin.rco";
    WriteAll(openingPath, opening);
    ChooseOpeningFile(openingPath);
    const Seen dialog = answers->Take().value(0);
    QCOMPARE(dialog.name, QStringLiteral("openingFileDialog"));
    QCOMPARE(dialog.fileName, QStringLiteral("opening_plugin.rco"));
    QCOMPARE(dialog.filters, (QStringList{"opening_plugin.rco (opening_plugin.rco)", "RCO files (*.rco)", "All (*)"}));
    QCOMPARE(Control<QLineEdit>(QStringLiteral("openingPathField"))->text(), ToQString(openingPath));
    QVERIFY(Control(QStringLiteral("extractButton"))->isEnabled());
    QVERIFY(Control(QStringLiteral("insertButton"))->isEnabled());

    Click(QStringLiteral("extractButton"));
    const QString folderText = ToQString(folder->path()) + QDir::separator();
    const QStringList extracted{"Opening File: " + ToQString(openingPath), "Extracting File: ColdBoot.vag",
                                "ColdBoot.vag has been extracted to " + folderText};
    QCOMPARE(LogLines(), extracted);
    QVERIFY(ReadAll(*folder / "ColdBoot.vag") == Slice(opening, startsound::SoundStart, startsound::SoundLength));

    const Bytes sound = VagSound(startsound::SoundLength - 880, 4);
    const auto soundPath = *folder / "new.vag";
    WriteAll(soundPath, sound);
    answers->ChooseFile(ToQString(soundPath));
    Click(QStringLiteral("insertButton"));
    const Seen vagDialog = answers->Take().value(0);
    QCOMPARE(vagDialog.name, QStringLiteral("soundFileDialog"));
    QCOMPARE(vagDialog.fileName, QString());
    // Where the opening file is; VAG and sound files shown together first.
    QCOMPARE(vagDialog.folder, ToQString(folder->path()));
#if QUIRNEL_SOUND
    QCOMPARE(vagDialog.filters,
             (QStringList{"VAG and sound files (*.vag *.wav *.aif *.aiff *.flac *.ogg *.opus *.mp3 *.m4a *.aac *.caf)",
                          "VAG (*.vag)", "Sound files (*.wav *.aif *.aiff *.flac *.ogg *.opus *.mp3 *.m4a *.aac *.caf)",
                          "All (*)"}));
#else
    QCOMPARE(vagDialog.filters, (QStringList{"VAG (*.vag)", "All (*)"}));
#endif

    const QString vag = ToQString(soundPath);
    const QStringList inserted{"Opening File: " + ToQString(openingPath),
                               "Checking Filesize of " + vag,
                               vag + " is <= the original",
                               "Padding begins...",
                               "Padding done! Added 880 Byte",
                               "The VAG file as it was before the padding is kept as " +
                                   QDir::toNativeSeparators(ToQString(
                                       backups::ListBackups(WindowBackups(), soundPath.filename()).at(0).path)),
                               "Inserting into opening_plugin.rco...",
                               "Patching the fileheader now...",
                               "All done!"};
    QCOMPARE(LogLines(), extracted + inserted);
    Bytes padded = sound;
    padded.resize(startsound::SoundLength, 0);
    QVERIFY(ReadAll(soundPath) == padded);
    QVERIFY(ReadAll(openingPath) == InsertedOpening(opening, padded));
}

void WindowTest::extractionOfAMissingOrShortFile() {
    // A name of a file that does not exist is taken; extracting then says so
    // in the log, and does nothing else.
    ChooseOpeningFile(*folder / "missing.rco");
    answers->Take();
    QCOMPARE(Control<QLineEdit>(QStringLiteral("openingPathField"))->text(), ToQString(*folder / "missing.rco"));
    QVERIFY(Control(QStringLiteral("insertButton"))->isEnabled());
    Click(QStringLiteral("extractButton"));
    QCOMPARE(LogLines(), QStringList{"Nothing was extracted: there is no file " + ToQString(*folder / "missing.rco")});
    QVERIFY(answers->Take().isEmpty());
    QVERIFY(!std::filesystem::exists(*folder / "ColdBoot.vag"));

    // A file cut short after it was chosen, so that it ends inside the sound:
    // the message says so first, not that the file may be in use; the
    // ColdBoot.vag already there keeps its sound, and Extract waits for a
    // file that holds the sound.
    const Bytes earlier = VagSound(startsound::SoundLength, 6);
    WriteAll(*folder / "ColdBoot.vag", earlier);
    const auto shortPath = *folder / "opening_plugin.rco";
    WriteAll(shortPath, OpeningFile(5));
    ChooseOpeningFile(shortPath);
    answers->Take();
    QVERIFY(Control(QStringLiteral("extractButton"))->isEnabled());
    WriteAll(shortPath, Slice(OpeningFile(5), 0, startsound::SecondSoundStart - 1));
    answers->PressOk();
    Click(QStringLiteral("extractButton"));
    const Seen box = answers->Take().value(0);
    // Under the message, the cause as the extraction found it.
    QCOMPARE(box.text, QStringLiteral("Not an opening_plugin.rco: the file is too short to hold the sound.\n"
                                      "the file has 135879 bytes; the sound ends at byte 135880"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.title, QStringLiteral("Quirnel"));
    QCOMPARE(LogLines().mid(1), (QStringList{"Opening File: " + ToQString(shortPath), "Extracting File: ColdBoot.vag"}));
    QVERIFY(ReadAll(*folder / "ColdBoot.vag") == earlier);
    QVERIFY(!Control(QStringLiteral("extractButton"))->isEnabled());
    QVERIFY(Control(QStringLiteral("extractButton"))->toolTip().contains(QStringLiteral("135879 bytes")));

    // ColdBoot.vag itself chosen as the opening file (one long enough to hold
    // the sound, or Extract would wait): refused, with what happened.
    const Bytes longColdBoot = OpeningFile(11);
    WriteAll(*folder / "ColdBoot.vag", longColdBoot);
    ChooseOpeningFile(*folder / "ColdBoot.vag");
    answers->Take();
    answers->PressOk();
    Click(QStringLiteral("extractButton"));
    const Seen refusal = answers->Take().value(0);
    QCOMPARE(refusal.icon, QMessageBox::Critical);
    QCOMPARE(refusal.text, "Nothing was extracted: \"" + ToQString(*folder / "ColdBoot.vag") +
                               "\" is itself the ColdBoot.vag that the sound would be saved as. Choose the "
                               "opening_plugin.rco the sound comes from.");
    QVERIFY(ReadAll(*folder / "ColdBoot.vag") == longColdBoot);
}

// An opening file too short to hold the sound (both copies, 135880 bytes) is
// no opening_plugin.rco: "Extract the Audio" is disabled, and its tooltip,
// also its menu entry's, says why. A file that holds the sound, or a missing
// one (the extraction says so), leaves it enabled.
void WindowTest::extractionWaitsForAFileThatHoldsTheSound_data() {
    QTest::addColumn<qsizetype>("size");  // -1: no file
    QTest::addColumn<QString>("why");     // empty: enabled
    const QString tooShort = QStringLiteral(
        "Not an opening_plugin.rco: the file has %1 bytes, too short to hold the sound, which ends at byte 135880.");
    QTest::newRow("32768 bytes") << qsizetype{32768} << tooShort.arg(32768);
    QTest::newRow("empty") << qsizetype{0} << tooShort.arg(0);
    QTest::newRow("a byte short of the second copy's end") << qsizetype{135879} << tooShort.arg(135879);
    QTest::newRow("ends where the second copy ends") << qsizetype{135880} << QString();
    QTest::newRow("a whole opening file") << qsizetype{startsound::OpeningFileSize} << QString();
    QTest::newRow("missing") << qsizetype{-1} << QString();
}

void WindowTest::extractionWaitsForAFileThatHoldsTheSound() {
    QFETCH(qsizetype, size);
    QFETCH(QString, why);
    const auto path = *folder / "opening_plugin.rco";
    // Another file first, so that each case is seen to change the button.
    const auto other = *folder / "other.rco";
    WriteAll(other, why.isEmpty() ? Pattern(1000, 1) : OpeningFile(1));
    ChooseOpeningFile(other);
    if (size >= 0) WriteAll(path, Slice(OpeningFile(2), 0, static_cast<std::size_t>(size)));
    ChooseOpeningFile(path);
    QCOMPARE(answers->Take().size(), 2);
    auto* extract = Control<QToolButton>(QStringLiteral("extractButton"));
    auto* action = Control<QAction>(QStringLiteral("extractAction"));
    QCOMPARE(extract->isEnabled(), why.isEmpty());
    QCOMPARE(extract->toolTip(), why);
    QCOMPARE(action->isEnabled(), why.isEmpty());
    QCOMPARE(action->toolTip(), why.isEmpty() ? action->text().remove(u'&') : why);
    QVERIFY(Control(QStringLiteral("insertButton"))->isEnabled());
    if (!why.isEmpty()) {
        // Neither its accelerator nor its menu entry extracts.
        QTest::keyClick(mainWindow, Qt::Key_E, Qt::AltModifier | Qt::ShiftModifier);
        action->trigger();
        QTest::qWait(50);
        QCOMPARE(LogLines(), QStringList());
        QVERIFY(!std::filesystem::exists(*folder / "ColdBoot.vag"));
    }
}

// An opening file of another size or without VAG headers, once its sound is
// read: asked first, with what was found; No, Enter's answer, leaves an
// earlier ColdBoot.vag as it was (or creates none), Yes extracts.
void WindowTest::extractionAsksAboutAnUnexpectedOpeningFile_data() {
    QTest::addColumn<Bytes>("opening");
    QTest::addColumn<QString>("found");
    QTest::addColumn<bool>("earlier");  // a ColdBoot.vag is there before
    QTest::newRow("300000 bytes") << OpeningFile(40, 300000) << "it has 300000 bytes, not 254344" << false;
    QTest::newRow("no VAG headers, over a ColdBoot.vag")
        << Pattern(startsound::OpeningFileSize, 41)
        << "neither copy of the sound (at bytes 35000 and 135880) starts with a VAG header" << true;
    QTest::newRow("ends where the second copy begins")
        << Slice(OpeningFile(42), 0, startsound::SecondSoundStart)
        << "it has 135880 bytes, not 254344; the second copy of the sound (at byte 135880) does not start with a VAG "
           "header"
        << false;
}

void WindowTest::extractionAsksAboutAnUnexpectedOpeningFile() {
    QFETCH(Bytes, opening);
    QFETCH(QString, found);
    QFETCH(bool, earlier);
    const auto openingPath = *folder / "opening_plugin.rco";
    const auto coldBoot = *folder / "ColdBoot.vag";
    const Bytes earlierSound = VagSound(startsound::SoundLength, 43);
    WriteAll(openingPath, opening);
    if (earlier) WriteAll(coldBoot, earlierSound);
    const Folder before = Snapshot(folder->path());
    ChooseOpeningFile(openingPath);
    answers->Take();

    answers->PressKey(Qt::Key_Return);
    Click(QStringLiteral("extractButton"));
    const QList<Seen> seen = answers->Take();
    QCOMPARE(seen.size(), 1);
    const Seen& question = seen[0];
    QCOMPARE(question.icon, QMessageBox::Warning);
    QCOMPARE(question.buttons, 2);
    QCOMPARE(question.defaultButton, QStringLiteral("No"));
    QCOMPARE(question.text, ToQString(openingPath) + " is not an opening_plugin.rco as expected: " + found +
                                ".\n\nExtract ColdBoot.vag from it all the same?");
    const QStringList firstLines{"Opening File: " + ToQString(openingPath), "Extracting File: ColdBoot.vag"};
    QCOMPARE(LogLines(), firstLines);
    QVERIFY(Snapshot(folder->path()) == before);

    answers->PressYes();
    Click(QStringLiteral("extractButton"));
    QCOMPARE(answers->Take().size(), 1);
    QStringList extracted = firstLines + firstLines;
    extracted << "ColdBoot.vag has been extracted to " + ToQString(folder->path()) + QDir::separator();
    QCOMPARE(LogLines().mid(0, 5), extracted);
    // An earlier ColdBoot.vag of another sound is kept, and the log says where,
    // with the system's separators (Qt names the backups folder with '/' on
    // Windows too).
    QCOMPARE(LogLines().size(), earlier ? 6 : 5);
    const QString keptAs = "The earlier ColdBoot.vag is kept as " +
                           QDir::toNativeSeparators(ToQString(WindowBackups()) + "/ColdBoot.vag ");
    if (earlier) QVERIFY2(LogLines().last().startsWith(keptAs), qPrintable(LogLines().last()));
    QVERIFY(ReadAll(coldBoot) == Slice(opening, startsound::SoundStart, startsound::SoundLength));
    QVERIFY(ReadAll(openingPath) == opening);
}

// A VAG file larger than the room: said in the log, which ends with the line
// that nothing was written; no box, and neither file changes.
void WindowTest::insertionOfATooBigVagWritesNothing() {
    const auto openingPath = *folder / "opening_plugin.rco";
    const auto soundPath = *folder / "big.vag";
    WriteAll(openingPath, OpeningFile(44));
    WriteAll(soundPath, VagSound(startsound::SoundLength + 1, 45));
    ChooseOpeningFile(openingPath);
    answers->Take();
    const Folder before = Snapshot(folder->path());
    answers->ChooseFile(ToQString(soundPath));
    Click(QStringLiteral("insertButton"));
    QCOMPARE(answers->Take().size(), 1);
    const QString sound = ToQString(soundPath);
    QCOMPARE(LogLines(), (QStringList{"Opening File: " + ToQString(openingPath), "Checking Filesize of " + sound,
                                      sound + " is too big to insert!", "Nothing was written."}));
    QVERIFY(Snapshot(folder->path()) == before);
}

// An opening file of another size or without VAG headers: asked first, with
// what was found; No, Enter's answer, changes neither file, Yes inserts.
void WindowTest::insertionAsksAboutAnUnexpectedOpeningFile_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("headers");
    QTest::addColumn<QString>("found");
    QTest::newRow("300000 bytes") << 300000 << true << "it has 300000 bytes, not 254344";
    QTest::newRow("empty") << 0 << false
                           << "it has 0 bytes, not 254344; neither copy of the sound (at bytes 35000 and 135880) "
                              "starts with a VAG header";
    QTest::newRow("no VAG headers") << int{startsound::OpeningFileSize} << false
                                    << "neither copy of the sound (at bytes 35000 and 135880) starts with a VAG header";
}

void WindowTest::insertionAsksAboutAnUnexpectedOpeningFile() {
    QFETCH(int, size);
    QFETCH(bool, headers);
    QFETCH(QString, found);
    const auto openingPath = *folder / "opening_plugin.rco";
    const auto soundPath = *folder / "new.vag";
    const Bytes opening = headers ? OpeningFile(30, static_cast<std::size_t>(size)) : Pattern(static_cast<std::size_t>(size), 30);
    const Bytes sound = VagSound(startsound::SoundLength - 100, 31);
    WriteAll(openingPath, opening);
    WriteAll(soundPath, sound);
    ChooseOpeningFile(openingPath);
    answers->Take();

    answers->ChooseFile(ToQString(soundPath));
    answers->PressKey(Qt::Key_Return);
    Click(QStringLiteral("insertButton"));
    const Seen question = answers->Take().value(1);
    QCOMPARE(question.icon, QMessageBox::Warning);
    QCOMPARE(question.buttons, 2);
    QCOMPARE(question.defaultButton, QStringLiteral("No"));
    QCOMPARE(question.text, ToQString(openingPath) + " is not an opening_plugin.rco as expected: " + found +
                                ".\n\nWrite the new sound over both copies all the same?");
    const QStringList firstLines{"Opening File: " + ToQString(openingPath), "Checking Filesize of " + ToQString(soundPath),
                                 "Nothing was written."};
    QCOMPARE(LogLines(), firstLines);
    QVERIFY(ReadAll(openingPath) == opening);
    QVERIFY(ReadAll(soundPath) == sound);

    answers->ChooseFile(ToQString(soundPath));
    answers->PressYes();
    Click(QStringLiteral("insertButton"));
    QCOMPARE(answers->Take().size(), 2);
    QCOMPARE(LogLines().size(), 3 + 9);
    QCOMPARE(LogLines().last(), size == int{startsound::OpeningFileSize}
                                    ? QStringLiteral("All done!")
                                    : QStringLiteral("The Filesize differes from the original File - something went "
                                                     "wrong...Hey its not my fault."));
    Bytes padded = sound;
    padded.resize(startsound::SoundLength, 0);
    QVERIFY(ReadAll(soundPath) == padded);
    QVERIFY(ReadAll(openingPath) == InsertedOpening(opening, padded));
}

// A sound that is no VAG file, a sound that is the opening file, an opening
// file that cannot be opened: the error box says why, and neither file changes.
void WindowTest::insertionRefusesWhatItCannotUse_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("random bytes as the sound") << 0;
    QTest::newRow("an empty sound") << 1;
    QTest::newRow("the sound as the opening file") << 2;
    QTest::newRow("no opening file") << 3;
}

void WindowTest::insertionRefusesWhatItCannotUse() {
    QFETCH(int, kind);
    auto openingPath = *folder / "opening_plugin.rco";
    const auto soundPath = *folder / "new.vag";
    WriteAll(openingPath, OpeningFile(32));
    WriteAll(soundPath, kind == 0 ? Pattern(5000, 33) : kind == 1 ? Bytes{} : VagSound(5000, 33));
    const QString sound = ToQString(soundPath);
    QString expected;
    switch (kind) {
        case 0: expected = "Nothing was inserted: \"" + sound + "\" is not a VAG sound: it does not start with \"VAGp\"."; break;
        case 1: expected = "Nothing was inserted: \"" + sound + "\" is not a VAG sound: it is empty."; break;
        case 2:
            openingPath = soundPath;
            expected = "Nothing was inserted: the VAG file \"" + sound + "\" is the opening_plugin.rco itself.";
            break;
        case 3:
            openingPath = *folder / "missing.rco";
            expected = "Cannot open \"" + ToQString(openingPath) + "\" for reading and writing: " + MissingFileText();
            break;
    }
    const Folder before = Snapshot(folder->path());
    ChooseOpeningFile(openingPath);
    answers->Take();
    answers->ChooseFile(sound);
    answers->PressOk();
    Click(QStringLiteral("insertButton"));
    const Seen box = answers->Take().value(1);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, expected);
    QStringList lines{"Opening File: " + ToQString(openingPath), "Checking Filesize of " + sound};
    // A refusal says that nothing was written; a file that cannot be opened
    // is an error, said in the box alone.
    if (kind != 3) lines << "Nothing was written.";
    QCOMPARE(LogLines(), lines);
    QVERIFY(Snapshot(folder->path()) == before);
}

// Every box shows its text as it is: a folder named "<b>flash0</b>" shows with
// its tags (the answers fail any box that is not plain text).
void WindowTest::boxesShowPlainText() {
#ifdef Q_OS_WIN
    QSKIP("Windows names cannot hold the < and > of markup");
#endif
    const auto dir = folder->path() / "<b>flash0</b> & more";  // "/" makes two folders here
    std::filesystem::create_directories(dir);
    const auto path = dir / "topmenu_plugin.rco";
    Click(QStringLiteral("englishButton"));
    answers->ChooseFile(ToQString(path));
    answers->PressOk();
    Click(QStringLiteral("openMenuButton"));
    Seen box = answers->Take().value(1);
    QCOMPARE(box.format, Qt::PlainText);
    QVERIFY2(box.text.startsWith("Cannot open \"" + ToQString(path)), qPrintable(box.text));

    WriteAll(path, FullMenuFile(ProfileFor(Language::English)).bytes);
    LoadMenuFile(path);
    answers->Take();
    answers->PressOk();
    Click(QStringLiteral("patchButton"));
    box = answers->Take().value(0);
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(box.text, ToQString(path) + " patched!");
}

#ifdef Q_OS_WIN
// A Windows name is any string of UTF-16 units: NTFS takes one with an
// unpaired surrogate, which no UTF-8 can hold. Chosen in a dialog, it reaches
// the file layer whole. (Wine keeps names in UTF-8 on the Linux file system
// and cannot make such a file: the file layer's own error for that very path
// shows that it got there.)
void WindowTest::nameWithAnUnpairedSurrogate() {
    const auto path = *folder / std::filesystem::path(std::wstring{L'm', wchar_t{0xD800}, L'.', L'r', L'c', L'o'});
    QVERIFY(ToQString(path).contains(QChar(0xD800)));
    std::string openError;
    try {
        menutext::LoadMenuFile(path, ProfileFor(Language::English), [](int, const std::string&) {});
    } catch (const fileio::FileError& error) {
        openError = error.what();
    }
    QVERIFY(openError.find("m\xEF\xBF\xBD.rco") != std::string::npos);

    Click(QStringLiteral("englishButton"));
    answers->ChooseFile(ToQString(path));
    answers->PressOk();
    Click(QStringLiteral("openMenuButton"));
    QCOMPARE(Control<QLineEdit>(QStringLiteral("menuPathField"))->text(), ToQString(path));
    const Seen box = answers->Take().value(1);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, QString::fromUtf8(openError) + ".");
}
#endif

void WindowTest::errorsEndInTheErrorBoxAndTheWindowGoesOn() {
    // A load of a file that is not there: the path is shown, and there is
    // nothing to patch.
    const auto missing = *folder / "topmenu_plugin.rco";
    std::string openError;
    try {
        menutext::LoadMenuFile(missing, ProfileFor(Language::English), [](int, const std::string&) {});
    } catch (const std::exception& error) {
        openError = error.what();
    }
    QVERIFY(!openError.empty());
    Click(QStringLiteral("englishButton"));
    answers->ChooseFile(ToQString(missing));
    answers->PressOk();
    Click(QStringLiteral("openMenuButton"));
    Seen box = answers->Take().value(1);
    QCOMPARE(box.kind, QStringLiteral("box"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, QStringLiteral("Quirnel"));
    QCOMPARE(box.buttons, 1);
    QCOMPARE(box.text, QString::fromUtf8(openError) + ".");
    QCOMPARE(Control<QLineEdit>(QStringLiteral("menuPathField"))->text(), ToQString(missing));
    QVERIFY(!Control(QStringLiteral("patchButton"))->isEnabled());

    // The window goes on: the same file, once it exists, loads.
    const MenuFixture fixture = FullMenuFile(ProfileFor(Language::English));
    WriteAll(missing, fixture.bytes);
    LoadMenuFile(missing);
    answers->Take();
    QCOMPARE(CaptionEdit(20)->text(), QString::fromLatin1(fixture.texts[19]));

    // A write that fails in the middle of an insertion: the lines so far stay in
    // the log, the error box follows.
    const auto openingPath = *folder / "opening_plugin.rco";
    const auto soundPath = *folder / "new.vag";
    WriteAll(openingPath, OpeningFile(6));
    WriteAll(soundPath, VagSound(100, 7));
    ChooseOpeningFile(openingPath);
    answers->Take();
    {
        // The write of the padding, once both files are read and kept.
        fileio::SetFaultHook([&](const fileio::OperationInfo& info) {
            return info.operation == fileio::Operation::Write && info.path == soundPath ? fileio::Fault::Fail
                                                                                         : fileio::Fault::None;
        });
        answers->ChooseFile(ToQString(soundPath));
        answers->PressOk();
        Click(QStringLiteral("insertButton"));
        fileio::SetFaultHook(nullptr);
    }
    box = answers->Take().value(1);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.startsWith("Cannot write") && box.text.endsWith("."), qPrintable(box.text));
    QCOMPARE(LogLines().size(), 4);
    QCOMPARE(LogLines().last(), QStringLiteral("Padding begins..."));

    // A character the file cannot hold never gets into an edit by typing; set
    // by other means, it stops the patch before anything is written.
    CaptionEdit(1)->setText(QStringLiteral("\u20AC"));
    answers->PressOk();
    Click(QStringLiteral("patchButton"));
    box = answers->Take().value(0);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, QStringLiteral("Nothing was written: the text in Misc caption 1 has a character outside ISO 8859-1."));
    QVERIFY(ReadAll(missing) == fixture.bytes);
}

void WindowTest::errorBoxText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("letter") << "Cannot open" << "Cannot open.";
    QTest::newRow("digit") << "limit 4" << "limit 4.";
    QTest::newRow("slash 0x2F") << "in /tmp/" << "in /tmp/.";
    QTest::newRow("period") << "Done." << "Done.";
    QTest::newRow("blank") << "Done " << "Done ";
    QTest::newRow("hyphen 0x2D") << "Done -" << "Done -";
    QTest::newRow("parenthesis 0x29") << "(in use)" << "(in use)";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Fehler \xC3\xA4") << QString::fromUtf8("Fehler \xC3\xA4.");
}

void WindowTest::errorBoxText() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(text), shown);
}

void WindowTest::progressLogWrapsAndShowsItsNewestLine() {
    const auto deep = folder->path() / std::string(120, 'd');
    std::filesystem::create_directory(deep);
    const auto openingPath = deep / "opening_plugin.rco";
    WriteAll(openingPath, OpeningFile(8));
    ChooseOpeningFile(openingPath);
    answers->Take();
    auto* log = Control<QPlainTextEdit>(QStringLiteral("progressLog"));
    const auto endInView = [log] {
        QTextCursor end(log->document());
        end.movePosition(QTextCursor::End);
        return log->viewport()->rect().contains(log->cursorRect(end));
    };

    for (int run = 0; run < 3; ++run) {
        Click(QStringLiteral("extractButton"));
        QVERIFY(endInView());
    }
    QCOMPARE(LogLines().size(), 9);
    QVERIFY(log->document()->firstBlock().layout()->lineCount() > 1);  // the long path wraps
    QVERIFY(!log->horizontalScrollBar()->isVisible());
    QVERIFY(!log->verticalScrollBar()->isVisible());
    QVERIFY(log->verticalScrollBar()->value() > 0);

    // Also when the user has scrolled back to the first lines.
    log->verticalScrollBar()->setValue(0);
    QVERIFY(!endInView());
    Click(QStringLiteral("extractButton"));
    QVERIFY(endInView());
}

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

void WindowTest::smallWindowScrollsAllControlsTogether() {
    auto* scrollArea = Control<QScrollArea>(QStringLiteral("scrollArea"));
    mainWindow->resize(300, 200);
    QTRY_VERIFY(scrollArea->horizontalScrollBar()->isVisible());
    QVERIFY(scrollArea->verticalScrollBar()->isVisible());

    QWidget* left = Control(QStringLiteral("menuBox"));
    QWidget* right = Control(QStringLiteral("startupSoundBox"));
    const QPoint leftBefore = left->mapTo(mainWindow, QPoint());
    const QPoint rightBefore = right->mapTo(mainWindow, QPoint());
    scrollArea->horizontalScrollBar()->setValue(100);
    scrollArea->verticalScrollBar()->setValue(50);
    QCOMPARE(left->mapTo(mainWindow, QPoint()), leftBefore - QPoint(100, 50));
    QCOMPARE(right->mapTo(mainWindow, QPoint()), rightBefore - QPoint(100, 50));
    QCOMPARE(left->geometry(), QRect(8, 56, 313, 601));

    mainWindow->resize(655, 688);
    QTRY_VERIFY(!scrollArea->horizontalScrollBar()->isVisible());
    QVERIFY(!scrollArea->verticalScrollBar()->isVisible());
}

void WindowTest::dialogsOpenWhereTheirFileIs() {
    // None of the three is made before it is needed.
    QVERIFY(mainWindow->findChildren<QFileDialog*>().isEmpty());
    const auto menus = folder->path() / "menus";
    const auto sounds = folder->path() / "sounds";
    std::filesystem::create_directories(menus);
    std::filesystem::create_directories(sounds);
    for (const char* name : {"opening_plugin.rco", "other.rco"}) WriteAll(menus / name, Pattern(33000, 1));

    // The first time, with only a bare name and no file in the other box, in
    // the user's documents folder (the home folder where there is none), not
    // merely where the program started.
    ChooseOpeningFile(menus / "opening_plugin.rco");
    Seen seen = answers->Take().value(0);
    QCOMPARE(seen.folder, DocumentsFolder());
    QVERIFY(seen.folder != QDir::toNativeSeparators(QDir::currentPath()));
    QCOMPARE(seen.fileName, QStringLiteral("opening_plugin.rco"));
    QCOMPARE(mainWindow->findChildren<QFileDialog*>().size(), 1);

    // Then in the folder of the file chosen, with that file selected.
    QStringList selected;
    answers->Answer([&selected](QWidget* window) {
        selected = SelectedOnceListed(window);
        window->close();
    });
    Click(QStringLiteral("openOpeningButton"));
    seen = answers->Take().value(0);
    QCOMPARE(seen.name, QStringLiteral("openingFileDialog"));
    QCOMPARE(seen.folder, ToQString(menus));
    QCOMPARE(seen.fileName, QStringLiteral("opening_plugin.rco"));
    QCOMPARE(selected, QStringList{"opening_plugin.rco"});
    QCOMPARE(mainWindow->findChildren<QFileDialog*>().size(), 1);

    // The other .rco dialog opens, the first time, where the file of the
    // other box is (rcoDialogsStartBesideTheOtherFile); then where its own file is.
    const auto menuPath = sounds / "topmenu_plugin.rco";
    WriteAll(menuPath, FullMenuFile(ProfileFor(Language::English)).bytes);
    Click(QStringLiteral("englishButton"));
    LoadMenuFile(menuPath);
    seen = answers->Take().value(0);
    QCOMPARE(seen.name, QStringLiteral("menuFileDialog"));
    QCOMPARE(seen.folder, ToQString(menus));
    answers->Answer([&selected](QWidget* window) {
        selected = SelectedOnceListed(window);
        window->close();
    });
    Click(QStringLiteral("openMenuButton"));
    seen = answers->Take().value(0);
    QCOMPARE(seen.folder, ToQString(sounds));
    QCOMPARE(seen.fileName, QStringLiteral("topmenu_plugin.rco"));
    QCOMPARE(selected, QStringList{"topmenu_plugin.rco"});
    QCOMPARE(mainWindow->findChildren<QFileDialog*>().size(), 2);

    // The insertion's dialog opens where the opening file is, as long as no
    // file has been chosen in it; then where that file is.
    const auto InsertionDialogFolder = [this] {
        answers->Cancel();
        Click(QStringLiteral("insertButton"));
        const Seen insertion = answers->Take().value(0);
        return insertion.name + " " + insertion.folder;
    };
    QCOMPARE(InsertionDialogFolder(), "soundFileDialog " + ToQString(menus));
    ChooseOpeningFile(folder->path() / "opening_plugin.rco");
    answers->Take();
    QCOMPARE(InsertionDialogFolder(), "soundFileDialog " + ToQString(folder->path()));
    answers->ChooseFile(ToQString(sounds / "missing.vag"));
    answers->PressOk();  // it cannot be opened
    Click(QStringLiteral("insertButton"));
    QCOMPARE(answers->Take().size(), 2);
    ChooseOpeningFile(menus / "opening_plugin.rco");
    answers->Take();
    QCOMPARE(InsertionDialogFolder(), "soundFileDialog " + ToQString(sounds));

    // Large enough that sizes in KiB and the dates show whole, side by side.
    QStringList cut{"not looked at"};
    answers->Answer([&cut](QWidget* window) {
        const auto* view = window->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view && view->isVisible());
        const bool fits = QTest::qWaitFor([view, &cut] {
            cut = CutColumns(view);
            return view->model()->rowCount(view->rootIndex()) > 0 && cut.isEmpty();
        });
        if (!fits) cut << "rows: " + QString::number(view->model()->rowCount(view->rootIndex()));
        window->close();
    });
    Click(QStringLiteral("openOpeningButton"));
    QCOMPARE(answers->Take().size(), 1);
    QCOMPARE(cut, QStringList());
}

// A .rco dialog opens the first time in the folder of the file chosen in the
// other box: both files of the console usually lie side by side. Once it has
// opened, it opens where it was last, wherever the other file goes.
void WindowTest::rcoDialogsStartBesideTheOtherFile_data() {
    QTest::addColumn<QString>("first");   // the button whose file is chosen first
    QTest::addColumn<QString>("second");  // the other box's button
    QTest::addColumn<QString>("dialog");  // the other box's dialog
    QTest::newRow("menu file first") << "openMenuButton" << "openOpeningButton" << "openingFileDialog";
    QTest::newRow("opening file first") << "openOpeningButton" << "openMenuButton" << "menuFileDialog";
}

void WindowTest::rcoDialogsStartBesideTheOtherFile() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, dialog);
    const auto firmware = folder->path() / "firmware";
    const auto elsewhere = folder->path() / "elsewhere";
    std::filesystem::create_directories(firmware);
    std::filesystem::create_directories(elsewhere);
    Click(QStringLiteral("englishButton"));
    const auto chooseFirst = [&](const std::filesystem::path& in) {
        const char* name = first == "openMenuButton" ? "topmenu_plugin.rco" : "opening_plugin.rco";
        WriteAll(in / name, first == "openMenuButton" ? FullMenuFile(ProfileFor(Language::English)).bytes : OpeningFile(7));
        answers->ChooseFile(ToQString(in / name));
        Click(first);
        QCOMPARE(answers->Take().size(), 1);
    };
    const auto openSecond = [&] {
        answers->Cancel();
        Click(second);
        const Seen seen = answers->Take().value(0);
        return seen.name + " " + seen.folder;
    };
    chooseFirst(firmware);
    QCOMPARE(openSecond(), dialog + " " + ToQString(firmware));
    chooseFirst(elsewhere);
    QCOMPARE(openSecond(), dialog + " " + ToQString(firmware));
}

// Both .rco dialogs offer the file's own name first, then every .rco file
// (a renamed copy, such as one kept aside before a patch), then all files.
void WindowTest::rcoDialogsShowRenamedCopies_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("copy");          // the renamed copy chosen
    QTest::addColumn<QStringList>("rcoFiles");  // listed under "RCO files"
    QTest::newRow("menu file") << "openMenuButton" << "topmenu_plugin (backup).rco"
                               << QStringList{"opening_plugin (old).rco", "opening_plugin.rco",
                                              "topmenu_plugin (backup).rco"};
    QTest::newRow("opening file") << "openOpeningButton" << "opening_plugin (old).rco"
                                  << QStringList{"opening_plugin (old).rco", "topmenu_plugin (backup).rco",
                                                 "topmenu_plugin.rco"};
}

void WindowTest::rcoDialogsShowRenamedCopies() {
    QFETCH(QString, button);
    QFETCH(QString, copy);
    QFETCH(QStringList, rcoFiles);
    const bool menu = button == "openMenuButton";
    const MenuFixture menuFile = FullMenuFile(ProfileFor(Language::English));
    const auto copies = folder->path() / "copies";
    std::filesystem::create_directories(copies);
    WriteAll(copies / "topmenu_plugin (backup).rco", menuFile.bytes);
    WriteAll(copies / "opening_plugin (old).rco", OpeningFile(8));
    WriteAll(copies / "notes.txt", Pattern(10, 9));
    // The other box's file, which the dialog opens beside at first.
    Click(QStringLiteral("englishButton"));
    if (menu) {
        WriteAll(copies / "opening_plugin.rco", OpeningFile(10));
        ChooseOpeningFile(copies / "opening_plugin.rco");
    } else {
        WriteAll(copies / "topmenu_plugin.rco", menuFile.bytes);
        LoadMenuFile(copies / "topmenu_plugin.rco");
    }
    QCOMPARE(answers->Take().size(), 1);

    QStringList filters, listed;
    int filterAtFirst = -1;
    const QString chosen = ToQString(copies / copy.toStdU16String());
    answers->Answer([&](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        auto* types = window->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* list = window->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (!dialog || !types || !list) {
            window->close();
            return;
        }
        filters = dialog->nameFilters();
        filterAtFirst = types->currentIndex();
        const auto names = [list] {
            QStringList shown;
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                shown << list->model()->index(row, 0, list->rootIndex()).data().toString();
            shown.sort();
            return shown;
        };
        // The next filter, by the keyboard as a user picks it.
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
        if (QTest::qWaitFor([&] { return names().size() >= 3; })) listed = names();
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(chosen);
        static_cast<QDialog*>(dialog)->accept();  // as the Open button does
    });
    Click(button);
    QCOMPARE(answers->Take().size(), 1);
    const QString name = menu ? "topmenu_plugin.rco" : "opening_plugin.rco";
    QCOMPARE(filters, (QStringList{name + " (" + name + ")", "RCO files (*.rco)", "All (*)"}));
    QCOMPARE(filterAtFirst, 0);
    QCOMPARE(listed, rcoFiles);
    // The copy chosen is the box's file: a menu file loads its captions.
    QCOMPARE(Control<QLineEdit>(QString::fromLatin1(menu ? "menuPathField" : "openingPathField"))->text(), chosen);
    if (menu) QCOMPARE(CaptionEdit(1)->text(), QString::fromLatin1(menuFile.texts[0]));
}

// The list of completions for a typed name closes with its dialog: left on
// screen, it would take the next click anywhere only to close itself.
void WindowTest::noPopupStaysAfterADialogCloses() {
    const auto openingPath = *folder / "opening_plugin.rco";
    WriteAll(openingPath, Pattern(startsound::OpeningFileSize, 3));
    ChooseOpeningFile(*folder / "other.rco");  // the dialog now shows the folder
    answers->Take();

    answers->TypePartOfNameAndPressEnter(QStringLiteral("open"));
    Click(QStringLiteral("openOpeningButton"));
    QCOMPARE(answers->Take().size(), 1);
    QVERIFY(answers->CompletionListShown());
    QCOMPARE(Control<QLineEdit>(QStringLiteral("openingPathField"))->text(), ToQString(*folder / "open"));
    QTest::qWait(50);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    for (const QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible() || window == mainWindow, window->metaObject()->className());

    // The next click reaches its control.
    Click(QStringLiteral("germanButton"));
    QVERIFY(Control<QRadioButton>(QStringLiteral("germanButton"))->isChecked());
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

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"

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

namespace {

// Dark palettes as desktops give them: dark backgrounds and light text, with
// the 3D shades (Light, Midlight, Dark, Mid, Shadow) either left as a light
// palette has them or made from the dark button colour, as QPalette makes
// them from one colour.
enum class Shades { Light, Dark };
QPalette DarkPalette(QPalette palette, Shades shades) {
    if (shades == Shades::Dark) palette = QPalette(QColor(0x35, 0x35, 0x35), QColor(0x2d, 0x2d, 0x2d));
    const auto set = [&palette](QPalette::ColorRole role, const char* colour, const char* disabled = nullptr) {
        palette.setColor(role, QColor(QString::fromLatin1(colour)));
        if (disabled) palette.setColor(QPalette::Disabled, role, QColor(QString::fromLatin1(disabled)));
    };
    set(QPalette::Window, "#2d2d2d");
    set(QPalette::WindowText, "#eeeeee", "#7a7a7a");
    set(QPalette::Base, "#1e1e1e");
    set(QPalette::AlternateBase, "#262626");
    set(QPalette::Text, "#eeeeee", "#7a7a7a");
    set(QPalette::Button, "#353535");
    set(QPalette::ButtonText, "#eeeeee", "#7a7a7a");
    set(QPalette::Highlight, "#2f65ca");
    set(QPalette::HighlightedText, "#ffffff");
    set(QPalette::ToolTipBase, "#3a3a3a");
    set(QPalette::ToolTipText, "#eeeeee");
    return palette;
}

// The application's palette for as long as it lives. Qt passes a new palette
// on to the widgets only while its event loop runs (exec), which Qt Test's
// does not: the window is made again under it, as a program starts in it.
class PaletteScope {
public:
    PaletteScope(const QPalette& palette, MainWindow*& mainWindow) : before_(QApplication::palette()) {
        QApplication::setPalette(palette);
        delete mainWindow;
        mainWindow = new MainWindow;
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    }
    ~PaletteScope() { QApplication::setPalette(before_); }

private:
    QPalette before_;
};

// The highest contrast ratio (WCAG) of a pixel of the area against the colour.
double MaxContrast(const QImage& image, const QRect& area, const QColor& against) {
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double background = luminance(against);
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double pixel = luminance(image.pixelColor(x, y));
            best = std::max(best, (std::max(pixel, background) + 0.05) / (std::min(pixel, background) + 0.05));
        }
    return best;
}

// The pixels that differ between two images of the same size, as a mask.
QList<QPoint> ChangedPixels(const QImage& before, const QImage& after) {
    QList<QPoint> changed;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) changed << QPoint(x, y);
    return changed;
}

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

// The menu road by keys alone: Tab to English and Space, the "..." by Tab
// and Space (or Enter, or Ctrl+O), the dialog answered, a caption typed, and
// the patch by Tab and Space (or Enter, or Alt+P).
void WindowTest::menuRoadByKeysAlone_data() {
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

    QCOMPARE(FocusName(), QStringLiteral("menuPathField"));
    QVERIFY2(TabTo(QStringLiteral("englishButton"), false), qPrintable(FocusName()));
    Press(Qt::Key_Space);
    QVERIFY(Control<QRadioButton>(QStringLiteral("englishButton"))->isChecked());

    answers->ChooseFile(ToQString(path));
    if (shortcuts) {
        Press(Qt::Key_O, Qt::ControlModifier);
    } else {
        QVERIFY2(TabTo(QStringLiteral("openMenuButton")), qPrintable(FocusName()));
        Press(activate);
    }
    QCOMPARE(answers->Take().value(0).name, QStringLiteral("menuFileDialog"));
    QVERIFY(MainWindowActive());
    QTRY_COMPARE(QApplication::focusWidget(), CaptionEdit(1));
    Press(Qt::Key_A, Qt::ControlModifier);
    Type(CaptionEdit(1), QStringLiteral("Hi"));
    QCOMPARE(CaptionEdit(1)->text(), QStringLiteral("Hi"));

    answers->PressOk();
    if (shortcuts) {
        Press(Qt::Key_P, Qt::AltModifier);
    } else {
        QVERIFY2(TabTo(QStringLiteral("patchButton")), qPrintable(FocusName()));
        Press(activate);
    }
    QTRY_COMPARE(answers->Count(), 1);
    QCOMPARE(answers->Take().value(0).text, ToQString(path) + " patched!");
    Bytes expected = fixture.bytes;
    Put(expected, english.places[0].offset, PatchedField("Hi", 3));
    QVERIFY(ReadAll(path) == expected);
}

// The sound road by keys alone: the "..." of the sound box, Extract, then
// Insert with its dialog answered.
void WindowTest::soundRoadByKeysAlone_data() {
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
    const Bytes sound = VagSound(startsound::SoundLength, 12);
    const auto soundPath = *folder / "new.vag";
    WriteAll(soundPath, sound);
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
    QTRY_COMPARE(LogLines().size(), 3);
    QVERIFY(ReadAll(*folder / "ColdBoot.vag") == Slice(opening, startsound::SoundStart, startsound::SoundLength));

    answers->ChooseFile(ToQString(soundPath));
    activateButton("insertButton", Qt::Key_I, Qt::AltModifier);
    QTRY_COMPARE(answers->Count(), 1);
    QCOMPARE(answers->Take().value(0).name, QStringLiteral("soundFileDialog"));
    QTRY_COMPARE(LogLines().last(), QStringLiteral("All done!"));
    QVERIFY(ReadAll(openingPath) == InsertedOpening(opening, sound));
}

// The arrows move between English and German, checking the one they reach,
// round the group as on Windows, and never to the disabled Portuguese and
// Spanish.
void WindowTest::arrowsMoveBetweenTheEnabledLanguages() {
    QVERIFY2(TabTo(QStringLiteral("englishButton"), false), qPrintable(FocusName()));
    Press(Qt::Key_Space);
    const auto checked = [this] {
        QStringList names;
        for (const char* name : {"englishButton", "germanButton", "portugueseButton", "spanishButton"})
            if (Control<QRadioButton>(QString::fromLatin1(name))->isChecked()) names << name;
        return names.join(u',');
    };
    QCOMPARE(checked(), QStringLiteral("englishButton"));
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up}) {
        Press(key);
        QCOMPARE(checked(), QStringLiteral("germanButton"));
        QCOMPARE(FocusName(), QStringLiteral("germanButton"));
        Press(key);  // past the disabled ones, round to English
        QCOMPARE(checked(), QStringLiteral("englishButton"));
        QCOMPARE(FocusName(), QStringLiteral("englishButton"));
    }
    QCOMPARE(CaptionEdit(3)->toolTip(), QStringLiteral("Up to 10 characters"));
}

// Every control a user acts on shows where the focus is, in a light and a dark
// palette: the pixels that the focus changes stand out from the background at
// 3:1 or more (WCAG's minimum for a control's outline).
void WindowTest::focusIsVisible_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("palette");  // 0 light, 1 dark with light 3D shades, 2 dark
    QStringList names{"englishButton", "openMenuButton", "captionEdit1", "patchButton", "openingPathField", "openOpeningButton", "progressLog",
                      "extractButton", "insertButton"};
#if QUIRNEL_SOUND
    names << "playButton";
#endif
    for (int palette : {0, 1, 2})
        for (const QString& name : names)
            QTest::addRow("%s, %s", qPrintable(name), palette == 0 ? "light" : palette == 1 ? "dark, light shades" : "dark")
                << name << palette;
}

void WindowTest::focusIsVisible() {
    QFETCH(QString, name);
    QFETCH(int, palette);
    const QPalette light = QApplication::palette();
    const PaletteScope scope(palette == 0 ? light : DarkPalette(light, palette == 1 ? Shades::Light : Shades::Dark), mainWindow);
    // Enabled, as a load and a chosen opening file leave them; Play by hand,
    // as these tests have no audio output.
    const auto menuPath = *folder / "topmenu_plugin.rco";
    WriteAll(menuPath, FullMenuFile(ProfileFor(Language::English)).bytes);
    Click(QStringLiteral("englishButton"));
    LoadMenuFile(menuPath);
    ChooseOpeningFile(*folder / "opening_plugin.rco");
    answers->Take();
    QWidget* control = Control(name);
    control->setEnabled(true);
    QVERIFY(MainWindowActive());
    QWidget* painted = qobject_cast<QPlainTextEdit*>(control) ? static_cast<QPlainTextEdit*>(control)->viewport() : control;

    // Reached by Tab, as styles show the focus only after a key moved it.
    QVERIFY2(TabTo(name), qPrintable(FocusName()));
    const QImage focused = painted->grab().toImage();
    Press(Qt::Key_Tab);
    QVERIFY(!control->hasFocus());
    const QImage plain = painted->grab().toImage();
    // An edit's own cursor and selection change pixels too: its frame is
    // its outermost pixel.
    const bool edit = qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control);
    const QRect inner = focused.rect().adjusted(1, 1, -1, -1);
    const QColor background = control->palette().color(edit ? QPalette::Base : QPalette::Window);
    double best = 1;
    int changed = 0;
    for (const QPoint& pixel : ChangedPixels(plain, focused)) {
        if (edit && inner.contains(pixel)) continue;
        ++changed;
        best = std::max(best, MaxContrast(focused, QRect(pixel, QSize(1, 1)), background));
    }
    QVERIFY2(changed >= 8, qPrintable(QStringLiteral("%1 pixels show the focus").arg(changed)));
    QVERIFY2(best >= 3, qPrintable(QStringLiteral("contrast %1").arg(best)));
}

// In a dark palette the enabled language buttons' circles are not fainter
// than the disabled ones', and the log's text reads on its background.
// The cues' colours are chosen by this ratio; the thresholds 3 and 4.5 are
// where a colour is taken or passed over, so values near them are checked.
void WindowTest::contrastRatioAsWcagDefinesIt_data() {
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("the same grey") << QColor(0x80, 0x80, 0x80) << QColor(0x80, 0x80, 0x80);
    QTest::newRow("grey 118 on white, just over 4.5") << QColor(118, 118, 118) << QColor(Qt::white);
    QTest::newRow("grey 119 on white, just under 4.5") << QColor(119, 119, 119) << QColor(Qt::white);
    QTest::newRow("Windows' highlight on white") << QColor(0x00, 0x78, 0xd7) << QColor(Qt::white);
    QTest::newRow("a dark palette's window and text") << QColor(0x35, 0x35, 0x35) << QColor(0xee, 0xee, 0xee);
    QTest::newRow("red on green, the order swapped") << QColor(0, 0x80, 0) << QColor(0xff, 0, 0);
    QTest::newRow("the darkest linear step") << QColor(10, 10, 10) << QColor(11, 11, 11);
}

void WindowTest::contrastRatioAsWcagDefinesIt() {
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    // MaxContrast measures a one-pixel image with the formula written out.
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.setPixelColor(0, 0, first);
    const double expected = MaxContrast(pixel, pixel.rect(), second);
    // MaxContrast reads the channels as floats: agreement to six places.
    QVERIFY2(std::abs(ContrastRatio(first, second) - expected) < 1e-6 * expected,
             qPrintable(QStringLiteral("%1 against %2").arg(ContrastRatio(first, second)).arg(expected)));
    QCOMPARE(ContrastRatio(first, second), ContrastRatio(second, first));
}

void WindowTest::legibleInADarkPalette_data() {
    QTest::addColumn<bool>("lightShades");
    QTest::newRow("3D shades left light") << true;
    QTest::newRow("3D shades dark") << false;
}

void WindowTest::legibleInADarkPalette() {
    QFETCH(bool, lightShades);
    const PaletteScope palette(DarkPalette(QApplication::palette(), lightShades ? Shades::Light : Shades::Dark), mainWindow);
    QCOMPARE(Control(QStringLiteral("englishButton"))->palette().color(QPalette::Window), QColor(0x2d, 0x2d, 0x2d));
    const auto circle = [this](const char* name) {
        auto* button = Control<QRadioButton>(QString::fromLatin1(name));
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect indicator = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
        return MaxContrast(button->grab().toImage(), indicator, button->palette().color(QPalette::Window));
    };
    const double enabled = circle("englishButton"), disabled = circle("portugueseButton");
    QVERIFY2(enabled >= 3 && enabled >= disabled,
             qPrintable(QStringLiteral("enabled %1, disabled %2").arg(enabled).arg(disabled)));
    Click(QStringLiteral("germanButton"));
    QVERIFY2(circle("germanButton") >= 3, qPrintable(QString::number(circle("germanButton"))));

    ChooseOpeningFile(*folder / "missing.rco");
    answers->Take();
    Click(QStringLiteral("extractButton"));  // a line in the log
    auto* log = Control<QPlainTextEdit>(QStringLiteral("progressLog"));
    const QImage image = log->viewport()->grab().toImage();
    const QColor background = image.pixelColor(image.width() - 2, image.height() - 2);
    QCOMPARE(background.rgb(), log->palette().color(QPalette::Base).rgb());
    QVERIFY2(MaxContrast(image, image.rect(), background) >= 4.5, qPrintable(background.name()));
    QVERIFY(background.rgb() != QApplication::palette().color(QPalette::Base).rgb());  // still a shade of its own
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

// A path longer than a line of the log breaks after a folder separator (or a
// hyphen), never inside a name; what is copied from it is the text as logged.
void WindowTest::progressLogBreaksPathsAfterSeparators() {
    auto deep = folder->path();
    for (const char* name : {"first_folder_name", "second_folder_name", "third_folder_name", "fourth_folder"})
        deep /= name;
    std::filesystem::create_directories(deep);
    const auto openingPath = deep / "opening_plugin.rco";
    WriteAll(openingPath, OpeningFile(8));
    ChooseOpeningFile(openingPath);
    answers->Take();
    Click(QStringLiteral("extractButton"));
    auto* log = Control<QPlainTextEdit>(QStringLiteral("progressLog"));
    QVERIFY(LogLines().join(u'\n').contains(ToQString(deep)));

    int breaks = 0;
    for (QTextBlock block = log->document()->firstBlock(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (int n = 1; n < block.layout()->lineCount(); ++n) {
            const int start = block.layout()->lineAt(n).textStart();
            const QChar before = text[start - 1];
            QVERIFY2(before == u' ' || before == QChar(0x200B) || before == u'-',
                     qPrintable(TProgressLog::AsLogged(text.left(start)) + " / " + TProgressLog::AsLogged(text.mid(start))));
            ++breaks;
        }
    }
    QVERIFY(breaks > 0);

    log->selectAll();
    log->copy();
    QCOMPARE(QApplication::clipboard()->text(), LogLines().join(u'\n'));
}

#if QUIRNEL_SOUND
// Another program changes the opening file while the window is in the
// background: once the window is active again, the panel shows the new sound.
void WindowTest::soundPanelShowsWhatTheFileHoldsOnActivation() {
    const auto openingPath = *folder / "opening_plugin.rco";
    WriteAll(openingPath, InsertedOpening(OpeningFile(3), VagSound(20048, 1)));
    ChooseOpeningFile(openingPath);
    answers->Take();
    auto* room = Control<QLabel>(QStringLiteral("roomLabel"));
    QCOMPARE(room->text(), QStringLiteral("Room: 20048 of 100880 bytes (20 %)"));

    QWidget other;
    other.setGeometry(0, 0, 200, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    WriteAll(openingPath, InsertedOpening(OpeningFile(3), VagSound(60048, 2)));
    // The same size: only its time tells the change. A second later, as
    // another program's write would be at the file system's coarsest clock.
    std::filesystem::last_write_time(openingPath,
                                     std::filesystem::last_write_time(openingPath) + std::chrono::seconds(1));
    QTest::qWait(50);
    QCOMPARE(room->text(), QStringLiteral("Room: 20048 of 100880 bytes (20 %)"));

    mainWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    QTRY_COMPARE(room->text(), QStringLiteral("Room: 60048 of 100880 bytes (60 %)"));
    QCOMPARE(fileio::OpenFileCount(), 0);
}

void WindowTest::writeQuestionGivesPlayARoomOfItsOwn_data() {
    QTest::addColumn<int>("pointSize");  // 0: the desktop's usual font
    QTest::newRow("default font") << 0;
    QTest::newRow("14 pt") << 14;
}

// The question whether to write a converted sound: its Play button sits beside
// the text, as large as it asks to be, clear of the text and of the buttons.
void WindowTest::writeQuestionGivesPlayARoomOfItsOwn() {
    QFETCH(int, pointSize);
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    if (pointSize > 0) {
        delete mainWindow;
        QFont larger = before;
        larger.setPointSize(pointSize);
        QApplication::setFont(larger);
        mainWindow = new MainWindow;
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    }
    QString problem = QStringLiteral("not seen");
    answers->Answer([&problem](QWidget* box) {
        const auto* play = box->findChild<QToolButton*>(QStringLiteral("previewPlayButton"));
        const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const auto* buttons = box->findChild<QDialogButtonBox*>();
        problem.clear();
        if (!play || !play->isVisible()) problem = QStringLiteral("no Play button");
        else if (play->width() < play->sizeHint().width() || play->height() < play->sizeHint().height())
            problem = QStringLiteral("Play smaller than it asks");
        else if (play->geometry().intersects(text->geometry()) || play->geometry().intersects(buttons->geometry()))
            problem = QStringLiteral("Play overlaps the text or the buttons");
        else if (play->x() < text->geometry().right() || play->geometry().bottom() > buttons->y())
            problem = QStringLiteral("Play not beside the text");
        else if (!box->rect().contains(play->geometry()))
            problem = QStringLiteral("Play outside the box");
        QTest::keyClick(box, Qt::Key_Escape);
    });
    auto* panel = Control<TSoundPanel>(QStringLiteral("soundPanel"));
    QVERIFY(!AskYesNoYesByDefault(mainWindow, QStringLiteral("Write this sound into opening_plugin.rco?"),
                                  panel->NewPlayButton()));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}
#endif

// The window never opens larger than the screen's available area. Where the
// controls do not fit, they scroll: by the wheel, and to the control that Tab
// reaches. (The CTest run window_tests_small_screen shows it at 200 % on a
// 1600x1200 screen; QUIRNEL_TEST_SCREEN_TOO_SMALL says it must scroll there.)
void WindowTest::fitsTheScreen() {
    const QRect available = mainWindow->screen()->availableGeometry();
    QVERIFY2(available.contains(mainWindow->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                            .arg(mainWindow->frameGeometry().x()).arg(mainWindow->frameGeometry().y())
                            .arg(mainWindow->frameGeometry().width()).arg(mainWindow->frameGeometry().height())
                            .arg(available.width()).arg(available.height())));
    auto* scrollArea = Control<QScrollArea>(QStringLiteral("scrollArea"));
    const bool tooSmall = scrollArea->viewport()->height() < scrollArea->widget()->height();
    QCOMPARE(tooSmall, qEnvironmentVariableIsSet("QUIRNEL_TEST_SCREEN_TOO_SMALL"));
    if (tooSmall) {
        // Cut in height only, and a scroll bar's width wider, where the screen allows.
        QVERIFY(scrollArea->verticalScrollBar()->isVisible());
        if (available.width() >= mainWindow->frameGeometry().width() + scrollArea->verticalScrollBar()->width())
            QVERIFY(!scrollArea->horizontalScrollBar()->isVisible());
    } else {
        QVERIFY(!scrollArea->verticalScrollBar()->isVisible());
        mainWindow->resize(mainWindow->width(), 300);  // the rest as on a small screen
        QTRY_VERIFY(scrollArea->verticalScrollBar()->isVisible());
    }

    // The wheel over the controls: each passes it on (Qt hands a wheel event
    // that a control ignores to its parent), and the scrolled area scrolls.
    QScrollBar* bar = scrollArea->verticalScrollBar();
    bar->setValue(0);
    const auto wheel = [](QWidget* over) {
        const QPointF at(over->width() / 2.0, over->height() / 2.0);
        QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &event);
        return event.isAccepted();
    };
    for (const char* name : {"mainMenuBox", "captionEdit5", "menuPathLabel", "openOpeningButton", "germanButton", "menuBox"})
        QVERIFY2(!wheel(Control(QString::fromLatin1(name))), name);
    QCOMPARE(bar->value(), 0);
    QVERIFY(wheel(scrollArea->viewport()));
    QVERIFY2(bar->value() > 0, "the wheel did not scroll");

    bar->setValue(0);
    CaptionEdit(1)->setFocus(Qt::TabFocusReason);
    QVERIFY2(TabTo(QStringLiteral("captionEdit20")), qPrintable(FocusName()));
    const QRect shown = QRect(CaptionEdit(20)->mapTo(scrollArea->viewport(), QPoint()), CaptionEdit(20)->size());
    QVERIFY2(scrollArea->viewport()->rect().contains(shown), "the focused caption is scrolled out of view");
}

// A desktop font larger than usual (14 points) grows the window's face and
// its layout with it: no caption is cut, no label, language button or box
// runs into its neighbour or under a box's title, and the window still fits
// the screen's free area, scrolling where it must.
void WindowTest::largerFontGrowsTheLayout() {
    delete mainWindow;
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    QFont larger = before;
    larger.setPointSize(14);
    QApplication::setFont(larger);
    mainWindow = new MainWindow;
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    QVERIFY2(QFontInfo(mainWindow->font()).pixelSize() >= 14, qPrintable(QFontInfo(mainWindow->font()).family()));

    const auto where = [](const QWidget* control) {
        const QRect at = control->geometry();
        return QStringLiteral("%1 at %2,%3 %4x%5").arg(control->objectName()).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
    };
    const QWidget* controls = Control<QScrollArea>(QStringLiteral("scrollArea"))->widget();
    for (QWidget* control : controls->findChildren<QWidget*>()) {
        if (!control->isVisible()) continue;
        if (auto* box = qobject_cast<const QGroupBox*>(control->parentWidget()))
            QVERIFY2(control->y() >= box->contentsRect().top(), qPrintable(where(control) + " under the title"));
        if (qobject_cast<QLabel*>(control) || qobject_cast<QRadioButton*>(control) || qobject_cast<QGroupBox*>(control))
            for (const QWidget* sibling : control->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (sibling != control && sibling->isVisible())
                    QVERIFY2(!control->geometry().intersects(sibling->geometry()),
                             qPrintable(where(control) + " overlaps " + where(sibling)));

        const int textHeight = control->fontMetrics().height();
        QString text;
        int room = control->width();
        if (auto* label = qobject_cast<const QLabel*>(control)) {
            QVERIFY2(label->sizeHint().width() <= label->width() && label->sizeHint().height() <= label->height(),
                     qPrintable(where(label)));
        } else if (auto* button = qobject_cast<const QRadioButton*>(control)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text = button->text();
            room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
        } else if (auto* button = qobject_cast<const QToolButton*>(control)) {
            text = QString(button->text()).remove(u'&');
            room -= 4;
        } else if (auto* box = qobject_cast<const QGroupBox*>(control)) {
            text = box->title();
            room -= 16;
        } else if (auto* edit = qobject_cast<const QLineEdit*>(control)) {
            QVERIFY2(edit->height() >= edit->sizeHint().height(), qPrintable(where(edit)));
        }
        QVERIFY2(control->fontMetrics().horizontalAdvance(text) <= room, qPrintable(where(control) + ": " + text));
        if (!text.isEmpty() && !qobject_cast<QGroupBox*>(control))
            QVERIFY2(textHeight <= control->height(), qPrintable(where(control) + ": " + text));
    }

    const QRect available = mainWindow->screen()->availableGeometry();
    QVERIFY2(available.contains(mainWindow->frameGeometry()), qPrintable(where(mainWindow)));
}

void WindowTest::styleIsTheUsersChoice_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("none") << QStringList{"quirnel"} << false;
    QTest::newRow("-style NAME") << QStringList{"quirnel", "-style", "fusion"} << true;
    QTest::newRow("-style=NAME") << QStringList{"quirnel", "-style=fusion"} << true;
    QTest::newRow("--style NAME") << QStringList{"quirnel", "--style", "fusion"} << true;
    QTest::newRow("-style without a name") << QStringList{"quirnel", "-style"} << false;
    QTest::newRow("a file named -style.rco") << QStringList{"quirnel", "-style.rco"} << false;
}

// -style and QT_STYLE_OVERRIDE name the style; without them the window has
// the style its layout was made for. Either way the window's own cues come
// with it. (The CTest run window_tests_fusion sets QT_STYLE_OVERRIDE.)
void WindowTest::styleIsTheUsersChoice() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, chosen);
    const bool overridden = !qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE");
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments) bytes.push_back(argument.toLocal8Bit());
    std::vector<const char*> argv;
    for (const QByteArray& argument : bytes) argv.push_back(argument.constData());
    QCOMPARE(StyleChosenByUser(static_cast<int>(argv.size()), argv.data()), chosen || overridden);

    const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
    QVERIFY(style);
#ifdef Q_OS_WIN
    const QString laidOutFor = QStringLiteral("windowsvista");
#else
    const QString laidOutFor = QStringLiteral("windows");
#endif
    const QString expected = overridden ? qEnvironmentVariable("QT_STYLE_OVERRIDE").toLower() : laidOutFor;
    QCOMPARE(style->baseStyle()->name().toLower(), expected);
}
