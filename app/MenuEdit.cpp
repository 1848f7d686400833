#include "app/MenuEdit.h"

#include <QKeyEvent>

TMenuEdit::TMenuEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setValidator(new TMenuTextValidator(this));
    SetLimit(1);
}

// Alt with a letter asks for a button, also while that button is disabled;
// Qt would then type the letter, into a text that is written to the console.
void TMenuEdit::keyPressEvent(QKeyEvent* event) {
    const bool alt = event->modifiers().testFlag(Qt::AltModifier) && !event->modifiers().testFlag(Qt::ControlModifier);
    if (alt && !event->text().isEmpty() && event->text().front().isPrint()) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TMenuEdit::SetLimit(int limit) {
    limit_ = limit;
    setToolTip(limit == 1 ? tr("Up to 1 character") : tr("Up to %1 characters").arg(limit));
}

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
    if (input.size() > edit_->Limit() && input.size() >= before_.size()) return Invalid;
    return Acceptable;
}
