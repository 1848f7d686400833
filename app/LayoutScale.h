// The sizes of the window's layout, made for an 11-pixel face: as made at
// that size, and grown in proportion with a larger face, so that the layout
// keeps its look and every caption its room.
#pragma once

#include <QMargins>
#include <QSize>

class QBoxLayout;
class QFont;
class QGroupBox;
class QLayout;
class QWidget;

class TLayoutScale {
public:
    explicit TLayoutScale(const QFont& font);

    int operator()(int made) const;
    QSize operator()(QSize made) const { return {(*this)(made.width()), (*this)(made.height())}; }
    QMargins operator()(const QMargins& made) const {
        return {(*this)(made.left()), (*this)(made.top()), (*this)(made.right()), (*this)(made.bottom())};
    }

    // Gives the group box the layout, whose controls start at the margins made
    // from the box's outer edge (the style's frame and title take their part
    // of them, or more where they need more), and makes the box at least the
    // size made.
    void Fill(QGroupBox* box, QLayout* layout, const QMargins& made, QSize madeSize) const;
    // The control's height as made, or its text's where that is higher.
    void SetHeight(QWidget* control, int made) const;

private:
    double factor_;
};
