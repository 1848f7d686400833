// A flat button that shows one of the window's actions.
#pragma once

#include <QToolButton>

class QAction;

// Shows the action as Qt's QToolButton::setDefaultAction does: a click
// triggers it, and the button follows its enabled state and tooltip. Two
// things differ. The caption keeps its underlined letter: the action's icon
// text, whose letter is no shortcut of the button's, as the action's own
// shortcuts are the keys and a second owner of Alt+P would make the key
// ambiguous, so that neither ran; or, for a button in a box of its own, the
// action's text, whose letter is the button's shortcut there. And a tooltip
// that only repeats the caption (Qt's stand-in for an action without one) is
// left off.
class TActionButton : public QToolButton {
    Q_OBJECT

public:
    enum class Caption { IconText, TextWithShortcut };
    TActionButton(QAction* action, QWidget* parent, Caption caption = Caption::IconText);

protected:
    void actionEvent(QActionEvent* event) override;

private:
    void FollowAction();

    Caption caption_;
};
