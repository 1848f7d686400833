#include "app/ButtonKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>

void TButtonKeys::Watch(QAbstractButton* button) {
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(this);
}

// Space is the button's own (QAbstractButton); Enter is a push button's only.
bool TButtonKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || modifiers != Qt::NoModifier) return false;
    auto* button = static_cast<QAbstractButton*>(watched);
    if (button->isEnabled() && !key->isAutoRepeat()) button->click();
    return true;
}
