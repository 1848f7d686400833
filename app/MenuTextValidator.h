// What the user may add to a menu edit.
#pragma once

#include <QString>
#include <QValidator>

class TMenuEdit;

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
