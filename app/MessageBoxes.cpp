/*
 * Builds the window's modal message boxes, each with the application's display name as caption and
 * plain text. Each box runs exec() and maps the button pressed to a bool or an enum.
 * AskYesNoYesByDefault is AskYesNoOrOther without a third button. Only AskYesNoOrOther reshapes
 * the box's grid, to place an extra widget beside the text.
 */
#include "app/MessageBoxes.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "app/MainWindow.h"

namespace {

void ShowBox(QWidget* over, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, over);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void ShowMessage(QWidget* over, const QString& text) { ShowBox(over, QMessageBox::NoIcon, text); }

void ShowWarning(QWidget* over, const QString& text) { ShowBox(over, QMessageBox::Warning, text); }

bool AskYesNo(QWidget* over, const QString& text, bool yesByDefault) {
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, over);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(yesByDefault ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

Answer AskYesNoCancel(QWidget* over, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, over);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    // Any result other than Yes or No counts as Cancel.
    switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
    }
}

bool AskYesNoYesByDefault(QWidget* over, const QString& text, QWidget* extra) {
    // An empty other adds no third button, so only Yes or No can come back.
    return AskYesNoOrOther(over, text, extra, QString()) == YesNoOther::Yes;
}

YesNoOther AskYesNoOrOther(QWidget* over, const QString& text, QWidget* extra, const QString& other) {
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, over);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    // The returned button is kept to compare with clickedButton after exec. An ActionRole button's
    // exec result is no StandardButton.
    QPushButton* otherButton = other.isEmpty() ? nullptr : box.addButton(other, QMessageBox::ActionRole);
    if (otherButton) otherButton->setObjectName(QStringLiteral("otherButton"));
    // Outside the box's row of buttons, each of which would close it: beside
    // the text, in a column of its own, with the row of buttons under both.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // qt_msgbox_label is the object name QMessageBox gives its text label. The grid is reshaped
    // only when the grid, label and button box are all found and both sit in the grid.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* buttons = box.findChild<QDialogButtonBox*>();
    if (extra && grid && label && buttons && grid->indexOf(label) >= 0 && grid->indexOf(buttons) >= 0) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
        // Example: in a grid of two columns, beside is 2. Column 2 becomes a spacer two average
        // characters wide, and extra goes in column 3 on the label's row.
        const int beside = grid->columnCount();
        grid->setColumnMinimumWidth(beside, box.fontMetrics().averageCharWidth() * 2);
        grid->addWidget(extra, row, beside + 1, Qt::AlignVCenter);
        grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rows, &columns);
        // The button box goes back to its own row but spans every column, the two new ones
        // included, so it stays under both text and extra.
        grid->removeWidget(buttons);
        grid->addWidget(buttons, row, 0, rows, grid->columnCount());
    } else {
        // The box would have owned extra; left unplaced, it is deleted here so the caller's widget
        // is freed either way.
        delete extra;
    }
    const int answer = box.exec();
    // The other button is checked first. Any other close that is not Yes, Escape included, answers
    // No.
    if (otherButton && box.clickedButton() == otherButton) return YesNoOther::Other;
    return answer == QMessageBox::Yes ? YesNoOther::Yes : YesNoOther::No;
}

void ShowErrorBox(QWidget* over, const QString& text) { ShowBox(over, QMessageBox::Critical, ErrorBoxText(text)); }

void ShowAbout(QWidget* over) {
    QMessageBox box(QMessageBox::NoIcon, QObject::tr("About Quirnel"),
                    QStringLiteral("%1\n\nVersion %2\n\nEdits the menu captions of topmenu_plugin.rco and the "
                                   "cold-boot sound of opening_plugin.rco.\n\nLicence: GNU General Public License, "
                                   "version 3 or later. Quirnel comes with no warranty.")
                        .arg(QString::fromLatin1(MainWindowCaption), QString::fromLatin1(QUIRNEL_VERSION)),
                    QMessageBox::Ok, over);
    box.setTextFormat(Qt::PlainText);
    // over must be a widget here: its window icon gives the 48-pixel pixmap.
    box.setIconPixmap(over->windowIcon().pixmap(48));
    box.exec();
}

QString ErrorBoxText(const QString& text) {
    // Letters, digits and ':' lie above '.', so "Disk full" becomes "Disk full.", while "Failed
    // (3)" keeps ')' as its last character.
    if (!text.isEmpty() && text.back().unicode() > u'.') return text + u'.';
    return text;
}
