// The application as a whole: its title, its style and the settings it
// does not keep.
#pragma once

// The application title: the caption of the message and error boxes.
inline constexpr char ApplicationTitle[] = "Quirnel";

// Whether the user named a style: "-style NAME", "-style=NAME" (or with "--")
// among the program's arguments, as QApplication reads them (and then takes
// them out), or QT_STYLE_OVERRIDE.
bool StyleChosenByUser(int argc, const char* const argv[]);
// Start-up after the QApplication is made: the application title, the style
// and the settings, as SetApplicationStyle and KeepNoSettings give them.
void SetUpApplication(bool styleChosenByUser = false);
// Sets the style that the window's layout was made for, Windows', on
// every platform, unless the user chose one, which QApplication has set by
// now: then that one. Either comes with the window's own metrics and cues
// (TWindowStyle).
void SetApplicationStyle(bool styleChosenByUser);
// Qt's file dialog stores the folders it visited in the user's settings when
// it closes. The program keeps nothing between runs: Qt's settings files go
// to a folder that cannot be made, so they are never written. (On Windows Qt
// keeps them in the registry, which TPrivateRegistryScope keeps apart.)
void KeepNoSettings();
