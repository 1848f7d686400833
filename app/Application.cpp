#include "app/Application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QStyleFactory>

#include "app/FormStyle.h"

void SetUpApplication() {
    // The application name, not the display name: Qt would append a display
    // name to the window's caption on Linux.
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    SetApplicationStyle();
    KeepNoSettings();
}

void KeepNoSettings() {
    // A folder below the program's own file, which no system lets anyone
    // make: Qt's writes fail quietly, and not even a crash leaves a folder behind.
    const QString nowhere = QCoreApplication::applicationFilePath() + QStringLiteral("/no-settings");
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, nowhere);
}

void SetApplicationStyle() {
    // The controls' places and sizes were laid out for Windows, where group box
    // captions sit on the frame line. Qt's "Windows" style draws them so on any
    // platform; on Windows the native style does, named so that it is also the
    // style on Qt's offscreen platform, where the tests run.
#ifdef Q_OS_WIN
    QStyle* base = QStyleFactory::create(QStringLiteral("windowsvista"));
#else
    QStyle* base = QStyleFactory::create(QStringLiteral("Windows"));
#endif
    QApplication::setStyle(new TFormStyle(base));
}
