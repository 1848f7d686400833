// What every window test needs: the program's own start-up, a fresh main window
// for each test function with a folder for its files and the answers to its
// modal windows, and a look at its controls by name.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QtTest>

#include <filesystem>
#include <memory>

#include "app/Application.h"
#include "app/BackupsFolder.h"
#include "app/OpenDialog.h"
#include "app/ProgressLog.h"
#include "app/MainWindow.h"
#include "fileio/File.h"
#include "support/ModalAnswers.h"
#include "support/TestSupport.h"

namespace testsupport {

// Types the text key by key, as a keyboard layout would send it; unlike
// QTest::keyClicks, also characters beyond ASCII.
inline void Type(QWidget* widget, const QString& text) {
    for (QChar character : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

class WindowSession {
protected:
    // Start-up as the program does it, less the offscreen platform's warnings
    // about every window it cannot give size hints, raise or let grab the
    // keyboard (a menu does both).
    static void StartApplication() {
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            static const QStringList unsupported{QStringLiteral("This plugin does not support propagateSizeHints()"),
                                                 QStringLiteral("This plugin does not support raise()"),
                                                 QStringLiteral("This plugin does not support grabbing the keyboard")};
            if (!unsupported.contains(text)) previous(type, context, text);
        });
        SetUpApplication(StyleChosenByUser(0, nullptr));
        TOpenDialog::UseQtDialogForTests(true);
        // The window keeps its backups below the user's data folder: here one
        // of the tests' own, so that none reach the user's, nor another test
        // program's running at the same time.
        static TempDir data;
#ifdef Q_OS_WIN
        QStandardPaths::setTestModeEnabled(true);
        SetBackupsFolderForTests(data.path() / "Quirnel" / "Backups");
#else
        qputenv("XDG_DATA_HOME", ToQString(data.path()).toUtf8());
#endif
    }

    // Where the window keeps its backups.
    static std::filesystem::path WindowBackups() { return BackupsFolder(); }

    void OpenWindow() {
        folder = std::make_unique<TempDir>();
        answers = new Answers;
        mainWindow = new MainWindow;
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    }

    // Fails the test for a modal window that no answer was queued for, an
    // answer left over, or a file left open.
    void CloseWindow() {
        const QStringList unexpected = answers->Unexpected();
        const int pending = answers->Pending();
        delete answers;
        delete mainWindow;
        folder.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable("unexpected modal windows: " + unexpected.join("; ")));
        QCOMPARE(pending, 0);
        QCOMPARE(fileio::OpenFileCount(), 0);
    }

    template <class T = QWidget>
    T* Control(const QString& name) const {
        T* control = mainWindow->findChild<T*>(name);
        if (!control) qFatal("no control %s", qPrintable(name));
        return control;
    }
    QLineEdit* CaptionEdit(int slot) const { return Control<QLineEdit>(QStringLiteral("captionEdit%1").arg(slot)); }
    void Click(const QString& name) { QTest::mouseClick(Control(name), Qt::LeftButton); }
    // Replaces the edit's text as a user does: a click, Ctrl+A, Delete, typing.
    void ReplaceText(QLineEdit* edit, const QString& text) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        Type(edit, text);
    }
    // Chooses the file in the dialog of the menu box's or the sound box's "...".
    void LoadMenuFile(const std::filesystem::path& path) {
        answers->ChooseFile(ToQString(path));
        Click(QStringLiteral("openMenuButton"));
    }
    void ChooseOpeningFile(const std::filesystem::path& path) {
        answers->ChooseFile(ToQString(path));
        Click(QStringLiteral("openOpeningButton"));
    }
    // The lines as logged, without the breaks the log shows in paths.
    QStringList LogLines() const {
        const QString text =
            TProgressLog::AsLogged(Control<QPlainTextEdit>(QStringLiteral("progressLog"))->toPlainText());
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }

    MainWindow* mainWindow = nullptr;
    Answers* answers = nullptr;
    std::unique_ptr<TempDir> folder;
};

}  // namespace testsupport
