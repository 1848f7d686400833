// The application's font for as long as the guard lives; then the one before.
// Only the font of QGuiApplication, which QFont() gives: QApplication::setFont
// would also drop the fonts the platform gives each kind of widget (Windows'
// menu, message box and tooltip fonts) for the rest of the run. Qt then takes
// the application's font as one the program chose, and does not follow a
// change of the system's font while the program runs; the window's own
// controls have their own face anyway.
#pragma once

#include <QFont>
#include <QGuiApplication>

class TApplicationFontScope {
public:
    explicit TApplicationFontScope(const QFont& font) : before_(QGuiApplication::font()) {
        QGuiApplication::setFont(font);
    }
    ~TApplicationFontScope() { QGuiApplication::setFont(before_); }
    TApplicationFontScope(const TApplicationFontScope&) = delete;
    TApplicationFontScope& operator=(const TApplicationFontScope&) = delete;

private:
    QFont before_;
};
