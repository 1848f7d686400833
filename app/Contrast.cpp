#include "app/Contrast.h"

#include <algorithm>
#include <array>

#include <QPalette>

namespace {

// x to the power 2.4, for x in [0, 1], as x^2 times the square of the fifth
// root of x (Newton's method), so that the table below is made by the compiler.
constexpr double PowerTwoPointFour(double x) {
    if (x <= 0) return 0;
    double root = 1;
    for (int step = 0; step < 60; ++step) root = (4 * root + x / (root * root * root * root)) / 5;
    return x * x * root * root;
}

// sRGB's 8-bit channel values, linearised. A table rather than std::pow:
// this runs while the window is made, and the maths library's power function
// would be the only part of that library the start-up touches.
constexpr std::array<double, 256> LinearChannels = [] {
    std::array<double, 256> table{};
    for (int value = 0; value < 256; ++value) {
        const double channel = value / 255.0;
        table[value] = channel <= 0.04045 ? channel / 12.92 : PowerTwoPointFour((channel + 0.055) / 1.055);
    }
    return table;
}();

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * LinearChannels[rgb.red()] + 0.7152 * LinearChannels[rgb.green()] +
           0.0722 * LinearChannels[rgb.blue()];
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
