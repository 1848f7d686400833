// The window and quirnel-cli keep their backups in one folder, so that each
// restores what the other kept: the window asks Qt for it, the command line
// finds it without Qt.
#include <QtTest>

#include <filesystem>

#include "app/Application.h"
#include "app/BackupsFolder.h"
#include "cli/BackupsFolder.h"

class BackupsFolderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpApplication(false); }
    void bothFrontEndsNameTheSameFolder_data();
    void bothFrontEndsNameTheSameFolder();
};

void BackupsFolderTest::bothFrontEndsNameTheSameFolder_data() {
    QTest::addColumn<QByteArray>("dataHome");
    QTest::addColumn<QByteArray>("home");
#ifdef Q_OS_WIN
    // Both ask the system for the user's local application data folder.
    QTest::newRow("local application data") << QByteArray() << QByteArray();
#else
    const QByteArray temp = QDir::tempPath().toUtf8();
    QTest::newRow("XDG_DATA_HOME") << temp + "/quirnel data \xC3\xA4" << QByteArray(qgetenv("HOME"));
    QTest::newRow("no XDG_DATA_HOME") << QByteArray() << temp + "/home \xC3\xA4";
#endif
}

void BackupsFolderTest::bothFrontEndsNameTheSameFolder() {
    QFETCH(QByteArray, dataHome);
    QFETCH(QByteArray, home);
#ifndef Q_OS_WIN
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME"), savedHome = qgetenv("HOME");
    if (dataHome.isEmpty()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", dataHome);
    qputenv("HOME", home);
#endif
    const std::filesystem::path window = BackupsFolder(), commandLine = cli::BackupsFolder();
#ifndef Q_OS_WIN
    qputenv("HOME", savedHome);
    if (savedDataHome.isEmpty()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", savedDataHome);
#endif
    QVERIFY(!window.empty());
    QCOMPARE(QString::fromStdU16String(commandLine.lexically_normal().u16string()),
             QString::fromStdU16String(window.lexically_normal().u16string()));
    QVERIFY(window.u16string().find(u"Quirnel") != std::u16string::npos);
}

QTEST_MAIN(BackupsFolderTest)
#include "BackupsFolderTest.moc"
