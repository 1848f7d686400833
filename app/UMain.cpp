#include "app/UMain.h"

#include <exception>
#include <filesystem>
#include <string>

#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>

#include "app/BackupRestore.h"
#include "app/BackupsFolder.h"
#include "app/Controls.h"
#include "app/FocusCues.h"
#include "app/FormLook.h"
#include "app/MainMenu.h"
#include "app/MenuEdit.h"
#include "app/MenuWording.h"
#include "app/MessageBoxes.h"
#include "app/OpenDialog.h"
#include "app/PatchFailure.h"
#include "app/Paths.h"
#if QUIRNEL_SOUND
#include "app/SoundFile.h"
#include "app/SoundPanel.h"
#include "app/WaitCursor.h"
#endif
#include "fileio/File.h"
#include "startsound/StartupSound.h"

TForm1* Form1 = nullptr;

namespace {

// The controls reach this far; the window's outer size at start is larger
// where the platform's frame allows it.
constexpr QSize ControlsSize(641, 657);
constexpr QPoint WindowPosition(143, 9);
constexpr QSize WindowSize(655, 688);

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    Form1 = this;
    SetLook();
    CreateScrollArea();
    CreateLanguageBox();
    CreateMenuBox();
    CreateSoundBox();
    CreateDialogs();
    CreateMenus();
    ConnectHandlers();
    CreateShortcuts();
    ShowFocus();
    move(WindowPosition);
    resize(WindowSize);
    ETM->setFocus();
}

void TForm1::SetLook() {
    setWindowTitle(QString::fromLatin1(MainWindowCaption));
    setWindowIcon(ProgramIcon());
    setFont(FormFont());
}

// The controls keep their places; in a window smaller than they are, they
// scroll together.
void TForm1::CreateScrollArea() {
    client = new QWidget;
    client->setFixedSize(ControlsSize);
    scrollArea = new QScrollArea;
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setWidget(client);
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
    SpeedButton1 = NewFlatButton(gbTopmenu, "SpeedButton1", "...", {280, 16, 23, 17});
    SpeedButton1->setEnabled(false);
    GroupBox2 = NewGroupBox(gbTopmenu, "GroupBox2", "Misc: ", {8, 40, 297, 84});
    GroupBox3 = NewGroupBox(gbTopmenu, "GroupBox3", "Main Menu: ", {8, 126, 297, 129});
    GroupBox4 = NewGroupBox(gbTopmenu, "GroupBox4", "Settings Menu: ", {8, 256, 297, 238});
    GroupBox5 = NewGroupBox(gbTopmenu, "GroupBox5", "Game Menu: ", {8, 496, 297, 62});
    CreateMenuEdits();
    SpeedButton2 = NewFlatButton(gbTopmenu, "SpeedButton2", "&Patch File", {8, 560, 297, 33});
    SpeedButton2->setEnabled(false);
}

// Edit1 to Edit20, each in the group box of its slot.
void TForm1::CreateMenuEdits() {
    for (const menutext::MenuSlot& slot : menutext::MenuSlots()) {
        QGroupBox* group = nullptr;
        for (QGroupBox* box : {GroupBox2, GroupBox3, GroupBox4, GroupBox5})
            if (box->title() == QLatin1String(slot.group)) group = box;
        Edits[slot.number - 1] = NewMenuEdit(group, slot);
    }
}

void TForm1::CreateSoundBox() {
    GroupBox6 = NewGroupBox(client, "GroupBox6", "Edit Coldboot Startup Sound: ", {328, 8, 313, 305});
    Label1 = NewLabel(GroupBox6, "Label1", "Select opening_plugin.rco:", {8, 24, 126, 13});
    eOpening = NewPathField(GroupBox6, "eOpening", "<SELECT THE FILE FIRST>", {8, 40, 273, 17});
    Label1->setBuddy(eOpening);
    SpeedButton3 = NewFlatButton(GroupBox6, "SpeedButton3", "...", {280, 40, 23, 17});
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
    OpenDialog1 = new TOpenDialog(QStringLiteral("OpenDialog1"),
                                  {QStringLiteral("topmenu_plugin.rco (topmenu_plugin.rco)")},
                                  QStringLiteral("topmenu_plugin.rco"), this);
    OpenDialog2 = new TOpenDialog(QStringLiteral("OpenDialog2"),
                                  {QStringLiteral("opening_plugin.rco (opening_plugin.rco)"), allFiles},
                                  QStringLiteral("opening_plugin.rco"), this);
#if QUIRNEL_SOUND
    OpenDialog3 = new TOpenDialog(QStringLiteral("OpenDialog3"),
                                  {tr("VAG (*.vag)"), QString::fromLatin1(SoundFilesFilter), allFiles}, QString(), this);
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
    for (QRadioButton* button : {rEnglish, rGerman}) {
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) RunHandler(&TForm1::rEnglishClick);
        });
        button->installEventFilter(this);
    }
    ConnectClick(SpeedButton1, &TForm1::SpeedButton1Click);
    ConnectClick(SpeedButton2, &TForm1::SpeedButton2Click);
    ConnectClick(SpeedButton3, &TForm1::SpeedButton3Click);
    ConnectClick(SpeedButton4, &TForm1::SpeedButton4Click);
    ConnectClick(SpeedButton5, &TForm1::SpeedButton5Click);
}

// Alt with the underlined letter is the buttons' own shortcut; Qt matches it
// only without Shift, and the letter counts in either case.
void TForm1::CreateShortcuts() {
    for (Qt::Key letter : {Qt::Key_P, Qt::Key_E, Qt::Key_I}) {
        QToolButton* button = ButtonForLetter(letter);
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | letter), button);
        connect(shortcut, &QShortcut::activated, button, [button] { button->animateClick(); });
    }
}

void TForm1::ShowFocus() {
    auto* focusCues = new TFocusCues(this);
    for (QLineEdit* edit : {ETM, eOpening}) focusCues->Watch(edit);
    for (TMenuEdit* edit : Edits) focusCues->Watch(edit);
    focusCues->Watch(Prog);
}

TForm1::~TForm1() { Form1 = nullptr; }

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (placed_) return;
    placed_ = true;
    // The outer size counts the frame, where the platform tells it by now; the
    // controls must still fit, so that no scroll bar shows at start.
    // The menu bar takes its height from the layout.
    layout()->activate();
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize aroundControls = size() - scrollArea->size();
    resize((WindowSize - frame).expandedTo(ControlsSize + aroundControls));
}

// While a language button has the focus, the underlined letters work without Alt.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == rEnglish || watched == rGerman)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QToolButton* button = ButtonForLetter(key->key());
        if ((key->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier && button && button->isEnabled()) {
            button->animateClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QToolButton* TForm1::ButtonForLetter(int key) const {
    switch (key) {
        case Qt::Key_P: return SpeedButton2;
        case Qt::Key_E: return SpeedButton4;
        case Qt::Key_I: return SpeedButton5;
        default: return nullptr;
    }
}

void TForm1::ConnectClick(QToolButton* button, void (TForm1::*handler)()) {
    connect(button, &QToolButton::clicked, this, [this, handler] { RunHandler(handler); });
}

// Qt's event loop cannot carry an exception: whatever a handler does not
// handle itself ends it here, in the error box, and the window goes on.
void TForm1::RunHandler(void (TForm1::*handler)()) {
    try {
        (this->*handler)();
    } catch (const std::exception& error) {
        ShowErrorBox(this, QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(this, tr("Unknown error"));
    }
}

void TForm1::AppendLog(const QString& text) { AppendToLog(Prog, text); }

void TForm1::rEnglishClick() {
    SpeedButton1->setEnabled(true);
    menutext::Language language;
    if (rEnglish->isChecked())
        language = menutext::Language::English;
    else if (rGerman->isChecked())
        language = menutext::Language::German;
    else
        return;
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

void TForm1::SpeedButton1Click() {
    if (OpenDialog1->Execute()) LoadMenu(OpenDialog1->FileName());
}

void TForm1::LoadMenu(const QString& path) {
    ETM->setText(path);
    // Only a file loaded whole can be patched: until then no texts of an
    // earlier file, nor the part of this one read so far, can be written.
    loadedMenu_.reset();
    SpeedButton2->setEnabled(false);
    const menutext::MenuLoad load =
        menutext::LoadMenuFile(ToPath(path), *ActiveProfile, [this](int slot, const std::string& text) {
            Edits[slot - 1]->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        });
    const menutext::MenuFit& fit = load.fit;
    loadedMenu_ = LoadedMenu{path, ActiveProfile, fit.slotsNotFitting, load.strings};
    SpeedButton2->setEnabled(true);
    // Ready to edit; on the language button a letter typed next would patch or extract.
    Edits[0]->setFocus();
    if (fit.Fits()) return;
    const QString other = EditionName(menutext::OtherProfile(*ActiveProfile));
    ShowWarning(this, NotOfTheEdition(path, *ActiveProfile, fit.slotsNotFitting) + QStringLiteral("\n\n") +
                (fit.otherEditionFits ? QStringLiteral("It is one of the %1 edition: choose \"%1\" and load it again.")
                                      : QStringLiteral("It is not one of the %1 edition either."))
                    .arg(other));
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
    if (!OpenDialog2->Execute()) return;
    eOpening->setText(OpenDialog2->FileName());
    SpeedButton4->setEnabled(true);
    SpeedButton5->setEnabled(true);
#if QUIRNEL_SOUND
    gbSound->ShowSoundOf(ToPath(eOpening->text()));
#endif
}

void TForm1::SpeedButton4Click() {
    const std::filesystem::path opening = ToPath(eOpening->text());
    if (!fileio::FileExists(opening)) {
        AppendLog(QStringLiteral("Nothing was extracted: there is no file ") + eOpening->text());
        return;
    }
    const auto log = [this](const std::string& line) { AppendLog(QString::fromUtf8(line)); };
    if (startsound::ExtractStartupSound(opening, log, BackupsFolder()) == startsound::ExtractOutcome::ReadFailed)
        ShowMessage(this, QStringLiteral("ReadError (File in use?)"));
}

void TForm1::SpeedButton5Click() {
    if (!OpenDialog3->Execute()) return;
    const QString openingText = eOpening->text();
    const std::filesystem::path opening = ToPath(openingText), chosen = ToPath(OpenDialog3->FileName());
#if QUIRNEL_SOUND
    // The panel shows what the file holds afterwards, also when the insertion
    // failed part way.
    struct ShowSoundAfter {
        TSoundPanel* panel;
        const std::filesystem::path& opening;
        ~ShowSoundAfter() { panel->ShowSoundOf(opening); }
    } showSoundAfter{gbSound, opening};
#endif
    const auto log = [this](const std::string& line) { AppendLog(QString::fromUtf8(line)); };
    // Asked before either file changes.
    const auto confirm = [this, &openingText](const startsound::OpeningCheck& check) {
        return AskYesNo(this, openingText + QStringLiteral(" is not an opening_plugin.rco as expected: ") +
                        QString::fromUtf8(startsound::Describe(check)) +
                        QStringLiteral(".\n\nWrite the new sound over both copies all the same?"));
    };
#if QUIRNEL_SOUND
    if (IsSoundFileToConvert(chosen)) {
        const TWaitCursor waitCursor;
        InsertSoundFile(opening, chosen, log, confirm, BackupsFolder());
        return;
    }
#endif
    startsound::InsertStartupSound(opening, chosen, log, confirm, BackupsFolder());
}

// The file the backup went back over shows what it holds now.
void TForm1::RestoreFromBackupClick() {
    const QString menu = ChosenPath(ETM), opening = ChosenPath(eOpening);
    const std::optional<TRestoredFile> restored = RestoreChosenBackup(this, {menu, opening}, BackupsFolder());
    if (restored && restored->path == opening) {
        for (const QString& line : restored->report) AppendLog(line);
#if QUIRNEL_SOUND
        gbSound->ShowSoundOf(ToPath(opening));
#endif
    } else if (restored) {
        ShowMessage(this, restored->report.join(u'\n'));
        if (ActiveProfile) LoadMenu(menu);
    }
}

void TForm1::ShowBackupsFolderClick() { ShowBackupsFolder(BackupsFolder()); }
