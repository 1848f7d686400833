/*
 * Gives the folder where backups go and opens it in the desktop's file manager. Two function-local
 * statics serve as test seams: a non-empty folder there takes the place of the core's, and an
 * opener there takes the place of QDesktopServices. ShowBackupsFolder makes the folder before
 * opening it and turns each failure into a std::runtime_error.
 */
#include "app/BackupsFolder.h"

#include <stdexcept>
#include <string>
#include <system_error>

#include <QDesktopServices>
#include <QUrl>

#include "app/Paths.h"
#include "backups/BackupsFolder.h"
#include "fileio/File.h"

namespace {

FolderOpener& TestOpener() {
    static FolderOpener opener;
    return opener;
}

std::filesystem::path& TestFolder() {
    static std::filesystem::path folder;
    return folder;
}

using fileio::Quoted;

}  // namespace

std::filesystem::path BackupsFolder() { return TestFolder().empty() ? backups::BackupsFolder() : TestFolder(); }

void ShowBackupsFolder(const std::filesystem::path& folder) {
    if (folder.empty()) throw std::runtime_error("The system names no folder for the backups");
    std::error_code error;
    // With an error_code this does not throw, and a folder that already exists is no error.
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error("Cannot create the backups folder " + Quoted(folder) + ": " + error.message());
    const QUrl url = QUrl::fromLocalFile(ToText(folder));
    const bool opened = TestOpener() ? TestOpener()(url) : QDesktopServices::openUrl(url);
    if (!opened)
        throw std::runtime_error("The backups folder " + Quoted(folder) + " is not shown: no file manager opened it");
}

void SetFolderOpenerForTests(FolderOpener opener) { TestOpener() = std::move(opener); }

void SetBackupsFolderForTests(std::filesystem::path folder) { TestFolder() = std::move(folder); }
