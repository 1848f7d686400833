// The main window: its parts (TWindowControls: every control, the three file
// dialogs, one action per command) and each command's handler. The file work
// itself is done by the core; the handlers connect it to the controls.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include "app/WindowControls.h"
#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"

class QAction;
class TSoundActions;

inline constexpr char MainWindowCaption[] = "Quirnel 0.2 by Tarvid <tarvid@example.org>";

class MainWindow : public QMainWindow, private TWindowControls {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Coming back to the window, the Sound panel shows what the opening file
    // holds now: another program may have changed it meanwhile.
    void changeEvent(QEvent* event) override;

private:
    // The window's action, not QWidget::insertAction.
    using TWindowControls::insertAction;

    // The steps of the constructor, in order.
    void setLook(const QFont& face);
    void createActions();
    void connectLanguageButtons();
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
    void saveSoundAsWav();
    void restoreFromBackup();
    void showBackupsFolder();

    // What the handlers do with the file chosen, in a dialog or by a drop:
    // loadMenu loads the menu file at path under the active edition, once the
    // user agrees to drop captions changed since the last load or patch;
    // readMenu loads it without asking.
    void loadMenu(const QString& path);
    void readMenu(const QString& path);
    // The names of the captions changed since the load or the last patch
    // ("Main Menu caption 2").
    QStringList changedCaptions() const;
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
    // The edits hold the captions of a file loaded, changed or not; also after
    // a patch refused, until a load or a switch of edition agreed drops them.
    bool editsOfAFile_ = false;
};

