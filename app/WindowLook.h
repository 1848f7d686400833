// How the window looks before any control is made: its icon and its face.
#pragma once

#include <QFont>
#include <QIcon>

// The program's icon, 16 to 64 pixels (the window sets it once it has shown);
// the desktop's larger icons come from the installed theme (and on Windows
// from the executable's own icon).
QIcon ProgramIcon();

// The face and size the window's layout was made for, or the nearest the
// system has; larger where the desktop's font is larger than usual.
QFont WindowFont();
