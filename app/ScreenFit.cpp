/*
 * FitToScreen works out where a window goes and how big its inside is within the screen's
 * available area, and TScreenFit applies that to a main window. TScreenFit places the window
 * twice: once when it is made, with a zero frame, and again on its first Show event, with the
 * frame the platform reports.
 */
#include "app/ScreenFit.h"

#include <algorithm>

#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

QRect FitToScreen(const QRect& available, const QPoint& outerPosition, const QSize& innerSize, const QSize& frame,
                  int scrollBarExtent) {
    // The inner size the frame leaves; for example, a 1920x1040 area with a 16x40 frame leaves
    // 1904x1000.
    const QSize room = available.size() - frame;
    QSize inner = innerSize;
    // The bar's width is added before the size is bounded, so the bound can take it away again.
    // With an inner size of 800x1200 and a 17-pixel bar, the width becomes 817 and the result is
    // 817x1000.
    if (inner.height() > room.height()) inner.rwidth() += scrollBarExtent;
    inner = inner.boundedTo(room);
    const QSize outer = inner + frame;
    // The std::max keeps the upper bound at or above the lower bound, as std::clamp requires. An
    // outer height of 1040 in an area whose bottom is 1039 gives 0.
    const int x = std::clamp(outerPosition.x(), available.left(),
                             std::max(available.left(), available.right() + 1 - outer.width()));
    const int y = std::clamp(outerPosition.y(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - outer.height()));
    return QRect(QPoint(x, y), inner);
}

TScreenFit::TScreenFit(QMainWindow* window, QScrollArea* scrollArea, const QPoint& position, const QSize& outerSize)
    : QObject(window), window_(window), scrollArea_(scrollArea), position_(position), outerSize_(outerSize) {
    Place(QSize(0, 0));  // the frame is not known before the window is made
    window->installEventFilter(this);
}

bool TScreenFit::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Show) {
        // Removed before placing, so that only the first show places the window again.
        window_->removeEventFilter(this);
        Place(window_->frameGeometry().size() - window_->geometry().size());
    }
    return false;
}

void TScreenFit::Place(const QSize& frame) {
    // The menu bar as high as the window's layout will make it.
    const QMenuBar* bar = window_->menuBar();
    // Whichever is taller: the bar's height on one line, or its height wrapped to the inner width.
    const int barHeight = std::max(bar->sizeHint().height(), bar->heightForWidth(outerSize_.width() - frame.width()));
    const QSize controls = scrollArea_->widget()->size() + QSize(0, barHeight);
    const QRect place = FitToScreen(window_->screen()->availableGeometry(), position_,
                                    (outerSize_ - frame).expandedTo(controls), frame,
                                    scrollArea_->verticalScrollBar()->sizeHint().width());
    window_->move(place.topLeft());
    window_->resize(place.size());
}
