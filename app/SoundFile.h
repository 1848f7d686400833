// The window's conversion of sound files other than VAG: the conversion
// itself is soundconversion/'s, shared with quirnel-cli; the window adds its
// progress dialog.
#pragma once

#include <filesystem>

#include "soundconversion/SoundConversion.h"

class QWidget;

// The file dialog's filter for them, and the one for them and VAG files together.
inline constexpr char SoundFilesFilter[] = "Sound files (*.wav *.flac *.ogg *.mp3)";
inline constexpr char VagAndSoundFilesFilter[] = "VAG and sound files (*.vag *.wav *.flac *.ogg *.mp3)";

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
