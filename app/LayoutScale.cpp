/*
 * Scales layout sizes by the face's pixel size over 11, never below 1, and applies them to group
 * boxes and control heights.
 */
#include "app/LayoutScale.h"

#include <algorithm>
#include <cmath>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLayout>
#include <QWidget>

namespace {

// The face size the layout was made for (WindowFont's).
constexpr int MadePixelSize = 11;

}  // namespace

TLayoutScale::TLayoutScale(const QFont& font)
    : factor_(std::max(1.0, double(QFontInfo(font).pixelSize()) / MadePixelSize)) {}

int TLayoutScale::operator()(int made) const { return int(std::lround(made * factor_)); }

void TLayoutScale::Fill(QGroupBox* box, QLayout* layout, const QMargins& made, QSize madeSize) const {
    const QMargins frame = box->contentsMargins();
    const QMargins wanted = (*this)(made);
    // The style's frame and title already take the box's contents margins; only the rest goes to
    // the layout, and none where they take more.
    layout->setContentsMargins(std::max(0, wanted.left() - frame.left()), std::max(0, wanted.top() - frame.top()),
                               std::max(0, wanted.right() - frame.right()),
                               std::max(0, wanted.bottom() - frame.bottom()));
    box->setLayout(layout);
    box->setMinimumSize((*this)(madeSize));
}

void TLayoutScale::SetHeight(QWidget* control, int made) const {
    control->setFixedHeight(std::max((*this)(made), control->fontMetrics().height()));
}
