/*
 * Makes flat buttons work from the keyboard. Watch gives a button Tab focus and installs a
 * TButtonKeys as its filter, which clicks it on a plain Enter or Return. SetReadingOrder does this
 * for every tool button under the controls and chains the tab order.
 */
#include "app/ButtonKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QToolButton>

void TButtonKeys::Watch(QAbstractButton* button) {
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(this);
}

// Space is the button's own (QAbstractButton); Enter is a push button's only.
bool TButtonKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter carries KeypadModifier; masking it lets that key count as plain.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || modifiers != Qt::NoModifier) return false;
    auto* button = static_cast<QAbstractButton*>(watched);
    if (button->isEnabled() && !key->isAutoRepeat()) button->click();
    // The key is consumed even when the button is disabled or the key repeats, so it goes no
    // further.
    return true;
}

void SetReadingOrder(QList<QWidget*> order, QWidget* controls) {
    auto* keys = new TButtonKeys(controls);
    for (QToolButton* button : controls->findChildren<QToolButton*>()) {
        keys->Watch(button);
        if (!order.contains(button)) order << button;
    }
    for (qsizetype n = 1; n < order.size(); ++n) QWidget::setTabOrder(order[n - 1], order[n]);
}
