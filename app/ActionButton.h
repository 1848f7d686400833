// A flat button that shows one of the window's actions.
#pragma once

#include <QToolButton>

class QAction;

// Shows the action as Qt's QToolButton::setDefaultAction does: a click
// triggers it, and the button follows its enabled state and tooltip. Two
// things differ. The caption is the action's icon text with its underlined
// letter, but that letter is no shortcut of the button's: the action's own
// shortcuts are the keys, and a second owner of Alt+P would make the key
// ambiguous, so that neither ran. And a tooltip that only repeats the caption
// (Qt's stand-in for an action without one) is left off.
class TActionButton : public QToolButton {
    Q_OBJECT

public:
    TActionButton(QAction* action, QWidget* parent);

protected:
    void actionEvent(QActionEvent* event) override;

private:
    void FollowAction();
};
