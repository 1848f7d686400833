// The window's controls as it makes them: each named, at its place and size.
// Labels and language buttons grow to their caption where a wider face than
// the one the layout was made for would clip it.
#pragma once

#include <QRect>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;

QGroupBox* NewGroupBox(QWidget* parent, const char* name, const char* caption, const QRect& geometry);
// Not a tab stop while none of its group is checked.
QRadioButton* NewLanguageButton(QWidget* parent, const char* name, const char* caption, const QRect& geometry);
QLabel* NewLabel(QWidget* parent, const char* name, const char* caption, const QRect& geometry);
// A read-only path field without a border.
QLineEdit* NewPathField(QWidget* parent, const char* name, const char* text, const QRect& geometry);
// A flat button that takes no focus.
QToolButton* NewFlatButton(QWidget* parent, const char* name, const char* caption, const QRect& geometry);
