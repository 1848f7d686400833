// The main window: every control, the three file dialogs, and one handler per
// user action. The file work itself is done by the core; the handlers connect
// it to the controls.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QMainWindow>
#include <QString>

#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QToolButton;
class TMainMenu;
class TMenuEdit;
class TOpenDialog;
class TSoundActions;
class TSoundPanel;

inline constexpr char MainWindowCaption[] = "Quirnel 0.2 by Tarvid <tarvid@example.org>";

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The steps of the constructor, in order.
    void SetLook();
    void CreateScrollArea();
    void CreateLanguageBox();
    void CreateMenuBox();
    void CreateSoundBox();
    void CreateDialogs();
    void CreateMenus();
    void ConnectHandlers();
    void CreateShortcuts();
    void SetTabOrder();
    void ShowFocus();
    void AcceptDrops();

    // One handler per user action, each run through RunHandler.
    void rEnglishClick();
    // Whether to switch to language: asks first while captions changed since
    // the load or the last patch would become unpatchable by the switch. No
    // checks the button of the edition in use again.
    bool LanguageSwitchAgreed(menutext::Language language);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void RestoreFromBackupClick();
    void ShowBackupsFolderClick();

    // What the handlers do with the file chosen, in a dialog or by a drop:
    // LoadMenu loads the menu file at path under the active edition.
    void LoadMenu(const QString& path);
    void ChooseOpeningFile(const QString& path);
    void InsertAudioFrom(const QString& soundPath);
    void EnableExtraction();

    void RunHandler(const std::function<void()>& handler);
    void RunHandler(void (TForm1::*handler)()) { RunHandler([this, handler] { (this->*handler)(); }); }
    // The sound handlers' work, over this window, its log and its Sound panel.
    TSoundActions SoundActions();
    void ConnectClick(QToolButton* button, void (TForm1::*handler)());
    void AppendLog(const QString& text);

    TMainMenu* MainMenu;
    QScrollArea* scrollArea;
    QWidget* client;

    QGroupBox* GroupBox1;
    QRadioButton* rEnglish;
    QRadioButton* rGerman;
    QRadioButton* rFrench;
    QRadioButton* rSpanish;

    QGroupBox* gbTopmenu;
    QLabel* lTopMenuPath;
    QLineEdit* ETM;
    QToolButton* SpeedButton1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    QGroupBox* GroupBox4;
    QGroupBox* GroupBox5;
    std::array<TMenuEdit*, menutext::SlotCount> Edits;  // Edit1 to Edit20
    QToolButton* SpeedButton2;

    QGroupBox* GroupBox6;
    QLabel* Label1;
    QLineEdit* eOpening;
    QToolButton* SpeedButton3;
    QGroupBox* GroupBox7;
    QPlainTextEdit* Prog;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton5;
    TSoundPanel* gbSound = nullptr;  // none in a build without Qt Multimedia (QUIRNEL_SOUND)

    TOpenDialog* OpenDialog1;
    TOpenDialog* OpenDialog2;
    TOpenDialog* OpenDialog3;

    menutext::ActiveProfile ActiveProfile = nullptr;
    // The menu file whose load succeeded, under the edition it was loaded as:
    // the only file a patch writes to, and only at that edition's places.
    struct LoadedMenu {
        QString path;
        const menutext::LanguageProfile* profile;
        std::vector<int> slotsNotFitting;  // empty for a file of that edition
        menutext::MenuSnapshot strings;    // as loaded or last patched: what a patch expects
    };
    std::optional<LoadedMenu> loadedMenu_;
    bool languageRestoring_ = false;  // the language button checked again after a No
};

// The one main window, while it exists.
extern TForm1* Form1;
