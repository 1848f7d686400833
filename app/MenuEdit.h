// The edit of one menu string, and the characters a caption holds.
#pragma once

#include <QClipboard>
#include <QLineEdit>

class QLabel;

// The menu file stores the values 1 to 255 of ISO 8859-1; 0 would end the string.
inline bool IsMenuCharacter(QChar character) { return character.unicode() >= 1 && character.unicode() <= 0xFF; }

// The control characters (C0, DEL and C1): a caption is one line that the
// console draws, so none of them is taken from what the user types or pastes.
inline bool IsControlCharacter(char32_t character) {
    return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

// Text as a caption takes it: a line feed, carriage return (a CR LF pair
// once) or tab becomes a space, and the other control characters are left
// out; the counts of both.
struct CaptionText {
    QString text;
    int spaced = 0;
    int controlsLeftOut = 0;
};
CaptionText WithoutControls(const QString& text);

// A single-line edit for one menu string. It holds ISO 8859-1 text, and its
// limit bounds only what the user types or pastes: a longer text that is
// already there (loaded from a file, or kept from the other language's
// limits) stays whole, and may shrink but not grow.
class TMenuEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TMenuEdit(QWidget* parent);
    int Limit() const { return limit_; }
    // The limit, also in the tooltip and in what a screen reader says of the edit.
    void SetLimit(int limit);

    // A text read from the file, without the spaces that pad it to its place
    // (a patch pads it again): the edit shows it, and it is what the edit is
    // compared with until the next ShowLoaded or MarkWritten.
    void ShowLoaded(const QString& text);
    void MarkWritten() { written_ = text(); }
    bool Changed() const { return text() != written_; }

    // Pastes what the menu can hold: line breaks and tabs become spaces,
    // other control characters and characters outside ISO 8859-1 are left
    // out, and the text is cut at the limit. A note beside the edit says
    // what was replaced, left out or cut.
    void PasteKeeping(const QString& pasted);

    // The note beside the edit that typing past the limit shows, as a paste cut there does.
    void ShowCutNote();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // While the edit has the focus, how much room is left ("5/8": 5 more
    // characters of 8) shows at its right edge, where the text does not run.
    void ShowRoomLeft();

    void PasteFrom(QClipboard::Mode mode);
    QString CutNote() const;
    void ShowNote(const QString& note);

    int limit_ = 1;
    QString written_;
    QLabel* roomLeft_;
};
