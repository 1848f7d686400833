// The main window's parts: its actions, its named controls, its menus and its
// file dialogs. MainWindow holds them as Qt Designer's forms are held (a
// private base), makes the actions, and connects them to its handlers; the
// parts are made here, and MainLayout gives the controls their places.
#pragma once

#include <array>

#include "menutext/LanguageProfile.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QToolButton;
class QWidget;
class TMenuEdit;
class TOpenDialog;
class TSoundPanel;

struct TWindowControls {
    // The controls, in the scroll area that is the window's central widget;
    // their buttons show the actions, which must be made first.
    void CreateControls(QMainWindow* window);
    void CreateDialogs(QWidget* window);
    // A disabled entry shows why when the mouse rests on it, as its button does.
    void CreateMenus(QMainWindow* window);
    // Reading order: the language buttons, the menu box, the sound box, then
    // the Sound panel's buttons.
    void SetReadingOrder();
    void ShowFocus(QWidget* window);

    // The commands: each shown by its menu entry and, most of them, by a
    // button; the action holds its shortcuts, its enabled state and, where
    // it has one, its tooltip.
    QAction* openMenuFileAction;     // Ctrl+O, the "..." of the menu box
    QAction* patchAction;            // Alt+P
    QAction* openOpeningFileAction;  // Ctrl+Shift+O, the "..." of the sound box
    QAction* extractAction;          // Alt+E
    QAction* insertAction;           // Alt+I
    QAction* saveWavAction;          // the File menu's "Save Sound as WAV..."
    // The way back: a backup of a chosen file written over it; the folder
    // with every backup, in the desktop's file manager.
    QAction* restoreAction;
    QAction* showBackupsFolderAction;
    QAction* quitAction;             // Ctrl+Q
    QAction* aboutAction;
    QMenu* fileMenu;
    QMenu* helpMenu;

    QScrollArea* scrollArea;
    QWidget* controls;  // all of them, placed by its layout, in the scroll area

    QGroupBox* languageBox;
    QRadioButton* englishButton;
    QRadioButton* germanButton;
    QRadioButton* portugueseButton;
    QRadioButton* spanishButton;

    QGroupBox* menuBox;
    QLabel* menuPathLabel;
    QLineEdit* menuPathField;
    QToolButton* openMenuButton;
    QGroupBox* miscBox;
    QGroupBox* mainMenuBox;
    QGroupBox* settingsMenuBox;
    QGroupBox* gameMenuBox;
    std::array<TMenuEdit*, menutext::SlotCount> captionEdits;  // captionEdit1 to captionEdit20
    QToolButton* patchButton;

    QGroupBox* startupSoundBox;
    QLabel* openingPathLabel;
    QLineEdit* openingPathField;
    QToolButton* openOpeningButton;
    QGroupBox* progressBox;
    QPlainTextEdit* progressLog;
    QToolButton* extractButton;
    QToolButton* insertButton;
    TSoundPanel* soundPanel = nullptr;  // none in a build without Qt Multimedia (QUIRNEL_SOUND)

    TOpenDialog* menuFileDialog;
    TOpenDialog* openingFileDialog;
    TOpenDialog* soundFileDialog;
    TOpenDialog* wavFileDialog;  // where "Save Sound as WAV..." writes
};
