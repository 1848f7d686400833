#include "app/MessageBoxes.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace {

void ShowBox(QWidget* over, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, over);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void ShowMessage(QWidget* over, const QString& text) { ShowBox(over, QMessageBox::NoIcon, text); }

void ShowWarning(QWidget* over, const QString& text) { ShowBox(over, QMessageBox::Warning, text); }

bool AskYesNo(QWidget* over, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, over);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ShowErrorBox(QWidget* over, const QString& text) { ShowBox(over, QMessageBox::Critical, ErrorBoxText(text)); }

QString ErrorBoxText(const QString& text) {
    if (!text.isEmpty() && text.back().unicode() > u'.') return text + u'.';
    return text;
}
