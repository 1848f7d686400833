/*
 * Shows a QAction on a flat tool button: the action becomes the button's default action.
 * FollowAction runs at construction and on each change of that action; it keeps the chosen caption
 * and clears a tooltip that only repeats the text.
 */
#include "app/ActionButton.h"

#include <QAction>
#include <QActionEvent>

TActionButton::TActionButton(QAction* action, QWidget* parent, Caption caption)
    : QToolButton(parent), caption_(caption) {
    setDefaultAction(action);
    FollowAction();
}

// Qt sets the caption, state and tooltip again at every change of the action.
void TActionButton::actionEvent(QActionEvent* event) {
    QToolButton::actionEvent(event);
    if (event->type() == QEvent::ActionChanged && event->action() == defaultAction()) FollowAction();
}

void TActionButton::FollowAction() {
    if (caption_ == Caption::TextWithShortcut)
        setText(defaultAction()->text());
    else
        setShortcut(QKeySequence());
    // An action that has only the same text gives the tooltip Qt makes for an action without one
    // of its own, which is what the comparison below needs.
    QAction withoutToolTip;
    withoutToolTip.setText(defaultAction()->text());
    if (defaultAction()->toolTip() == withoutToolTip.toolTip()) setToolTip(QString());
}
