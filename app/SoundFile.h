// The window's conversion of sound files other than VAG: the conversion
// itself is soundconversion/'s, shared with quirnel-cli; the window adds its
// progress dialog.
#pragma once

#include <filesystem>

#include "soundconversion/SoundConversion.h"

class QWidget;

// The file dialog's filter for them, and the one for them and VAG files together.
inline constexpr char SoundFilesFilter[] =
    "Sound files (*.wav *.aif *.aiff *.flac *.ogg *.opus *.mp3 *.m4a *.aac *.caf)";
inline constexpr char VagAndSoundFilesFilter[] =
    "VAG and sound files (*.vag *.wav *.aif *.aiff *.flac *.ogg *.opus *.mp3 *.m4a *.aac *.caf)";

// The user ended a conversion (Cancel, the progress window's close), or the
// window it ran over closed, or the application quit: nothing was written.
using soundconversion::ConversionCancelled;
using soundconversion::ConvertedSound;

// soundconversion::ConvertSoundFile, which reads opening and writes nothing.
// A conversion that takes longer than half a second shows its progress in a
// window-modal dialog over progressParent's window (over the active window
// when nullptr), with a Cancel button. Meanwhile the program takes no clicks
// or keys but the dialog's, and those typed meanwhile are dropped when it
// ends: none reaches a box that follows. Throws as
// soundconversion::DecodeSoundFile does.
ConvertedSound ConvertSoundFile(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                                QWidget* progressParent);

// The same for a sound of any length up to soundconversion::LongestWholeSound:
// its image only when it fits (soundconversion::ConvertWholeSoundFile).
ConvertedSound ConvertWholeSoundFile(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                                     QWidget* progressParent);
