// The boxes the window shows over itself. Every box shows its text as plain
// text, since a path may hold "<" and "&", and has the application title as
// its caption.
#pragma once

#include <QString>

class QWidget;

// A modal box with the text, an OK button and no icon.
void ShowMessage(QWidget* over, const QString& text);
// A box with a warning icon and an OK button.
void ShowWarning(QWidget* over, const QString& text);
// A question with Yes and No, No the default unless yesByDefault: Enter gives
// the default answer, Escape No. True for Yes.
bool AskYesNo(QWidget* over, const QString& text, bool yesByDefault = false);
// A question with Yes, No and Cancel, Yes the default; Escape answers Cancel.
enum class Answer { Yes, No, Cancel };
Answer AskYesNoCancel(QWidget* over, const QString& text);
// A question with Yes and No, Yes the default: Enter answers Yes, Escape No.
// extra, when given, shows beside the text, and using it leaves the box open
// (a Play button); the box takes it over. True for Yes.
bool AskYesNoYesByDefault(QWidget* over, const QString& text, QWidget* extra = nullptr);
// The same with a third button, other (with its mnemonic), that closes the
// box too.
enum class YesNoOther { Yes, No, Other };
YesNoOther AskYesNoOrOther(QWidget* over, const QString& text, QWidget* extra, const QString& other);
// The error box: the text as ErrorBoxText gives it, and a stop icon.
void ShowErrorBox(QWidget* over, const QString& text);
// What the program is: its name, version, author and licence.
void ShowAbout(QWidget* over);
// An error's text with a period added, unless it is empty or already ends in a
// period, a blank or another character at or below the period's code (0x2E).
QString ErrorBoxText(const QString& text);
