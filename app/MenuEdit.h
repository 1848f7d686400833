// The edit of one menu string, with the validator that bounds what the user
// adds to it.
#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QValidator>

// The menu file stores the values 1 to 255 of ISO 8859-1; 0 would end the string.
inline bool IsMenuCharacter(QChar character) { return character.unicode() >= 1 && character.unicode() <= 0xFF; }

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

    // Pastes what the menu can hold: characters outside ISO 8859-1 are left
    // out, and the text is cut at the limit. A note beside the edit says
    // what was left out or cut.
    void PasteKeeping(const QString& pasted);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void PasteFrom(QClipboard::Mode mode);
    void ShowNote(const QString& note);

    int limit_ = 1;
    QString written_;
};

// Bounds what the user types or pastes into a menu edit. It compares each
// change with the text before it, so a text longer than the limit that is
// already there can shrink but not grow.
class TMenuTextValidator : public QValidator {
public:
    explicit TMenuTextValidator(TMenuEdit* edit);
    State validate(QString& input, int& position) const override;

private:
    TMenuEdit* edit_;
    QString before_;
};
