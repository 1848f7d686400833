// The program as the desktop meets it: started as main() starts it, it shows
// its own icon, and a run leaves no settings behind, although Qt's file
// dialog stores its folders when it closes.
#include <QDirIterator>
#include <QFileInfo>
#include <QFontInfo>
#include <QIcon>
#include <QMenu>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include "app/Application.h"
#include "app/OpenDialog.h"
#include "app/MainWindow.h"
#include "support/ModalAnswers.h"
#include "support/TestSupport.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace testsupport;

class StartUpTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
#ifdef Q_OS_LINUX
    // First: what the other tests do loads more (a file dialog, its icons).
    void loadsNoMoreThanTheWindowNeeds();
#endif
    void showsTheProgramIcon();
    void keepsTheSystemsFonts();
    void keepsNothingBetweenRuns();

private:
    TempDir home;
    TempDir temp;
    TempDir files;
};

#ifdef Q_OS_WIN
// Whether the registry has the key, below HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE.
static bool RegistryHas(HKEY root, const wchar_t* key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}
#endif

// Files anywhere below folder.
static QStringList FilesBelow(const std::filesystem::path& folder) {
    QStringList found;
    QDirIterator it(ToQString(folder), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
}

void StartUpTest::initTestCase() {
    // Where Qt would keep a user's settings on this platform: a fresh folder.
    qputenv("HOME", ToQString(home.path()).toUtf8());
    qputenv("XDG_CONFIG_HOME", ToQString(home / "config").toUtf8());
    qputenv("TMPDIR", ToQString(temp.path()).toUtf8());
    qputenv("TMP", ToQString(temp.path()).toUtf8());
    qputenv("TEMP", ToQString(temp.path()).toUtf8());
    SetUpApplication();
    TOpenDialog::UseQtDialogForTests(true);
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Quirnel"));
}

void StartUpTest::showsTheProgramIcon() {
    MainWindow mainWindow;
    // Once the event loop runs: the window shows before the icon is decoded.
    QTRY_VERIFY(mainWindow.windowIcon().availableSizes().size() >= 5);
    const QList<QSize> sizes = mainWindow.windowIcon().availableSizes();
    // The sizes of title bars, task bars and window switchers, up to twice the
    // usual scale; larger ones come from the installed icon theme.
    // Each size holds the drawing's pixels, its transparency included.
    for (int size : {16, 24, 32, 48, 64}) {
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
        const QImage drawn = QImage(QStringLiteral(":/drawn/quirnel-%1.png").arg(size)).convertToFormat(premultiplied);
        QVERIFY(!drawn.isNull());
        QCOMPARE(mainWindow.windowIcon().pixmap(size).toImage().convertToFormat(premultiplied), drawn);
    }
}

// The window's face stands in for the application's while the window is
// made; boxes, dialogs and menus keep the system's fonts, a font the platform
// gives one kind of widget (as Windows does for menus) included.
void StartUpTest::keepsTheSystemsFonts() {
    const QFont systemFace = QApplication::font();
    QFont menuFace = systemFace;
    menuFace.setPixelSize(17);
    QApplication::setFont(menuFace, "QMenu");
    MainWindow mainWindow;
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    QCOMPARE(QApplication::font(), systemFace);
    QCOMPARE(QApplication::font("QMenu"), menuFace);
    const QList<QMenu*> menus = mainWindow.findChildren<QMenu*>();
    QVERIFY(!menus.isEmpty());
    for (QMenu* menu : menus) QTRY_COMPARE(menu->font(), menuFace);
}

void StartUpTest::keepsNothingBetweenRuns() {
    WriteAll(files / "opening_plugin.rco", Pattern(10, 1));
    {
        MainWindow mainWindow;
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
        Answers answers;
        answers.ChooseFile(ToQString(files / "opening_plugin.rco"));
        answers.Cancel();
        QTest::mouseClick(mainWindow.findChild<QToolButton*>(QStringLiteral("openOpeningButton")), Qt::LeftButton);
        QTest::mouseClick(mainWindow.findChild<QToolButton*>(QStringLiteral("insertButton")), Qt::LeftButton);
        QCOMPARE(answers.Take().size(), 2);
        QCOMPARE(answers.Pending(), 0);
    }
    // The dialogs have closed and been destroyed with the window.
    QCOMPARE(FilesBelow(home.path()), QStringList());
    // Nor is there a folder of the program's in the temporary folder, which a
    // crash would leave behind.
    QCOMPARE(QDir(ToQString(temp.path())).entryList({QStringLiteral("Quirnel*")}, QDir::AllEntries | QDir::Hidden),
             QStringList());
#ifdef Q_OS_WIN
    // On Windows Qt's settings are registry keys.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        for (const wchar_t* key : {L"Software\\QtProject", L"Software\\Quirnel"})
            QVERIFY2(!RegistryHas(root, key), qPrintable(QString::fromWCharArray(key)));
#endif
}

#ifdef Q_OS_LINUX
// The lines of /proc/self/maps.
static QString Mappings() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return QStringLiteral("cannot read /proc/self/maps");
    return QString::fromLocal8Bit(maps.readAll());
}

// Qt Multimedia and the libraries it brings, and FFmpeg's and libebur128 in
// the decoder library, are loaded on the first sound, not for a window that
// has shown none. Nor is any face but the window's own read.
void StartUpTest::loadsNoMoreThanTheWindowNeeds() {
    const auto loaded = [] {
        const QString all = Mappings();
        QStringList found;
        // Nor does the window's icon, or the menu bar's, load the image format
        // plugins: the one is raw pixels, the other drawn.
        for (const QString& name : {QStringLiteral("libQt6Multimedia"), QStringLiteral("libquirnel_sound"),
                                    QStringLiteral("libquirnel_decoder"), QStringLiteral("libavformat"),
                                    QStringLiteral("libavcodec"), QStringLiteral("libswresample"),
                                    QStringLiteral("libebur128"), QStringLiteral("libpulse"),
                                    QStringLiteral("imageformats/")})
            if (all.contains(name)) found << name;
        return found.join(u' ');
    };
    const auto fontFiles = [] {
        QStringList found;
        for (const QString& line : Mappings().split(u'\n'))
            if (line.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive) ||
                line.endsWith(QStringLiteral(".otf"), Qt::CaseInsensitive))
                found << QFileInfo(line.section(u' ', -1)).fileName();
        found.removeDuplicates();
        return found;
    };
    QCOMPARE(loaded(), QString());
    const QFont systemFace = QApplication::font();
    MainWindow mainWindow;
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    QTest::qWait(50);
    QCOMPARE(loaded(), QString());
    // One file, the window's face ("Liberation Sans" in LiberationSans-Regular.ttf).
    const QStringList faces = fontFiles();
    QCOMPARE(faces.size(), 1);
    QVERIFY2(faces.front().startsWith(QFontInfo(mainWindow.font()).family().remove(u' ')), qPrintable(faces.front()));
    // Boxes and dialogs keep the system's face.
    QCOMPARE(QApplication::font(), systemFace);
}
#endif

QTEST_MAIN(StartUpTest)
#include "StartUpTest.moc"
