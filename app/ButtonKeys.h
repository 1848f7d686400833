// The keys of the window's flat buttons: Tab reaches them, and Space, Enter
// and Return click the one that has the focus. A click of the mouse leaves
// the focus where it was.
#pragma once

#include <QObject>

#include <QList>

class QAbstractButton;
class QWidget;

class TButtonKeys : public QObject {
public:
    using QObject::QObject;
    void Watch(QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Puts the controls in this tab order, followed by the flat buttons (tool
// buttons) among the controls' children that it leaves out, and makes Tab
// reach every flat button and Enter click it (TButtonKeys).
void SetReadingOrder(QList<QWidget*> order, QWidget* controls);
