// The window's menu bar: every file action of the window, and the program's
// own entries (quitting, what the program is), each with its shortcut where
// it has one. An action that stands for a button is enabled while its button
// is; disabled, its tooltip in the menu is the button's, which says why.
#pragma once

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QToolButton;

class TMainMenu : public QObject {
    Q_OBJECT

public:
    explicit TMainMenu(QMainWindow* window);

    // Choosing the files, and the actions on them: each clicks its button.
    QAction* aOpenMenuFile;      // Ctrl+O, the "..." of the menu box
    QAction* aPatchFile;
    QAction* aOpenOpeningFile;   // Ctrl+Shift+O, the "..." of the sound box
    QAction* aExtractAudio;
    QAction* aInsertAudio;
    // The way back: a backup of a chosen file written over it; the folder
    // with every backup, in the desktop's file manager.
    QAction* aRestoreFromBackup;
    QAction* aShowBackupsFolder;
    QAction* aQuit;              // Ctrl+Q
    QAction* aAbout;

    QMenu* mFile;
    QMenu* mHelp;

    // The action clicks the button, and is enabled while the button is;
    // while disabled, it shows the button's tooltip.
    void StandFor(QAction* action, QToolButton* button);
};
