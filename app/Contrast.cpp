#include "app/Contrast.h"

#include <algorithm>
#include <cmath>

#include <QPalette>

namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = Luminance(first), b = Luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

bool IsDarkPalette(const QPalette& palette) {
    return Luminance(palette.color(QPalette::Window)) < Luminance(palette.color(QPalette::WindowText));
}

QColor FocusFrameColour(const QPalette& palette, QPalette::ColorRole background) {
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    if (ContrastRatio(highlight, palette.color(background)) >= 3) return highlight;
    return palette.color(background == QPalette::Base ? QPalette::Text : QPalette::WindowText);
}

QColor LogBackground(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Text);
    for (QPalette::ColorRole role : {QPalette::Midlight, QPalette::Button, QPalette::Window})
        if (ContrastRatio(palette.color(role), text) >= 4.5) return palette.color(role);
    return palette.color(QPalette::Base);
}
