#include "app/UMain.h"

#include <exception>
#include <filesystem>
#include <string>

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include "app/ApplicationFontScope.h"
#include "app/BackupRestore.h"
#include "app/BackupsFolder.h"
#include "app/ButtonKeys.h"
#include "app/Controls.h"
#include "app/FileDrop.h"
#include "app/FocusCues.h"
#include "app/FormLook.h"
#include "app/MainMenu.h"
#include "app/MenuEdit.h"
#include "app/MenuWording.h"
#include "app/MessageBoxes.h"
#include "app/OpenDialog.h"
#include "app/PatchFailure.h"
#include "app/Paths.h"
#include "app/ScreenFit.h"
#include "app/SoundActions.h"
#if QUIRNEL_SOUND
#include "app/SoundFile.h"
#include "app/SoundPanel.h"
#endif
#include "fileio/File.h"
#include "startsound/StartupSound.h"
#include "menutext/MenuFile.h"

TForm1* Form1 = nullptr;

namespace {

// The controls reach this far; the window is larger where the screen allows.
constexpr QSize ControlsSize(641, 657);
constexpr QPoint WindowPosition(143, 9);
constexpr QSize WindowSize(655, 688);

// The folder of a chosen file; empty when none is chosen.
QString FolderOf(const QString& path) { return path.isEmpty() ? QString() : QFileInfo(path).absolutePath(); }

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    Form1 = this;
    // Qt's line edits lay out their first text in the application's font,
    // before they take the window's: while the controls are made, that is the
    // window's face too, or the system's would be loaded for nothing (0.4 MiB).
    const TApplicationFontScope formFace(FormFont());
    SetLook();
    CreateScrollArea();
    CreateLanguageBox();
    CreateMenuBox();
    CreateSoundBox();
    CreateDialogs();
    CreateMenus();
    ConnectHandlers();
    CreateShortcuts();
    SetTabOrder();
    ShowFocus();
    AcceptDrops();
    // The controls fit at start, unless the screen is too small: then they scroll.
    new TScreenFit(this, scrollArea, WindowPosition, WindowSize);
    ETM->setFocus();
}

// The icon is decoded once the window has shown: before, it would delay that.
void TForm1::SetLook() {
    setWindowTitle(QString::fromLatin1(MainWindowCaption));
    QTimer::singleShot(0, this, [this] { setWindowIcon(ProgramIcon()); });
    setFont(FormFont());
}

void TForm1::CreateScrollArea() {
    client = new QWidget;
    client->setFixedSize(ControlsSize);
    scrollArea = NewScrollArea("scrollArea", client);
    setCentralWidget(scrollArea);
}

void TForm1::CreateLanguageBox() {
    GroupBox1 = NewGroupBox(client, "GroupBox1", "Select Language: ", {8, 8, 313, 41});
    rEnglish = NewLanguageButton(GroupBox1, "rEnglish", "English", {8, 16, 57, 17});
    rGerman = NewLanguageButton(GroupBox1, "rGerman", "German", {80, 16, 57, 17});
    // Offered, but there is no profile for these two editions.
    rFrench = NewLanguageButton(GroupBox1, "rFrench", "Portuguese", {152, 16, 73, 17});
    rSpanish = NewLanguageButton(GroupBox1, "rSpanish", "Spanish", {248, 16, 57, 17});
    rFrench->setEnabled(false);
    rSpanish->setEnabled(false);
}

void TForm1::CreateMenuBox() {
    gbTopmenu = NewGroupBox(client, "gbTopmenu", "Edit topmenu_plugin.rco: ", {8, 56, 313, 601});
    lTopMenuPath = NewLabel(gbTopmenu, "lTopMenuPath", "Path:", {8, 20, 25, 13});
    ETM = NewPathField(gbTopmenu, "ETM", "<SELECT A FILE FIRST>", {40, 16, 241, 17});
    lTopMenuPath->setBuddy(ETM);
    SpeedButton1 = NewFlatButton(gbTopmenu, "SpeedButton1", "...", {280, 16, 23, 17}, "Choose topmenu_plugin.rco",
                                 "Choose the edition of the file first: English or German.");
    SpeedButton1->setEnabled(false);
    GroupBox2 = NewGroupBox(gbTopmenu, "GroupBox2", "Misc: ", {8, 40, 297, 84});
    GroupBox3 = NewGroupBox(gbTopmenu, "GroupBox3", "Main Menu: ", {8, 126, 297, 129});
    GroupBox4 = NewGroupBox(gbTopmenu, "GroupBox4", "Settings Menu: ", {8, 256, 297, 238});
    GroupBox5 = NewGroupBox(gbTopmenu, "GroupBox5", "Game Menu: ", {8, 496, 297, 62});
    Edits = NewMenuEdits({GroupBox2, GroupBox3, GroupBox4, GroupBox5});
    SpeedButton2 = NewFlatButton(gbTopmenu, "SpeedButton2", "&Patch File", {8, 560, 297, 33});
    SpeedButton2->setEnabled(false);
}

void TForm1::CreateSoundBox() {
    GroupBox6 = NewGroupBox(client, "GroupBox6", "Edit Coldboot Startup Sound: ", {328, 8, 313, 305});
    Label1 = NewLabel(GroupBox6, "Label1", "Select opening_plugin.rco:", {8, 24, 126, 13});
    eOpening = NewPathField(GroupBox6, "eOpening", "<SELECT THE FILE FIRST>", {8, 40, 273, 17});
    Label1->setBuddy(eOpening);
    SpeedButton3 = NewFlatButton(GroupBox6, "SpeedButton3", "...", {280, 40, 23, 17}, "Choose opening_plugin.rco",
                                 "Choose the opening_plugin.rco whose sound to extract or replace (Ctrl+Shift+O).");
    GroupBox7 = NewGroupBox(GroupBox6, "GroupBox7", "Progress: ", {8, 64, 297, 177});
    Prog = NewLog(GroupBox7, "Prog", tr("Progress"), {8, 16, 281, 153});
    SpeedButton4 = NewFlatButton(GroupBox6, "SpeedButton4", "&Extract the Audio", {8, 248, 297, 22});
    SpeedButton4->setEnabled(false);
    SpeedButton5 = NewFlatButton(GroupBox6, "SpeedButton5", "&Insert new Audio", {8, 272, 297, 22});
    SpeedButton5->setEnabled(false);
#if QUIRNEL_SOUND
    gbSound = new TSoundPanel(client);
    gbSound->setGeometry(328, 320, 313, 337);
#endif
}

void TForm1::CreateDialogs() {
    // "*" rather than "*.*", which outside Windows would hide names without a dot.
    const QString allFiles = tr("All (*)");
    // The file's own name first; a renamed copy ("topmenu_plugin (backup).rco")
    // one filter away.
    const QString rcoFiles = tr("RCO files (*.rco)");
    OpenDialog1 = new TOpenDialog(QStringLiteral("OpenDialog1"),
                                  {QStringLiteral("topmenu_plugin.rco (topmenu_plugin.rco)"), rcoFiles, allFiles},
                                  QStringLiteral("topmenu_plugin.rco"), this);
    OpenDialog2 = new TOpenDialog(QStringLiteral("OpenDialog2"),
                                  {QStringLiteral("opening_plugin.rco (opening_plugin.rco)"), rcoFiles, allFiles},
                                  QStringLiteral("opening_plugin.rco"), this);
#if QUIRNEL_SOUND
    OpenDialog3 = new TOpenDialog(QStringLiteral("OpenDialog3"),
                                  {QString::fromLatin1(VagAndSoundFilesFilter), tr("VAG (*.vag)"),
                                   QString::fromLatin1(SoundFilesFilter), allFiles},
                                  QString(), this);
#else
    OpenDialog3 = new TOpenDialog(QStringLiteral("OpenDialog3"), {tr("VAG (*.vag)"), allFiles}, QString(), this);
#endif
}

void TForm1::CreateMenus() {
    MainMenu = new TMainMenu(this);
    MainMenu->StandFor(MainMenu->aOpenMenuFile, SpeedButton1);
    MainMenu->StandFor(MainMenu->aPatchFile, SpeedButton2);
    MainMenu->StandFor(MainMenu->aOpenOpeningFile, SpeedButton3);
    MainMenu->StandFor(MainMenu->aExtractAudio, SpeedButton4);
    MainMenu->StandFor(MainMenu->aInsertAudio, SpeedButton5);
    const auto run = [this](void (TForm1::*handler)()) { return [this, handler] { RunHandler(handler); }; };
    connect(MainMenu->aRestoreFromBackup, &QAction::triggered, this, run(&TForm1::RestoreFromBackupClick));
    connect(MainMenu->aShowBackupsFolder, &QAction::triggered, this, run(&TForm1::ShowBackupsFolderClick));
    connect(MainMenu->aAbout, &QAction::triggered, this, [this] { ShowAbout(this); });
}

void TForm1::ConnectHandlers() {
    for (QRadioButton* button : {rEnglish, rGerman})
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) RunHandler(&TForm1::rEnglishClick);
        });
    for (const auto& [button, handler] : {std::pair{SpeedButton1, &TForm1::SpeedButton1Click},
                                          {SpeedButton2, &TForm1::SpeedButton2Click}, {SpeedButton3, &TForm1::SpeedButton3Click},
                                          {SpeedButton4, &TForm1::SpeedButton4Click}, {SpeedButton5, &TForm1::SpeedButton5Click}})
        ConnectClick(button, handler);
}

// Alt with the underlined letter is the buttons' own shortcut; Qt matches it
// only without Shift, and the letter counts in either case. A letter without
// Alt never writes: it is text in an edit, and nothing elsewhere.
void TForm1::CreateShortcuts() {
    for (const auto& [letter, button] : {std::pair{Qt::Key_P, SpeedButton2}, {Qt::Key_E, SpeedButton4},
                                         {Qt::Key_I, SpeedButton5}}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | letter), button);
        connect(shortcut, &QShortcut::activated, button, [button] { button->animateClick(); });
    }
}

// Reading order: the language buttons, the menu box, the sound box, then the
// Sound panel's buttons.
void TForm1::SetTabOrder() {
    QList<QWidget*> order{rEnglish, rGerman, rFrench, rSpanish, ETM, SpeedButton1};
    for (TMenuEdit* edit : Edits) order << edit;
    SetReadingOrder(order << SpeedButton2 << eOpening << SpeedButton3 << Prog << SpeedButton4 << SpeedButton5, client);
}

void TForm1::ShowFocus() {
    auto* focusCues = new TFocusCues(this);
    for (QLineEdit* edit : {ETM, eOpening}) focusCues->Watch(edit);
    for (TMenuEdit* edit : Edits) focusCues->Watch(edit);
    focusCues->Watch(Prog);
}

// A file dropped on a box, or a sound on the Sound panel, is taken as the
// dialog of its button takes a file, while the button is enabled.
void TForm1::AcceptDrops() {
    const auto run = [this](void (TForm1::*handler)(const QString&)) {
        return [this, handler](const QString& path) { RunHandler([this, handler, path] { (this->*handler)(path); }); };
    };
    new TFileDrop(gbTopmenu, [this](const QString&) { return SpeedButton1->isEnabled(); }, run(&TForm1::LoadMenu));
    new TFileDrop(GroupBox6, [](const QString&) { return true; }, run(&TForm1::ChooseOpeningFile));
#if QUIRNEL_SOUND
    new TFileDrop(gbSound, [this](const QString& path) { return SpeedButton5->isEnabled() && OpenDialog3->Offers(path); },
                  run(&TForm1::InsertAudioFrom));
#endif
}

TForm1::~TForm1() { Form1 = nullptr; }

// Closing with captions changed since the load or the last patch asks first; a
// patch that fails or is declined leaves them unwritten, and the window stays.
void TForm1::closeEvent(QCloseEvent* event) {
    const auto changed = [this] { return std::any_of(Edits.begin(), Edits.end(), [](auto* edit) { return edit->Changed(); }); };
    const Answer answer = loadedMenu_ && SpeedButton2->isEnabled() && changed()
                              ? AskYesNoCancel(this, tr("The captions of %1 have changed. Patch the file?").arg(loadedMenu_->path))
                              : Answer::No;
    if (answer == Answer::Yes) RunHandler([this] { SpeedButton2Click(); });
    event->setAccepted(answer == Answer::No || (answer == Answer::Yes && !changed()));
}

void TForm1::ConnectClick(QToolButton* button, void (TForm1::*handler)()) {
    connect(button, &QToolButton::clicked, this, [this, handler] { RunHandler(handler); });
}

// Qt's event loop cannot carry an exception: whatever a handler does not
// handle itself ends it here, in the error box, and the window goes on.
void TForm1::RunHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorBox(this, QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(this, tr("Unknown error"));
    }
}

void TForm1::AppendLog(const QString& text) { AppendToLog(Prog, text); }

void TForm1::rEnglishClick() {
    if (languageRestoring_) return;
    menutext::Language language;
    if (rEnglish->isChecked())
        language = menutext::Language::English;
    else if (rGerman->isChecked())
        language = menutext::Language::German;
    else
        return;
    if (!LanguageSwitchAgreed(language)) return;
    SpeedButton1->setEnabled(true);
    SpeedButton1->setToolTip(tr("Choose the topmenu_plugin.rco to edit (Ctrl+O)."));
    // The edits keep their texts, also one longer than its new limit.
    const auto limits = menutext::SelectProfile(ActiveProfile, language);
    for (int n = 0; n < menutext::SlotCount; ++n) Edits[n]->SetLimit(limits[n]);
    // Texts loaded under one edition never go to the other edition's places:
    // the patch waits for the file to be loaded again.
    if (loadedMenu_ && loadedMenu_->profile != ActiveProfile) {
        loadedMenu_.reset();
        SpeedButton2->setEnabled(false);
    }
}

bool TForm1::LanguageSwitchAgreed(menutext::Language language) {
    if (!loadedMenu_ || !SpeedButton2->isEnabled() || loadedMenu_->profile->language == language) return true;
    QStringList changed;
    for (const TMenuEdit* edit : Edits)
        if (edit->Changed()) changed << edit->accessibleName();
    if (changed.isEmpty()) return true;
    const QString other = EditionName(menutext::ProfileFor(language));
    if (AskYesNo(this, tr("The captions of %1 have changed: %2. Under the %3 edition they cannot be patched, and a "
                          "new load of the file replaces them.\n\nSwitch to %3 all the same?")
                           .arg(loadedMenu_->path, changed.join(QStringLiteral(", ")), other)))
        return true;
    // The edits stay, under the edition they were loaded as.
    QRadioButton* chosen = language == menutext::Language::German ? rGerman : rEnglish;
    QRadioButton* kept = chosen == rGerman ? rEnglish : rGerman;
    const bool focused = focusWidget() == chosen;  // the window's, inactive under the box
    languageRestoring_ = true;
    kept->setChecked(true);
    languageRestoring_ = false;
    if (focused) kept->setFocus(Qt::OtherFocusReason);
    return false;
}

// At its first opening a .rco dialog opens where the file of the other box
// is: the two files usually lie side by side.
void TForm1::SpeedButton1Click() {
    OpenDialog1->SetFirstFolder(FolderOf(ChosenPath(eOpening)));
    if (OpenDialog1->Execute()) LoadMenu(OpenDialog1->FileName());
}

void TForm1::LoadMenu(const QString& path) {
    OpenDialog1->SetFileName(path);  // offered next, also when it came by a drop
    ETM->setText(path);
    // Only a file loaded whole can be patched: until then no texts of an
    // earlier file, nor the part of this one read so far, can be written.
    loadedMenu_.reset();
    SpeedButton2->setEnabled(false);
    const menutext::MenuLoad load =
        menutext::LoadMenuFile(ToPath(path), *ActiveProfile, [this](int slot, const std::string& text) {
            Edits[slot - 1]->ShowLoaded(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        });
    const menutext::MenuFit& fit = load.fit;
    loadedMenu_ = LoadedMenu{path, ActiveProfile, fit.slotsNotFitting, load.strings};
    SpeedButton2->setEnabled(true);
    Edits[0]->setFocus();  // ready to edit
    if (fit.Fits()) return;
    const menutext::LanguageProfile& other = menutext::OtherProfile(*ActiveProfile);
    const QString text = NotOfTheEdition(path, *ActiveProfile, fit.slotsNotFitting) + QStringLiteral("\n\n") +
                         OtherEditionText(other, fit.otherEditionFits);
    if (!fit.otherEditionFits) return ShowWarning(this, text);
    if (!AskYesNo(this, text, true)) return;
    // Checking the button selects its edition, as a click does.
    (other.language == menutext::Language::German ? rGerman : rEnglish)->setChecked(true);
    LoadMenu(path);
}

void TForm1::SpeedButton2Click() {
    if (!loadedMenu_) return;  // the button is disabled then
    const LoadedMenu loaded = *loadedMenu_;
    if (!loaded.slotsNotFitting.empty() &&
        !AskYesNo(this, NotOfTheEdition(loaded.path, *loaded.profile, loaded.slotsNotFitting) +
                  QStringLiteral(" A patch writes all twenty texts at the %1 edition's places, over what is there.\n\n"
                                 "Patch it all the same?")
                      .arg(EditionName(*loaded.profile))))
        return;
    std::array<std::string, menutext::SlotCount> texts;
    std::array<int, menutext::SlotCount> limits;
    for (int n = 0; n < menutext::SlotCount; ++n) {
        texts[n] = MenuBytes(Edits[n]);
        limits[n] = Edits[n]->Limit();
    }
    try {
        loadedMenu_->strings = menutext::PatchMenuFile(ToPath(loaded.path), *loaded.profile, texts, limits,
                                                       loaded.strings, BackupsFolder());
        for (TMenuEdit* edit : Edits) edit->MarkWritten();
    } catch (const std::exception& error) {
        // Only a new load shows what a file no longer as loaded holds.
        if (!LeftTheFileOtherThanLoaded(error)) throw;
        loadedMenu_.reset();
        SpeedButton2->setEnabled(false);
        return ShowFileOtherThanLoaded(this, error);
    }
    ShowMessage(this, loaded.path + QStringLiteral(" patched!"));
}

void TForm1::SpeedButton3Click() {
    OpenDialog2->SetFirstFolder(FolderOf(ChosenPath(ETM)));
    if (OpenDialog2->Execute()) ChooseOpeningFile(OpenDialog2->FileName());
}

void TForm1::ChooseOpeningFile(const QString& path) {
    OpenDialog2->SetFileName(path);
    eOpening->setText(path);
    EnableExtraction();
    SpeedButton5->setEnabled(true);
#if QUIRNEL_SOUND
    gbSound->ShowSoundOf(ToPath(path));
#endif
}

TSoundActions TForm1::SoundActions() {
    return TSoundActions(this, gbSound, [this](const QString& line) { AppendLog(line); }, BackupsFolder());
}

// "Extract the Audio" waits for a file long enough to hold the sound; while
// disabled, its tooltip says why.
void TForm1::EnableExtraction() {
    const QString why = WhyNoExtraction(eOpening->text());
    SpeedButton4->setEnabled(why.isEmpty());
    SpeedButton4->setToolTip(why);
}

void TForm1::SpeedButton4Click() {
    SoundActions().Extract(eOpening->text());
    EnableExtraction();  // the file may have become too short since it was chosen
}

void TForm1::SpeedButton5Click() {
    // Until a file is chosen in it, the dialog opens where the opening file is.
    OpenDialog3->SetFolder(QFileInfo(eOpening->text()).absolutePath());
    if (OpenDialog3->Execute()) InsertAudioFrom(OpenDialog3->FileName());
}

void TForm1::InsertAudioFrom(const QString& soundPath) {
    OpenDialog3->SetFileName(soundPath);
    // An insertion, whole or not, may leave the file long enough to extract from.
    const auto afterwards = qScopeGuard([this] { EnableExtraction(); });
    SoundActions().Insert(eOpening->text(), soundPath);
}

// The file the backup went back over shows what it holds now.
void TForm1::RestoreFromBackupClick() {
    const QString menu = ChosenPath(ETM), opening = ChosenPath(eOpening);
    TChosenFiles chosen{menu, opening, std::nullopt};
    if (loadedMenu_ && loadedMenu_->path == menu) chosen.menuEdition = loadedMenu_->profile->language;
    const std::optional<TRestoredFile> restored = RestoreChosenBackup(this, chosen, BackupsFolder());
    if (restored && restored->path != menu) {
        for (const QString& line : restored->report) AppendLog(line);
        EnableExtraction();
#if QUIRNEL_SOUND
        if (restored->path == opening) gbSound->ShowSoundOf(ToPath(opening));
#endif
    } else if (restored) {
        ShowMessage(this, restored->report.join(u'\n'));
        if (ActiveProfile) LoadMenu(menu);
    }
}

void TForm1::ShowBackupsFolderClick() { ShowBackupsFolder(BackupsFolder()); }
