// The application's font for as long as the guard lives; then the one before.
#pragma once

#include <QApplication>
#include <QFont>

class TApplicationFontScope {
public:
    explicit TApplicationFontScope(const QFont& font) : before_(QApplication::font()) { QApplication::setFont(font); }
    ~TApplicationFontScope() { QApplication::setFont(before_); }
    TApplicationFontScope(const TApplicationFontScope&) = delete;
    TApplicationFontScope& operator=(const TApplicationFontScope&) = delete;

private:
    QFont before_;
};
