// The window's controls as it makes them, each named; the window's layout
// gives them their places and sizes.
#pragma once

#include <array>

#include <QList>
#include <QString>

#include "menutext/LanguageProfile.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QToolButton;
class QWidget;
class TMenuEdit;

QGroupBox* NewGroupBox(QWidget* parent, const char* name, const char* caption);
// A TLanguageButton.
QRadioButton* NewLanguageButton(QWidget* parent, const char* name, const char* caption);
// The width a radio button needs at least: the width given, wider by what its
// caption lacks there (Qt's own size hint asks for more than it needs, more
// than the layout has room for).
int RadioButtonWidth(const QRadioButton* button, int width);
QLabel* NewLabel(QWidget* parent, const char* name, const char* caption);
// A read-only path field without a border, showing text until a file is chosen.
QLineEdit* NewPathField(QWidget* parent, const char* name, const char* text);
// The path a path field shows; empty while it shows the text it was made with.
QString ChosenPath(const QLineEdit* field);
// The log of the steps: read-only, without a frame or scroll bars, on a
// background of its own (TLogBackground).
QPlainTextEdit* NewLog(QWidget* parent, const char* name, const QString& accessibleName);
// Adds a line to the log, which shows its newest line; a CR LF inside the
// text makes two lines. A path in it may break after a folder separator.
void AppendToLog(QPlainTextEdit* log, const QString& text);
// The edit of one menu string, in its slot's group box.
TMenuEdit* NewMenuEdit(QGroupBox* group, const menutext::MenuSlot& slot);
// The twenty caption edits, each in the group box of its slot: the box whose
// title is the slot's group.
std::array<TMenuEdit*, menutext::SlotCount> NewMenuEdits(const QList<QGroupBox*>& groups);
// The frameless area in which the window's controls keep their places; in a
// window smaller than they are, they scroll together.
QScrollArea* NewScrollArea(const char* name, QWidget* controls);
// A flat button showing the action (TActionButton) that Tab reaches and a
// mouse click does not focus; what a screen reader calls it, where its
// caption does not say.
QToolButton* NewActionButton(QWidget* parent, const char* name, QAction* action, const char* spokenName = nullptr);
