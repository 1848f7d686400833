// The edit of one menu string, with the validator that bounds what the user
// adds to it.
#pragma once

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
    void SetLimit(int limit);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int limit_ = 1;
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
