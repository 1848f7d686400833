// The application as a whole: its title, its style and the settings it
// does not keep.
#pragma once

// The application title: the caption of the message and error boxes.
inline constexpr char ApplicationTitle[] = "Quirnel";

// Start-up after the QApplication is made: the application title, the style
// and the settings, as SetApplicationStyle and KeepNoSettings give them.
void SetUpApplication();
// Sets the style that the window's fixed layout was made for: Windows'
// metrics, on every platform.
void SetApplicationStyle();
// Qt's file dialog stores the folders it visited in the user's settings when
// it closes. The program keeps nothing between runs: Qt's settings files go
// to a folder that cannot be made, so they are never written. (On Windows Qt
// keeps them in the registry, which TPrivateRegistryScope keeps apart.)
void KeepNoSettings();
