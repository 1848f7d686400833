// A patch that failed with the menu file no longer as it was loaded: changed
// behind the window's back (and nothing written), or written in part. The
// window's snapshot of its strings is then of no use to a patch.
#pragma once

#include <exception>

class QWidget;

// Whether the patch's error is such a failure.
bool LeftTheFileOtherThanLoaded(const std::exception& error);

// The box for such a failure: why, and to load the file again before a patch.
void ShowFileOtherThanLoaded(QWidget* over, const std::exception& error);
