/*
 * Gives the language radio buttons tab stops as on Windows and arrow keys that wrap around the
 * group. Every change of focus or check state works out the tab stops again for all the buttons
 * that share the parent.
 */
#include "app/LanguageButton.h"

#include <algorithm>

#include <QKeyEvent>

TLanguageButton::TLanguageButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {}

// After Qt's own, which makes the focused button the group's only tab stop.
void TLanguageButton::focusInEvent(QFocusEvent* event) {
    QRadioButton::focusInEvent(event);
    SetTabStops();
}

void TLanguageButton::nextCheckState() {
    QRadioButton::nextCheckState();
    SetTabStops();
}

void TLanguageButton::checkStateSet() {
    QRadioButton::checkStateSet();
    SetTabStops();
}

void TLanguageButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key != Qt::Key_Right && key != Qt::Key_Down && key != Qt::Key_Left && key != Qt::Key_Up) ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QRadioButton::keyPressEvent(event);
    QList<TLanguageButton*> enabled = Group();
    enabled.removeIf([this](const TLanguageButton* button) { return button != this && !button->isEnabled(); });
    // Left or Up adds size minus one, which is one back modulo the size: with 4 buttons, from the
    // first it reaches the fourth. The current button stays in the list even if disabled, so
    // indexOf finds it.
    const qsizetype step = key == Qt::Key_Right || key == Qt::Key_Down ? 1 : enabled.size() - 1;
    TLanguageButton* next = enabled[(enabled.indexOf(this) + step) % enabled.size()];
    if (next == this) return;
    next->setFocus(step == 1 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (isChecked()) next->click();
}

QList<TLanguageButton*> TLanguageButton::Group() const {
    return parentWidget()->findChildren<TLanguageButton*>(Qt::FindDirectChildrenOnly);
}

void TLanguageButton::SetTabStops() {
    const QList<TLanguageButton*> group = Group();
    const bool noneChecked =
        std::none_of(group.begin(), group.end(), [](const TLanguageButton* button) { return button->isChecked(); });
    for (TLanguageButton* button : group)
        button->setFocusPolicy(noneChecked || button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}
