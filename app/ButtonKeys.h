// The keys of the window's flat buttons: Tab reaches them, and Space, Enter
// and Return click the one that has the focus. A click of the mouse leaves
// the focus where it was.
#pragma once

#include <QObject>

class QAbstractButton;

class TButtonKeys : public QObject {
public:
    using QObject::QObject;
    void Watch(QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
