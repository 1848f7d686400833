// A button of the language group.
#pragma once

#include <QRadioButton>

// While no button of its group is checked, each enabled one is a tab stop
// (Qt would keep only the one that had the focus last). Once one is checked,
// it is the group's one tab stop, as on Windows. The arrow keys move between
// the enabled buttons in order, Right and Down to the next, Left and Up to the
// one before, round the group, as on Windows (Qt moves only towards a button
// that lies in the arrow's direction); from a checked button they check the
// one they reach.
class TLanguageButton : public QRadioButton {
    Q_OBJECT

public:
    TLanguageButton(const QString& caption, QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A click checks the button through the one, a call through the other.
    void nextCheckState() override;
    void checkStateSet() override;

private:
    QList<TLanguageButton*> Group() const;
    void SetTabStops();
};
