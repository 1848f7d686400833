/*
 * Builds the main window's parts into TWindowControls' fields: the controls, grouped in boxes
 * inside the scroll area that becomes the central widget, then the file dialogs, the menu bar, the
 * tab order and the focus cues. The buttons are made from the actions, so the actions must exist
 * before CreateControls; SetReadingOrder and ShowFocus use the controls, so they come after it.
 * The Sound panel and the extra sound-file filters exist only when QUIRNEL_SOUND is set.
 */
#include "app/WindowControls.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>

#include "app/ButtonKeys.h"
#include "app/Controls.h"
#include "app/FocusCues.h"
#include "app/MenuEdit.h"
#include "app/OpenDialog.h"
#if QUIRNEL_SOUND
#include "app/SoundFile.h"
#include "app/SoundPanel.h"
#endif

void TWindowControls::CreateControls(QMainWindow* window) {
    controls = new QWidget;
    scrollArea = NewScrollArea("scrollArea", controls);
    window->setCentralWidget(scrollArea);

    languageBox = NewGroupBox(controls, "languageBox", "Select Language: ");
    englishButton = NewLanguageButton(languageBox, "englishButton", "English");
    germanButton = NewLanguageButton(languageBox, "germanButton", "German");
    // Offered, but there is no profile for these two editions.
    portugueseButton = NewLanguageButton(languageBox, "portugueseButton", "Portuguese");
    spanishButton = NewLanguageButton(languageBox, "spanishButton", "Spanish");
    // Both disabled buttons are still made, so the language box keeps its four places and the
    // reading order below can list them.
    portugueseButton->setEnabled(false);
    spanishButton->setEnabled(false);

    menuBox = NewGroupBox(controls, "menuBox", "Edit topmenu_plugin.rco: ");
    menuPathLabel = NewLabel(menuBox, "menuPathLabel", "Path:");
    menuPathField = NewPathField(menuBox, "menuPathField", "<SELECT A FILE FIRST>");
    menuPathLabel->setBuddy(menuPathField);
    openMenuButton = NewActionButton(menuBox, "openMenuButton", openMenuFileAction, "Choose topmenu_plugin.rco");
    miscBox = NewGroupBox(menuBox, "miscBox", "Misc: ");
    mainMenuBox = NewGroupBox(menuBox, "mainMenuBox", "Main Menu: ");
    settingsMenuBox = NewGroupBox(menuBox, "settingsMenuBox", "Settings Menu: ");
    gameMenuBox = NewGroupBox(menuBox, "gameMenuBox", "Game Menu: ");
    // The twenty caption edits are made inside these four boxes, passed in this order.
    captionEdits = NewMenuEdits({miscBox, mainMenuBox, settingsMenuBox, gameMenuBox});
    patchButton = NewActionButton(menuBox, "patchButton", patchAction);

    startupSoundBox = NewGroupBox(controls, "startupSoundBox", "Edit Coldboot Startup Sound: ");
    openingPathLabel = NewLabel(startupSoundBox, "openingPathLabel", "Select opening_plugin.rco:");
    openingPathField = NewPathField(startupSoundBox, "openingPathField", "<SELECT THE FILE FIRST>");
    openingPathLabel->setBuddy(openingPathField);
    openOpeningButton =
        NewActionButton(startupSoundBox, "openOpeningButton", openOpeningFileAction, "Choose opening_plugin.rco");
    progressBox = NewGroupBox(startupSoundBox, "progressBox", "Progress: ");
    progressLog = NewLog(progressBox, "progressLog", QObject::tr("Progress"));
    extractButton = NewActionButton(startupSoundBox, "extractButton", extractAction);
    insertButton = NewActionButton(startupSoundBox, "insertButton", insertAction);
#if QUIRNEL_SOUND
    // In a build without QUIRNEL_SOUND, soundPanel keeps the nullptr it starts with.
    soundPanel = new TSoundPanel(controls);
#endif
}

void TWindowControls::CreateDialogs(QWidget* window) {
    // "*" rather than "*.*", which outside Windows would hide names without a dot.
    const QString allFiles = QObject::tr("All (*)");
    // The file's own name first; a renamed copy ("topmenu_plugin (backup).rco")
    // one filter away.
    const QString rcoFiles = QObject::tr("RCO files (*.rco)");
    menuFileDialog = new TOpenDialog(QStringLiteral("menuFileDialog"),
                                     {QStringLiteral("topmenu_plugin.rco (topmenu_plugin.rco)"), rcoFiles, allFiles},
                                     QStringLiteral("topmenu_plugin.rco"), window);
    openingFileDialog = new TOpenDialog(QStringLiteral("openingFileDialog"),
                                        {QStringLiteral("opening_plugin.rco (opening_plugin.rco)"), rcoFiles, allFiles},
                                        QStringLiteral("opening_plugin.rco"), window);
#if QUIRNEL_SOUND
    // Only the sound build offers the formats of SoundFile.h's filters, led by the filter of VAG
    // and sound files together; the other build lists VAG alone before All.
    soundFileDialog = new TOpenDialog(QStringLiteral("soundFileDialog"),
                                      {QString::fromLatin1(VagAndSoundFilesFilter), QObject::tr("VAG (*.vag)"),
                                       QString::fromLatin1(SoundFilesFilter), allFiles},
                                      QString(), window);
#else
    soundFileDialog =
        new TOpenDialog(QStringLiteral("soundFileDialog"), {QObject::tr("VAG (*.vag)"), allFiles}, QString(), window);
#endif
    // Suggests ColdBoot.wav as the name.
    wavFileDialog = new TOpenDialog(QStringLiteral("wavFileDialog"), {QObject::tr("WAV (*.wav)"), allFiles},
                                    QStringLiteral("ColdBoot.wav"), window);
}

void TWindowControls::CreateMenus(QMainWindow* window) {
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    // The File menu in three groups split by separators (the menu file, the opening file and its
    // sound, the backups), then Quit; each entry is the same action as its button, so they share
    // enabled state and tooltip.
    fileMenu = bar->addMenu(QObject::tr("&File"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    fileMenu->setToolTipsVisible(true);
    fileMenu->addActions({openMenuFileAction, patchAction});
    fileMenu->addSeparator();
    fileMenu->addActions({openOpeningFileAction, extractAction, insertAction, saveWavAction});
    fileMenu->addSeparator();
    fileMenu->addActions({restoreAction, showBackupsFolderAction});
    fileMenu->addSeparator();
    fileMenu->addAction(quitAction);

    helpMenu = bar->addMenu(QObject::tr("&Help"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    helpMenu->addAction(aboutAction);
}

void TWindowControls::SetReadingOrder() {
    // Tab order as listed: the four language buttons, the menu path and its button, the caption
    // edits in array order, then the sound box's controls. The call below is qualified with :: so
    // it reaches the free function and not this member of the same name.
    QList<QWidget*> order{englishButton, germanButton, portugueseButton, spanishButton, menuPathField, openMenuButton};
    for (TMenuEdit* edit : captionEdits) order << edit;
    ::SetReadingOrder(order << patchButton << openingPathField << openOpeningButton << progressLog << extractButton
                            << insertButton,
                      controls);
}

void TWindowControls::ShowFocus(QWidget* window) {
    auto* focusCues = new TFocusCues(window);
    // Cues go only to the edits and the log: the path fields, every caption edit and the progress
    // log.
    for (QLineEdit* edit : {menuPathField, openingPathField}) focusCues->Watch(edit);
    for (TMenuEdit* edit : captionEdits) focusCues->Watch(edit);
    focusCues->Watch(progressLog);
}
