// Colours for the window's cues, derived from the palette so that they stay
// legible in light and dark palettes alike. Contrast is measured as WCAG's
// contrast ratio, 1 (none) to 21 (black on white).
#pragma once

#include <QColor>
#include <QPalette>

double ContrastRatio(const QColor& first, const QColor& second);

// True for a palette of light text on a dark window.
bool IsDarkPalette(const QPalette& palette);

// The colour of a focus frame drawn over the background: the highlight where
// it stands out from it by at least 3:1 (WCAG's minimum for a control's
// outline), otherwise the text colour that goes with that background.
QColor FocusFrameColour(const QPalette& palette, QPalette::ColorRole background = QPalette::Window);

// A background for the progress log a shade off the edits' base: the
// palette's "3D-light" (Midlight), as on Windows, where the text reads on it
// at 4.5:1 or better; else the first of Button, Window and Base that does.
QColor LogBackground(const QPalette& palette);
