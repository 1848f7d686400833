#include "app/Application.h"

#include <QApplication>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>

#include "app/FormStyle.h"

void SetUpApplication() {
    // The application name, not the display name: Qt would append a display
    // name to the window's caption on Linux.
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    SetApplicationStyle();
    KeepNoSettings();
}

void KeepNoSettings() {
    static const QTemporaryDir folder;
    if (!folder.isValid()) return;
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder.path());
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
