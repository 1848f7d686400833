// The main window: every control, the three file dialogs, and one action per
// command with its handler. The file work itself is done by the core; the
// handlers connect it to the controls.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QMainWindow>
#include <QString>

#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QToolButton;
class TMenuEdit;
class TOpenDialog;
class TSoundActions;
class TSoundPanel;

inline constexpr char MainWindowCaption[] = "Quirnel 0.2 by Tarvid <tarvid@example.org>";

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The steps of the constructor, in order.
    void setLook(const QFont& face);
    void createActions();
    void createScrollArea();
    void createLanguageBox();
    void createMenuBox();
    void createSoundBox();
    void createLayout();
    void createDialogs();
    void createMenus();
    void connectLanguageButtons();
    void setReadingOrder();
    void showFocus();
    void acceptFileDrops();

    // One handler per command, each run through runHandler.
    void languageChosen(menutext::Language language);
    // Whether to switch to language: asks first while captions changed since
    // the load or the last patch would become unpatchable by the switch. No
    // checks the button of the edition in use again.
    bool languageSwitchAgreed(menutext::Language language);
    void openMenuFile();
    void patchFile();
    void openOpeningFile();
    void extractSound();
    void insertSound();
    void restoreFromBackup();
    void showBackupsFolder();

    // What the handlers do with the file chosen, in a dialog or by a drop:
    // loadMenu loads the menu file at path under the active edition.
    void loadMenu(const QString& path);
    void offerOtherEdition(const QString& path, const menutext::MenuFit& fit);
    void chooseOpeningFile(const QString& path);
    void insertSoundFrom(const QString& soundPath);
    void enableExtraction();

    void runHandler(const std::function<void()>& handler);
    // A new action of the window that runs the handler through runHandler.
    QAction* newAction(const char* name, const QString& text, void (MainWindow::*handler)());
    // The sound handlers' work, over this window, its log and its Sound panel.
    TSoundActions soundActions();
    void appendLog(const QString& text);

    // The commands: each shown by its menu entry and, most of them, by a
    // button; the action holds its shortcuts, its enabled state and, where
    // it has one, its tooltip.
    QAction* openMenuFileAction;     // Ctrl+O, the "..." of the menu box
    QAction* patchAction;            // Alt+P
    QAction* openOpeningFileAction;  // Ctrl+Shift+O, the "..." of the sound box
    QAction* extractAction;          // Alt+E
    QAction* insertAction;           // Alt+I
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

    menutext::ActiveProfile activeProfile = nullptr;
    // The menu file whose load succeeded, under the edition it was loaded as:
    // the only file a patch writes to, and only at that edition's places.
    struct LoadedMenu {
        QString path;
        const menutext::LanguageProfile* profile;
        std::vector<int> slotsNotFitting;  // empty for a file of that edition
        menutext::MenuSnapshot strings;    // as loaded or last patched: what a patch expects
    };
    std::optional<LoadedMenu> loadedMenu_;
    // Asks first when the loaded texts do not all fit the edition.
    bool patchOfOtherFileAgreed(const LoadedMenu& loaded);
    bool languageRestoring_ = false;  // the language button checked again after a No
};

