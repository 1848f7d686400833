// The folder where every action keeps the files as they were before it
// changed them, and its display in the desktop's file manager.
#pragma once

#include <filesystem>
#include <functional>

class QUrl;

// The core's backups folder, the one quirnel-cli names too. Empty, and
// every change refused, when the system names no such place.
std::filesystem::path BackupsFolder();

// Opens the folder in the desktop's file manager, made first when it does
// not exist yet (so that there is something to show before the first
// backup). Throws, for the error box, when it cannot be made or nothing
// opens it.
void ShowBackupsFolder(const std::filesystem::path& folder);

// Test seam: what opens the folder's file URL, in place of
// QDesktopServices::openUrl, so that tests start no file manager; true when
// it was opened. nullptr gives the desktop's own back.
using FolderOpener = std::function<bool(const QUrl& folder)>;
void SetFolderOpenerForTests(FolderOpener opener);

// Test seam: the folder BackupsFolder gives in place of the core's, so that
// the window's tests on Windows, where the known folder is not moved by the
// environment, keep their backups in a folder of their own. Empty gives the
// core's back.
void SetBackupsFolderForTests(std::filesystem::path folder);
