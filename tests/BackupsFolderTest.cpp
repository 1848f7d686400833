// The window and quirnel-cli keep their backups in one folder, found by the
// core without Qt: it must be the folder Qt names for the program's local
// data, so that copies kept before are found where they were kept.
#include <QtTest>

#include <filesystem>

#include "app/Application.h"
#include "app/BackupsFolder.h"
#include "backups/BackupsFolder.h"

class BackupsFolderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpApplication(false); }
    void coreNamesQtsFolder_data();
    void coreNamesQtsFolder();
};

void BackupsFolderTest::coreNamesQtsFolder_data() {
    QTest::addColumn<QByteArray>("dataHome");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<bool>("ignored");  // XDG_DATA_HOME is to be taken as unset
#ifdef Q_OS_WIN
    // Both ask the system for the user's local application data folder.
    QTest::newRow("local application data") << QByteArray() << QByteArray() << false;
#else
    const QByteArray temp = QDir::tempPath().toUtf8();
    QTest::newRow("XDG_DATA_HOME") << temp + "/quirnel data \xC3\xA4" << QByteArray(qgetenv("HOME")) << false;
    QTest::newRow("no XDG_DATA_HOME") << QByteArray() << temp + "/home \xC3\xA4" << false;
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask (Qt 6.4 takes
    // it as it is), so that the folder does not move with the working folder:
    // Qt's answer without it.
    QTest::newRow("relative XDG_DATA_HOME") << QByteArray("relative data") << temp + "/home \xC3\xA4" << true;
#endif
}

void BackupsFolderTest::coreNamesQtsFolder() {
    QFETCH(QByteArray, dataHome);
    QFETCH(QByteArray, home);
    QFETCH(bool, ignored);
#ifndef Q_OS_WIN
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME"), savedHome = qgetenv("HOME");
    qputenv("HOME", home);
    if (dataHome.isEmpty() || ignored) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", dataHome);
#endif
    const QString qt = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#ifndef Q_OS_WIN
    if (ignored) qputenv("XDG_DATA_HOME", dataHome);
#endif
    const std::filesystem::path core = backups::BackupsFolder(), window = BackupsFolder();
#ifndef Q_OS_WIN
    qputenv("HOME", savedHome);
    if (savedDataHome.isEmpty()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", savedDataHome);
#endif
    QVERIFY(!qt.isEmpty());
    QVERIFY(QDir::isAbsolutePath(qt));
    QCOMPARE(QString::fromStdU16String(core.lexically_normal().u16string()),
             QDir::toNativeSeparators(QDir::cleanPath(qt + QStringLiteral("/Backups"))));
    QVERIFY(core.is_absolute());
    QCOMPARE(window, core);  // the window's "Show Backups Folder"
}

QTEST_MAIN(BackupsFolderTest)
#include "BackupsFolderTest.moc"
