#pragma once

// The window's file actions under a fault, their test: its class, the actions,
// and how the core's own action ended under the same fault.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

#include "app/MessageBoxes.h"
#include "app/MainWindow.h"
#include "app/MenuEdit.h"
#if QUIRNEL_SOUND
#include "app/SoundPanel.h"
#include "app/Waveform.h"
#endif
#include "menutext/MenuFile.h"
#include "startsound/StartupSound.h"
#include "support/WindowSession.h"
#include "support/ModalAnswers.h"
#include "support/TestSupport.h"

using namespace testsupport;

enum class Action { Load, Patch, Extract, Insert };

inline const menutext::LanguageProfile& English() { return menutext::ProfileFor(menutext::Language::English); }

// How the core's own action ended under a fault: what the window must show.
struct CoreOutcome {
    QString error;            // the text of the error that escaped; empty when none did
    bool partlyPatched = false;  // a patch that failed once it had begun to write
    bool readFailed = false;  // the extraction's own outcome for a failed read
    QString reason;           // and why, as the box shows it under its first line
    QStringList lines;        // log lines written
    int delivered = 0;        // slots loaded
    Folder disk;
};

Q_DECLARE_METATYPE(Action)

class WindowFaultTest : public QObject, private WindowSession {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyFaultEndsCleanlyAndTheWindowGoesOn_data();
    void everyFaultEndsCleanlyAndTheWindowGoesOn();

private:
    QList<bool> Enabled() const;

    std::filesystem::path MenuPath() const { return *folder / "topmenu_plugin.rco"; }
    std::filesystem::path OpeningPath() const { return *folder / "opening_plugin.rco"; }
    std::filesystem::path SoundPath() const { return *folder / "new.vag"; }
    // Every run starts without backups, nor the folders above them that the
    // window makes, so that each run makes the same ones.
    static void ClearBackups() { RemoveTree(WindowBackups().parent_path()); }
    void BeforeWindowRun(Action action);

    void WriteFixtures(Action action);
    void Prepare(Action action);
    void PutCaption(int slot, const QString& text);
    void Start(Action action, bool boxFollows);
    CoreOutcome RunCore(Action action, std::size_t failAt, fileio::Fault fault);
    void CheckCleanRun(Action action);

    MenuFixture menu = FullMenuFile(English());
    Bytes opening = OpeningFile(21);
    Bytes sound = VagSound(startsound::SoundLength - 1000, 24);
};
