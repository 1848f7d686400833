// Where the window goes on a screen of any size, what its layout cannot do.
#pragma once

#include <QObject>
#include <QRect>

class QMainWindow;
class QScrollArea;

// The window's place (the top left of its frame) and inner size: as laid out
// where the screen's available area holds the window with its frame, else
// moved and shrunk to fit it. A window cut in height gets the width of a
// vertical scroll bar more, where there is room, so that only one bar shows.
QRect FitToScreen(const QRect& available, const QPoint& outerPosition, const QSize& innerSize,
                  const QSize& frame, int scrollBarExtent);

// Places a main window whose controls scroll in its central scroll area: at
// the laid-out position and outer size, never smaller than the controls and
// the menu bar need, and never larger than the screen's available area (in
// which the controls then scroll). Done once as it is made and again when it
// first shows, when the platform tells the frame.
class TScreenFit : public QObject {
public:
    TScreenFit(QMainWindow* window, QScrollArea* scrollArea, const QPoint& position, const QSize& outerSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place(const QSize& frame);

    QMainWindow* window_;
    QScrollArea* scrollArea_;
    QPoint position_;
    QSize outerSize_;
};
