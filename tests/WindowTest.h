// The main window's test class: its test functions, each defined in the
// Window*Test.cpp file of its theme, and what several of them share.
#pragma once

#include <QApplication>
#include <QString>
#include <QtTest>

#include <string>

#include "fileio/File.h"
#include "support/TestSupport.h"
#include "support/WindowSession.h"

// The system's own words for a missing file, as the file layer ends its
// message with them: they differ between systems (and Wine has its own).
inline QString MissingFileText() {
    // A fresh temporary folder, so a file named "missing" inside it cannot exist and the open
    // below is expected to throw a FileError.
    const testsupport::TempDir dir;
    try {
        fileio::File::Open(dir / "missing", fileio::OpenMode::Read);
    } catch (const fileio::FileError& error) {
        const std::string text = error.what();
        // The reason is taken as whatever follows the last ": " in the message, with a period
        // appended; for a message ending "for reading: The system cannot find the file specified"
        // this gives that sentence plus ".".
        return QString::fromUtf8(text.substr(text.rfind(": ") + 2)) + ".";
    }
    // Reached only when the open did not throw; the text names that outcome, so any comparison
    // with a real message will not match.
    return QStringLiteral("(a missing file opened)");
}

// The session base is inherited privately, so the tests use its window and helpers without
// exposing them through this QObject.
class WindowTest : public QObject, private testsupport::WindowSession {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the first test, init before each test function (and
    // each data row), and cleanup after each, so every test starts on a freshly opened main window
    // that is closed afterwards.
    void initTestCase();
    void init();
    void cleanup();

    void startsAsLaidOut();
    // Each _data slot fills rows with QTest::addColumn and newRow; the slot of the same name
    // without _data then runs once per row and reads the values with QFETCH.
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
    // Declared, and therefore run, only in Windows builds.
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
    // These tests exist only when the build defines QUIRNEL_SOUND as nonzero.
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
        // qWaitFor keeps processing events until the main window is the active one, or until its
        // default timeout passes, in which case this returns false.
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == mainWindow; });
    }
    // A key pressed where the focus is, as a keyboard sends it.
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The key goes to whichever widget has the focus at that moment, so successive presses
        // follow the focus as it moves.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
    // Presses Tab (or Shift+Tab) until the control has the focus; false when
    // a whole round does not reach it.
    static bool TabTo(const QString& name, bool forward = true) {
        // At most 40 presses; the focus is checked before each one, so a control that already has
        // the focus returns true without any key being sent.
        for (int n = 0; n < 40; ++n) {
            if (QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name) return true;
            if (forward) Press(Qt::Key_Tab);
            else Press(Qt::Key_Backtab, Qt::ShiftModifier);
        }
        return false;
    }
    QString FocusName() const {
        // Returns "(none)" when no widget has the focus, so the result can be compared or printed
        // without a null check.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)");
    }
};
