// "Restore from Backup...": the backups of the files chosen in the window,
// one of them picked in a TRestoreDialog, and written back over its file
// once the user has said yes.
#pragma once

#include <filesystem>
#include <optional>

#include <QString>
#include <QStringList>

#include "menutext/LanguageProfile.h"

class QWidget;

// A file a backup has been written back over.
struct TRestoredFile {
    QString path;        // as the window shows it
    QStringList report;  // what was restored, and where the bytes it held are kept
};

// The files chosen in the window, as it shows their paths (empty when none),
// and the edition the menu file is loaded as, when it is.
struct TChosenFiles {
    QString menu, opening;
    std::optional<menutext::Language> menuEdition;
};

// Lists the backups in folder that can go back to a chosen file or to their
// own, in backups::ListRestoreCandidates' order and groups, each group under
// a heading: first each chosen file's own copies, the most recently kept
// first, the newest preselected (unless a copy of that file's name has a
// record that cannot be read: then none, and the line above the list names
// that copy); then the copies of VAG files (ColdBoot.vag, a padded VAG file)
// beside them, each going back to the path its record names; then copies from
// other folders, under their folder; last, copies of unknown origin. Each row
// says when the copy was kept, marks the first kept of its file, and says in
// full what it holds against its file now. Asks which one to restore, then
// whether to, naming the copy's times and what it holds: a copy from
// elsewhere, a copy whose record cannot be read (unchecked), or a menu-file
// copy of another edition than the one the file is loaded as, is named so in
// the question, whose default is No. A box says so when no file is chosen or
// none has a backup. Nothing is written unless the user picks a copy and
// answers Yes; then backups::RestoreFromBackup writes it over its file, after
// keeping the file's own bytes, and reads it back. Its errors are thrown.
std::optional<TRestoredFile> RestoreChosenBackup(QWidget* over, const TChosenFiles& chosen,
                                                 const std::filesystem::path& folder);
