// Which file an open or a path is, whatever its spelling: the path the system
// names an open file by, and whether it is one of the files in a folder. The
// system calls live in Unix/FileIdentity.inc and Windows/FileIdentity.inc.
#include <system_error>

#include "fileio/File.h"

namespace fileio::os {
using Handle = std::intptr_t;
// Every call returns 0 on success, or the system's error code.
// The path the system names an open file by.
int HandlePath(Handle handle, std::filesystem::path& path);
// The same for the file path names, opened without being held.
int PathOf(const std::filesystem::path& path, std::filesystem::path& resolved);
// Which file path names, links followed, and how many names it has.
int IdentifyNamed(const std::filesystem::path& path, FileId& id, std::uint64_t& names);
// Which file a folder's entry is, a link itself and not what it points to.
int IdentifyEntry(const std::filesystem::path& path, FileId& id);
bool SamePathText(const std::filesystem::path& a, const std::filesystem::path& b);
}  // namespace fileio::os

#ifdef _WIN32
#include "Windows/FileIdentity.inc"
#else
#include "Unix/FileIdentity.inc"
#endif

namespace fileio {
namespace {

// Where the system cannot name a file: the path as given, absolute and tidied.
std::filesystem::path Tidied(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
}

// The entry of folder that is the file id; the folder is read, no file opened.
std::optional<std::filesystem::path> EntryOf(const std::filesystem::path& folder, const FileId& id) {
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::end(it);
         it.increment(error)) {
        FileId entry;
        if (os::IdentifyEntry(it->path(), entry) == 0 && entry == id) return it->path();
    }
    return std::nullopt;
}

// The name in folder of a file known by its resolved path, its identity and
// its number of names.
std::optional<std::filesystem::path> NameIn(const std::filesystem::path& folder, const std::filesystem::path& resolved,
                                            const FileId& id, std::uint64_t names) {
    if (folder.empty()) return std::nullopt;
    if (resolved.has_filename() && IsSameFolder(FolderOf(resolved), folder)) return folder / resolved.filename();
    // Another name elsewhere: a hard link, which only its identity tells.
    if (names > 1) return EntryOf(folder, id);
    return std::nullopt;
}

}  // namespace

const std::filesystem::path& File::OpenedPath() const {
    if (!openedPath_) {
        std::filesystem::path resolved;
        if (handle_ == kNoHandle || os::HandlePath(handle_, resolved) != 0) resolved = Tidied(path_);
        openedPath_ = std::move(resolved);
    }
    return *openedPath_;
}

std::optional<std::filesystem::path> OpenedPathOf(const std::filesystem::path& path) {
    FileId id;
    std::uint64_t names = 0;
    if (os::IdentifyNamed(path, id, names) != 0) return std::nullopt;
    std::filesystem::path resolved;
    if (os::PathOf(path, resolved) != 0) resolved = Tidied(path);
    return resolved;
}

std::optional<std::filesystem::path> NameInFolder(const File& file, const std::filesystem::path& folder) {
    if (!file.IsOpen()) return std::nullopt;
    return NameIn(folder, file.OpenedPath(), file.Id(), file.NameCount());
}

std::optional<std::filesystem::path> NameInFolder(const std::filesystem::path& file,
                                                  const std::filesystem::path& folder) {
    FileId id;
    std::uint64_t names = 0;
    if (folder.empty() || os::IdentifyNamed(file, id, names) != 0) return std::nullopt;
    std::filesystem::path resolved;
    if (os::PathOf(file, resolved) != 0) resolved = Tidied(file);
    return NameIn(folder, resolved, id, names);
}

bool SamePathText(const std::filesystem::path& a, const std::filesystem::path& b) { return os::SamePathText(a, b); }

}  // namespace fileio
