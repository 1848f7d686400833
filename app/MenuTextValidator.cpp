#include "app/MenuTextValidator.h"

#include "app/MenuEdit.h"

TMenuTextValidator::TMenuTextValidator(TMenuEdit* edit) : QValidator(edit), edit_(edit) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
}

QValidator::State TMenuTextValidator::validate(QString& input, int&) const {
    // Only what the user adds is judged. The program's own texts come with an
    // empty undo history (setText clears it), and an undo only brings back an
    // earlier text; a refusal there would not be undone, and QLineEdit would
    // then stop reverting the user's next refused change.
    if (!edit_->isUndoAvailable() || edit_->isRedoAvailable()) return Acceptable;
    for (QChar character : input)
        if (!IsMenuCharacter(character)) return Invalid;
    // What was added lies between the text's unchanged start and end. A
    // control character there comes from no paste or input method of the
    // edit's (they change them first): a text loaded with one keeps it.
    qsizetype start = 0, end = 0;
    while (start < input.size() && start < before_.size() && input[start] == before_[start]) ++start;
    while (end < input.size() - start && end < before_.size() - start &&
           input[input.size() - 1 - end] == before_[before_.size() - 1 - end])
        ++end;
    const QStringView added = QStringView(input).mid(start, input.size() - start - end);
    for (QChar character : added)
        if (IsControlCharacter(character.unicode())) return Invalid;
    if (input.size() > edit_->Limit() && input.size() >= before_.size()) {
        if (!added.isEmpty()) edit_->ShowCutNote();
        return Invalid;
    }
    return Acceptable;
}
