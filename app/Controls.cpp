/*
 * Makes the window's widgets: each gets its object name from a Latin-1 string and the flags the
 * window relies on, and the layout places them afterwards. A path field keeps the text it was made
 * with in a property, so that ChosenPath can tell a chosen path from it. The caption edits are
 * matched to group boxes by title. The log is a TProgressLog: appended text is made breakable and
 * the log is scrolled to its end.
 */
#include "app/Controls.h"

#include <algorithm>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include "app/ActionButton.h"
#include "app/LanguageButton.h"
#include "app/LogBackground.h"
#include "app/MenuEdit.h"
#include "app/ProgressLog.h"

QGroupBox* NewGroupBox(QWidget* parent, const char* name, const char* caption) {
    auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QRadioButton* NewLanguageButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new TLanguageButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Lays out the button's contents in a rectangle of the given width to learn the room the style
// leaves for the text, then widens by any shortfall. With width 100, room 80 and a caption needing
// 90, the result is 110; a caption needing 70 gives 100.
int RadioButtonWidth(const QRadioButton* button, int width) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect.setWidth(width);
    option.text = button->text();
    const int room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
    const int needed = button->fontMetrics().horizontalAdvance(button->text());
    return width + std::max(0, needed - room);
}

QLabel* NewLabel(QWidget* parent, const char* name, const char* caption) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit* NewPathField(QWidget* parent, const char* name, const char* text) {
    auto* field = new QLineEdit(QString::fromLatin1(text), parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    field->setFrame(false);
    // Kept so that ChosenPath can compare the shown text with the text the field was made with.
    field->setProperty("noFileText", field->text());
    return field;
}

QString ChosenPath(const QLineEdit* field) {
    return field->text() == field->property("noFileText").toString() ? QString() : field->text();
}

TMenuEdit* NewMenuEdit(QGroupBox* group, const menutext::MenuSlot& slot) {
    auto* edit = new TMenuEdit(group);
    // Names run captionEdit1 upward, one per slot number.
    edit->setObjectName(QStringLiteral("captionEdit%1").arg(slot.number));
    // The edits have no labels on screen: a screen reader says where each one
    // sits ("Main Menu caption 2"), and its limit as its description.
    edit->setAccessibleName(QString::fromLatin1(slot.group).chopped(2) + QStringLiteral(" caption ") +
                            QString::number(slot.positionInGroup));
    return edit;
}

std::array<TMenuEdit*, menutext::SlotCount> NewMenuEdits(const QList<QGroupBox*>& groups) {
    // Value-initialised, so a slot never reached stays nullptr.
    std::array<TMenuEdit*, menutext::SlotCount> edits{};
    for (const menutext::MenuSlot& slot : menutext::MenuSlots()) {
        QGroupBox* group = nullptr;
        // If several boxes share the title, the last one wins; with none, the edit is made with a
        // null parent.
        for (QGroupBox* box : groups)
            if (box->title() == QLatin1String(slot.group)) group = box;
        // Slot numbers start at 1.
        edits[slot.number - 1] = NewMenuEdit(group, slot);
    }
    return edits;
}

QScrollArea* NewScrollArea(const char* name, QWidget* controls) {
    // Made without a parent; setWidget makes the area the owner of the controls.
    auto* area = new QScrollArea;
    area->setObjectName(QString::fromLatin1(name));
    area->setFrameShape(QFrame::NoFrame);
    // The area itself takes no focus, so Tab goes straight to the controls inside it.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(controls);
    return area;
}

QToolButton* NewActionButton(QWidget* parent, const char* name, QAction* action, const char* spokenName) {
    auto* button = new TActionButton(action, parent);
    button->setObjectName(QString::fromLatin1(name));
    if (spokenName) button->setAccessibleName(QString::fromLatin1(spokenName));
    button->setAutoRaise(true);
    // Tab focus only, so a mouse click leaves the focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QPlainTextEdit* NewLog(QWidget* parent, const char* name, const QString& accessibleName) {
    auto* log = new TProgressLog(parent);
    log->setObjectName(QString::fromLatin1(name));
    // Lines break at spaces and after folder separators; inside a word only
    // where one word is longer than a whole line.
    log->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    log->setAccessibleName(accessibleName);
    log->setReadOnly(true);
    log->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    log->setFrameShape(QFrame::NoFrame);
    log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new TLogBackground(log);
    return log;
}

void AppendToLog(QPlainTextEdit* log, const QString& text) {
    log->appendPlainText(TProgressLog::Breakable(text));
    // The log has no scroll bar, so it shows its newest line itself.
    QTextCursor end = log->textCursor();
    end.movePosition(QTextCursor::End);
    log->setTextCursor(end);
    log->ensureCursorVisible();
}
