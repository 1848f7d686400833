#include "app/MainWindow.h"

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
#include <QTimer>
#include <QToolButton>

#include "app/ApplicationFontScope.h"
#include "app/BackupRestore.h"
#include "app/BackupsFolder.h"
#include "app/Controls.h"
#include "app/FileDrop.h"
#include "app/LayoutScale.h"
#include "app/MainLayout.h"
#include "app/WindowLook.h"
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


namespace {

// The window's place and size at the face the layout was made for; larger
// where the controls need more room, smaller where the screen has less.
constexpr QPoint WindowPosition(143, 9);
constexpr QSize WindowSize(655, 688);

// The folder of a chosen file; empty when none is chosen.
QString FolderOf(const QString& path) { return path.isEmpty() ? QString() : QFileInfo(path).absolutePath(); }

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    // Qt's line edits lay out their first text in the application's font,
    // before they take the window's: while the controls are made, that is the
    // window's face too, or the system's would be loaded for nothing (0.4 MiB).
    const QFont face = WindowFont();
    const TApplicationFontScope windowFace(face);
    setLook(face);
    createActions();
    CreateControls(this);
    LayOutWindow(*this);
    CreateDialogs(this);
    CreateMenus(this);
    connectLanguageButtons();
    SetReadingOrder();
    ShowFocus(this);
    acceptFileDrops();
    // The controls fit at start, unless the screen is too small: then they scroll.
    new TScreenFit(this, scrollArea, WindowPosition, TLayoutScale(face)(WindowSize));
    menuPathField->setFocus();
}

MainWindow::~MainWindow() = default;

// The icon is decoded once the window has shown: before, it would delay that.
void MainWindow::setLook(const QFont& face) {
    setWindowTitle(QString::fromLatin1(MainWindowCaption));
    QTimer::singleShot(0, this, [this] { setWindowIcon(ProgramIcon()); });
    setFont(face);
}

// A button shows its action's icon text, a menu entry its text. Alt with the
// underlined letter of a button is its action's shortcut, with Shift too (Qt
// matches the letter only without it). A letter without Alt never writes: it
// is text in an edit, and nothing elsewhere. A disabled action's tooltip says
// why.
void MainWindow::createActions() {
    const auto withShift = [](Qt::Key letter) {
        return QList<QKeySequence>{QKeySequence(Qt::ALT | letter), QKeySequence(Qt::ALT | Qt::SHIFT | letter)};
    };
    openMenuFileAction = newAction("openMenuFileAction", tr("&Open topmenu_plugin.rco..."), &MainWindow::openMenuFile);
    openMenuFileAction->setIconText(QStringLiteral("..."));
    openMenuFileAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    openMenuFileAction->setToolTip(tr("Choose the edition of the file first: English or German."));
    openMenuFileAction->setEnabled(false);

    patchAction = newAction("patchAction", tr("&Patch File"), &MainWindow::patchFile);
    patchAction->setIconText(tr("&Patch File"));
    patchAction->setShortcuts(withShift(Qt::Key_P));
    patchAction->setEnabled(false);

    openOpeningFileAction =
        newAction("openOpeningFileAction", tr("Open opening_plugin.&rco..."), &MainWindow::openOpeningFile);
    openOpeningFileAction->setIconText(QStringLiteral("..."));
    openOpeningFileAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    openOpeningFileAction->setToolTip(
        tr("Choose the opening_plugin.rco whose sound to extract or replace (Ctrl+Shift+O)."));

    extractAction = newAction("extractAction", tr("&Extract the Audio"), &MainWindow::extractSound);
    extractAction->setIconText(tr("&Extract the Audio"));
    extractAction->setShortcuts(withShift(Qt::Key_E));
    extractAction->setEnabled(false);

    insertAction = newAction("insertAction", tr("&Insert new Audio..."), &MainWindow::insertSound);
    insertAction->setIconText(tr("&Insert new Audio"));
    insertAction->setShortcuts(withShift(Qt::Key_I));
    insertAction->setEnabled(false);

    saveWavAction = newAction("saveWavAction", tr("Save Sound as &WAV..."), &MainWindow::saveSoundAsWav);
    saveWavAction->setEnabled(false);

    restoreAction = newAction("restoreAction", tr("Restore from &Backup..."), &MainWindow::restoreFromBackup);
    showBackupsFolderAction =
        newAction("showBackupsFolderAction", tr("&Show Backups Folder"), &MainWindow::showBackupsFolder);

    quitAction = new QAction(tr("&Quit"), this);
    quitAction->setObjectName(QStringLiteral("quitAction"));
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitAction->setMenuRole(QAction::QuitRole);
    connect(quitAction, &QAction::triggered, this, &QWidget::close);

    aboutAction = new QAction(tr("&About Quirnel"), this);
    aboutAction->setObjectName(QStringLiteral("aboutAction"));
    aboutAction->setMenuRole(QAction::AboutRole);
    connect(aboutAction, &QAction::triggered, this, [this] { ShowAbout(this); });
}

QAction* MainWindow::newAction(const char* name, const QString& text, void (MainWindow::*handler)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    return action;
}

void MainWindow::connectLanguageButtons() {
    for (const auto& [button, language] :
         {std::pair{englishButton, menutext::Language::English}, {germanButton, menutext::Language::German}})
        connect(button, &QRadioButton::toggled, this, [this, language](bool checked) {
            if (checked) runHandler([this, language] { languageChosen(language); });
        });
}

// A file dropped on a box, or a sound on the Sound panel, is taken as the
// dialog of its action takes a file, while the action is enabled.
void MainWindow::acceptFileDrops() {
    const auto run = [this](void (MainWindow::*handler)(const QString&)) {
        return [this, handler](const QString& path) { runHandler([this, handler, path] { (this->*handler)(path); }); };
    };
    new TFileDrop(menuBox, [this](const QString&) { return openMenuFileAction->isEnabled(); }, run(&MainWindow::loadMenu));
    new TFileDrop(startupSoundBox, [](const QString&) { return true; }, run(&MainWindow::chooseOpeningFile));
#if QUIRNEL_SOUND
    new TFileDrop(soundPanel,
                  [this](const QString& path) { return insertAction->isEnabled() && soundFileDialog->Offers(path); },
                  run(&MainWindow::insertSoundFrom));
#endif
}

// Closing with captions changed since the load or the last patch asks first; a
// patch that fails or is declined leaves them unwritten, and the window stays.
void MainWindow::closeEvent(QCloseEvent* event) {
    const Answer answer = loadedMenu_ && patchAction->isEnabled() && !changedCaptions().isEmpty()
                              ? AskYesNoCancel(this, tr("The captions of %1 have changed. Patch the file?").arg(loadedMenu_->path))
                              : Answer::No;
    if (answer == Answer::Yes) runHandler([this] { patchFile(); });
    event->setAccepted(answer == Answer::No || (answer == Answer::Yes && changedCaptions().isEmpty()));
}

// Not while a converted sound waits for the question whether to write it.
void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
#if QUIRNEL_SOUND
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && soundPanel) soundPanel->ShowSoundAgainIfChanged();
#endif
}

QStringList MainWindow::changedCaptions() const {
    QStringList changed;
    for (const TMenuEdit* edit : captionEdits)
        if (edit->Changed()) changed << edit->accessibleName();
    return changed;
}

// Qt's event loop cannot carry an exception: whatever a handler does not
// handle itself ends it here, in the error box, and the window goes on.
void MainWindow::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorBox(this, QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(this, tr("Unknown error"));
    }
}

void MainWindow::appendLog(const QString& text) { AppendToLog(progressLog, text); }

void MainWindow::languageChosen(menutext::Language language) {
    if (languageRestoring_ || !languageSwitchAgreed(language)) return;
    openMenuFileAction->setEnabled(true);
    openMenuFileAction->setToolTip(tr("Choose the topmenu_plugin.rco to edit (Ctrl+O)."));
    // The edits keep their texts, also one longer than its new limit.
    const auto limits = menutext::SelectProfile(activeProfile, language);
    for (int n = 0; n < menutext::SlotCount; ++n) captionEdits[n]->SetLimit(limits[n]);
    // Texts loaded under one edition never go to the other edition's places:
    // the patch waits for the file to be loaded again.
    if (loadedMenu_ && loadedMenu_->profile != activeProfile) {
        loadedMenu_.reset();
        patchAction->setEnabled(false);
    }
}

bool MainWindow::languageSwitchAgreed(menutext::Language language) {
    if (!loadedMenu_ || !patchAction->isEnabled() || loadedMenu_->profile->language == language) return true;
    const QStringList changed = changedCaptions();
    if (changed.isEmpty()) return true;
    const QString other = EditionName(menutext::ProfileFor(language));
    if (AskYesNo(this, tr("The captions of %1 have changed: %2. Under the %3 edition they cannot be patched, and a "
                          "new load of the file replaces them.\n\nSwitch to %3 all the same?")
                           .arg(loadedMenu_->path, changed.join(QStringLiteral(", ")), other))) {
        editsOfAFile_ = false;  // the user has heard that a new load replaces them
        return true;
    }
    // The edits stay, under the edition they were loaded as.
    QRadioButton* chosen = language == menutext::Language::German ? germanButton : englishButton;
    QRadioButton* kept = chosen == germanButton ? englishButton : germanButton;
    const bool focused = focusWidget() == chosen;  // the window's, inactive under the box
    languageRestoring_ = true;
    kept->setChecked(true);
    languageRestoring_ = false;
    if (focused) kept->setFocus(Qt::OtherFocusReason);
    return false;
}

// At its first opening a .rco dialog opens where the file of the other box
// is: the two files usually lie side by side.
void MainWindow::openMenuFile() {
    menuFileDialog->SetFirstFolder(FolderOf(ChosenPath(openingPathField)));
    if (menuFileDialog->Execute()) loadMenu(menuFileDialog->FileName());
}

// Also after a patch refused because the file changed, when Patch is
// disabled: the edits are all the user has of them.
void MainWindow::loadMenu(const QString& path) {
    const QStringList changed = changedCaptions();
    if (editsOfAFile_ && !changed.isEmpty() &&
        !AskYesNo(this, tr("Load %1 again and drop the changes of %2?").arg(path, changed.join(QStringLiteral(", ")))))
        return;
    readMenu(path);
}

void MainWindow::readMenu(const QString& path) {
    menuFileDialog->SetFileName(path);  // offered next, also when it came by a drop
    menuPathField->setText(path);
    // Only a file loaded whole can be patched: until then no texts of an
    // earlier file, nor the part of this one read so far, can be written.
    loadedMenu_.reset();
    patchAction->setEnabled(false);
    editsOfAFile_ = false;
    const menutext::MenuLoad load =
        menutext::LoadMenuFile(ToPath(path), *activeProfile, [this](int slot, const std::string& text) {
            captionEdits[slot - 1]->ShowLoaded(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        });
    loadedMenu_ = LoadedMenu{path, activeProfile, load.fit.slotsNotFitting, load.strings};
    patchAction->setEnabled(true);
    editsOfAFile_ = true;
    captionEdits[0]->setFocus();  // ready to edit
    if (!load.fit.Fits()) offerOtherEdition(path, load.fit);
}

// A file not of the edition chosen: loaded again as the other edition, where
// it fits that one and the user agrees.
void MainWindow::offerOtherEdition(const QString& path, const menutext::MenuFit& fit) {
    const menutext::LanguageProfile& other = menutext::OtherProfile(*activeProfile);
    const QString text = NotOfTheEdition(path, *activeProfile, fit.slotsNotFitting) + QStringLiteral("\n\n") +
                         OtherEditionText(other, fit.otherEditionFits);
    if (!fit.otherEditionFits) return ShowWarning(this, text);
    if (!AskYesNo(this, text, true)) return;
    // Checking the button selects its edition, as a click does.
    (other.language == menutext::Language::German ? germanButton : englishButton)->setChecked(true);
    readMenu(path);
}

void MainWindow::patchFile() {
    if (!loadedMenu_) return;  // the action is disabled then
    const LoadedMenu loaded = *loadedMenu_;
    if (!patchOfOtherFileAgreed(loaded)) return;
    std::array<std::string, menutext::SlotCount> texts;
    std::array<int, menutext::SlotCount> limits;
    for (int n = 0; n < menutext::SlotCount; ++n) {
        texts[n] = MenuBytes(captionEdits[n]);
        limits[n] = captionEdits[n]->Limit();
    }
    try {
        loadedMenu_->strings = menutext::PatchMenuFile(ToPath(loaded.path), *loaded.profile, texts, limits,
                                                       loaded.strings, BackupsFolder());
        for (TMenuEdit* edit : captionEdits) edit->MarkWritten();
    } catch (const std::exception& error) {
        // Only a new load shows what a file no longer as loaded holds.
        if (!LeftTheFileOtherThanLoaded(error)) throw;
        loadedMenu_.reset();
        patchAction->setEnabled(false);
        return ShowFileOtherThanLoaded(this, error);
    }
    ShowMessage(this, loaded.path + QStringLiteral(" patched!"));
}

// A file whose texts do not all fit the edition it was loaded as is patched
// only once the user agrees.
bool MainWindow::patchOfOtherFileAgreed(const LoadedMenu& loaded) {
    return loaded.slotsNotFitting.empty() ||
           AskYesNo(this, NotOfTheEdition(loaded.path, *loaded.profile, loaded.slotsNotFitting) +
                    QStringLiteral(" A patch writes all twenty texts at the %1 edition's places, over what is there.\n\n"
                                   "Patch it all the same?")
                        .arg(EditionName(*loaded.profile)));
}

void MainWindow::openOpeningFile() {
    openingFileDialog->SetFirstFolder(FolderOf(ChosenPath(menuPathField)));
    if (openingFileDialog->Execute()) chooseOpeningFile(openingFileDialog->FileName());
}

void MainWindow::chooseOpeningFile(const QString& path) {
    openingFileDialog->SetFileName(path);
    openingPathField->setText(path);
    enableExtraction();
    insertAction->setEnabled(true);
    saveWavAction->setEnabled(true);
#if QUIRNEL_SOUND
    soundPanel->ShowSoundOf(ToPath(path));
#endif
}

TSoundActions MainWindow::soundActions() {
    return TSoundActions(this, soundPanel, [this](const QString& line) { appendLog(line); }, BackupsFolder());
}

// "Extract the Audio" waits for a file long enough to hold the sound; while
// disabled, its tooltip says why.
void MainWindow::enableExtraction() {
    const QString why = WhyNoExtraction(openingPathField->text());
    extractAction->setEnabled(why.isEmpty());
    extractAction->setToolTip(why);
}

void MainWindow::extractSound() {
    soundActions().Extract(openingPathField->text());
    enableExtraction();  // the file may have become too short since it was chosen
}

// Until a file is chosen in them, the dialogs open where the opening file is.
void MainWindow::insertSound() {
    soundFileDialog->SetFolder(QFileInfo(openingPathField->text()).absolutePath());
    if (soundFileDialog->Execute()) insertSoundFrom(soundFileDialog->FileName());
}

void MainWindow::saveSoundAsWav() {
    wavFileDialog->SetFolder(QFileInfo(openingPathField->text()).absolutePath());
    if (wavFileDialog->Execute()) soundActions().SaveAsWav(openingPathField->text(), wavFileDialog->FileName());
}

void MainWindow::insertSoundFrom(const QString& soundPath) {
    soundFileDialog->SetFileName(soundPath);
    // An insertion, whole or not, may leave the file long enough to extract from.
    const auto afterwards = qScopeGuard([this] { enableExtraction(); });
    soundActions().Insert(openingPathField->text(), soundPath);
}

// The file the backup went back over shows what it holds now.
void MainWindow::restoreFromBackup() {
    const QString menu = ChosenPath(menuPathField), opening = ChosenPath(openingPathField);
    TChosenFiles chosen{menu, opening, std::nullopt};
    if (loadedMenu_ && loadedMenu_->path == menu) chosen.menuEdition = loadedMenu_->profile->language;
    const std::optional<TRestoredFile> restored = RestoreChosenBackup(this, chosen, BackupsFolder());
    if (restored && restored->path != menu) {
        for (const QString& line : restored->report) appendLog(line);
        enableExtraction();
#if QUIRNEL_SOUND
        if (restored->path == opening) soundPanel->ShowSoundOf(ToPath(opening));
#endif
    } else if (restored) {
        ShowMessage(this, restored->report.join(u'\n'));
        if (activeProfile) readMenu(menu);  // the restore has asked
    }
}

void MainWindow::showBackupsFolder() { ShowBackupsFolder(BackupsFolder()); }
