/*
 * Each conversion keeps a TConversionProgress, named after the file's displayed name, on the stack
 * while the soundconversion call runs. It passes the call the dialog's callbacks.
 */
#include "app/SoundFile.h"

#include "app/ConversionProgress.h"
#include "fileio/File.h"

ConvertedSound ConvertSoundFile(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                                QWidget* progressParent) {
    TConversionProgress progress(QString::fromStdString(fileio::DisplayPath(soundFile.filename())), progressParent);
    // The dialog is destroyed when the call returns or throws.
    return soundconversion::ConvertSoundFile(opening, soundFile, progress.Calls());
}

ConvertedSound ConvertWholeSoundFile(const std::filesystem::path& opening, const std::filesystem::path& soundFile,
                                     QWidget* progressParent) {
    TConversionProgress progress(QString::fromStdString(fileio::DisplayPath(soundFile.filename())), progressParent);
    return soundconversion::ConvertWholeSoundFile(opening, soundFile, progress.Calls());
}
