// "Restore from Backup...": the backups of the files chosen in the window,
// one of them picked in a TRestoreDialog, and written back over its file
// once the user has said yes.
#pragma once

#include <filesystem>
#include <optional>

#include <QString>
#include <QStringList>

class QWidget;

// A file a backup has been written back over.
struct TRestoredFile {
    QString path;        // as the window shows it
    QStringList report;  // what was restored, and where the bytes it held are kept
};

// Lists the backups in folder of each chosen file (a path as the window shows
// it; empty ones are passed over) and asks which one to restore, then whether
// to. A box says so when no file is chosen or none has a backup. Nothing is
// written unless the user picks a backup and answers Yes; then
// backups::RestoreFromBackup writes it over its file, after keeping the
// file's own bytes. Its errors are thrown, with nothing changed.
std::optional<TRestoredFile> RestoreChosenBackup(QWidget* over, const QStringList& chosenFiles,
                                                 const std::filesystem::path& folder);
