#include "app/Application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QStyleFactory>

#include "app/WindowStyle.h"

void SetUpApplication(bool styleChosenByUser) {
    // The application name, not the display name: Qt would append a display
    // name to the window's caption on Linux.
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    SetApplicationStyle(styleChosenByUser);
    KeepNoSettings();
}

void KeepNoSettings() {
    // A folder below the program's own file, which no system lets anyone
    // make: Qt's writes fail quietly, and not even a crash leaves a folder behind.
    const QString nowhere = QCoreApplication::applicationFilePath() + QStringLiteral("/no-settings");
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, nowhere);
}

bool StyleChosenByUser(int argc, const char* const argv[]) {
    if (!qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE")) return true;
    for (int n = 1; n < argc; ++n) {
        QByteArray argument(argv[n]);
        if (argument.startsWith("--")) argument.remove(0, 1);
        if ((argument == "-style" && n + 1 < argc) || argument.startsWith("-style=")) return true;
    }
    return false;
}

void SetApplicationStyle(bool styleChosenByUser) {
    // The controls' places and sizes were laid out for Windows, where group box
    // captions sit on the frame line. Qt's "Windows" style draws them so on any
    // platform; on Windows the native style does, named so that it is also the
    // style on Qt's offscreen platform, where the tests run.
#ifdef Q_OS_WIN
    QString name = QStringLiteral("windowsvista");
#else
    QString name = QStringLiteral("Windows");
#endif
    if (styleChosenByUser) name = QApplication::style()->name();
    QApplication::setStyle(new TWindowStyle(QStyleFactory::create(name)));
}
