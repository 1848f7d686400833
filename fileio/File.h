// The program's one way to touch files. Every open and create takes the file
// for exclusive use while an action works on it, as far as the system allows:
// - On Windows the file is opened with a share mode of 0: the system refuses
//   every other open of it, by any program, until it is closed.
// - Elsewhere the file holds an flock(2) lock, which is advisory: it keeps out
//   every program that locks the file too (this one, flock(1), and others
//   that lock), not one that opens and writes it without locking.
// Either way a second open by this program fails while the file is held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace fileio {

enum class ErrorKind { Open, Create, Read, Write, Seek, Truncate, Flush, Close, Rename };

// Why an open or a create was refused, where the program knows better than
// the system's own text.
enum class Refusal {
    None,             // another reason: the system's text says which
    InUseElsewhere,   // another program holds the file
    InUseHere,        // this program holds the file already
    NotAFile,         // a folder, a pipe, a device
    NameTaken,        // a rename: a file of the new name exists already
};

// What a failed file operation throws. what() is the text the user sees:
// what failed, on which file, and why.
class FileError : public std::runtime_error {
public:
    FileError(ErrorKind kind, std::filesystem::path path, const std::string& text, Refusal refusal = Refusal::None,
              std::string reason = {});
    ErrorKind kind() const { return kind_; }
    const std::filesystem::path& path() const { return path_; }
    Refusal refusal() const { return refusal_; }
    // Why, without what and on which file: "No space left on device". The
    // whole text when none was given apart.
    const std::string& reason() const { return reason_; }

private:
    ErrorKind kind_;
    std::filesystem::path path_;
    Refusal refusal_;
    std::string reason_;
};

enum class OpenMode { Read, Write, ReadWrite };

// Which file an open names, whatever the name: the device or volume and the
// file's number on it.
struct FileId {
    std::uint64_t volume = 0, index = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

// An open file, held for exclusive use until it is closed or destroyed.
class File {
public:
    // Opens an existing regular file; never creates or truncates it. A folder,
    // a pipe or a device is refused without waiting on it.
    static File Open(const std::filesystem::path& path, OpenMode mode);
    // Opens a file for reading and writing, creating an empty one when there
    // is none; never truncates. An existing file keeps its attributes (on
    // Windows a hidden or system file stays so, and is not refused).
    static File OpenOrCreate(const std::filesystem::path& path);
    // OpenOrCreate, then Truncate(0): a file of that name is replaced. One that
    // is held elsewhere, or is no regular file, is left untouched.
    static File Create(const std::filesystem::path& path);
    // Opens an existing regular file for reading only, held so that no one
    // writes it meanwhile while others may read it too (flock LOCK_SH; on
    // Windows FILE_SHARE_READ). Refused with Refusal::InUseElsewhere while
    // another program holds it for its exclusive use.
    static File OpenShared(const std::filesystem::path& path);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Sets where the next read or write begins. No system call: every read
    // and write names its position itself.
    void Seek(std::uint64_t offset);
    // Reads exactly size bytes, or throws.
    void Read(void* buffer, std::size_t size);
    // Reads up to size bytes; returns fewer only where the file ends.
    std::size_t ReadUpTo(void* buffer, std::size_t size);
    // Writes exactly size bytes, or throws; what was written before stays.
    void Write(const void* buffer, std::size_t size);
    std::uint64_t Size();
    // Cuts the file to size bytes, or fills it up with zero bytes to size.
    void Truncate(std::uint64_t size);
    // Returns once everything written is on the disk itself (fsync,
    // FlushFileBuffers): what was written lasts a power cut after it.
    void Flush();
    // True when path names this very file, under whatever name (another case
    // on Windows, a link); false when it names another file or none.
    bool IsSameFileAs(const std::filesystem::path& path) const;
    // The path the system names this open file by: absolute, every link and
    // ".." resolved (Linux: /proc/self/fd; Windows: the handle's final path,
    // without "\\?\"). Asked once, then remembered. Where the system cannot
    // tell, the path it was opened by, made absolute and tidied.
    const std::filesystem::path& OpenedPath() const;
    // Which file this is, and how many names (hard links) it had when opened.
    const FileId& Id() const { return id_; }
    std::uint64_t NameCount() const { return names_; }
    // Closes now and reports a failure; the destructor closes silently.
    void Close();

    const std::filesystem::path& path() const { return path_; }
    bool IsOpen() const { return handle_ != kNoHandle; }

private:
    using Handle = std::intptr_t;
    static constexpr Handle kNoHandle = -1;
    File(std::filesystem::path path, Handle handle, const FileId& id, std::uint64_t names);
    void Release() noexcept;

    std::filesystem::path path_;
    Handle handle_ = kNoHandle;
    std::uint64_t position_ = 0;
    FileId id_;
    std::uint64_t names_ = 1;
    mutable std::optional<std::filesystem::path> openedPath_;
};

// True for an existing regular file; a directory is not a file.
bool FileExists(const std::filesystem::path& path);

// The path up to and including its last separator (on Windows also a drive
// such as "C:"); empty for a bare file name. A file name appended to it names
// a file in the same folder.
std::filesystem::path DirectoryPart(const std::filesystem::path& path);

// The path as the user chose it, with the system's separators (on Windows a
// backslash for every slash), as UTF-8 text for logs and messages.
std::string DisplayPath(const std::filesystem::path& path);

// The path as messages name a file: its DisplayPath in double quotes.
std::string Quoted(const std::filesystem::path& path);

// Makes the names in a folder last a power cut: a file created or renamed in
// it is found there afterwards. Linux needs this besides the file's own
// Flush. On Windows the names are carried by other calls: the memory-stick
// file systems (FAT32, exFAT) keep a file's name and size in its folder
// entry, which the file's own Flush (FlushFileBuffers) writes out with its
// data, and RenameNew returns only once the rename is on the disk
// (MOVEFILE_WRITE_THROUGH). The folder itself is flushed as well where
// Windows lets a program open a folder for writing (NTFS does, as
// administrator); where it does not, that is no failure. An empty path is
// the working folder.
void FlushFolder(const std::filesystem::path& folder);

// The path the system names the file at path by once it is opened (see
// File::OpenedPath), without holding it; none when there is no such file.
std::optional<std::filesystem::path> OpenedPathOf(const std::filesystem::path& path);

// The name in folder of the very file that file is, by identity (device and
// file number; volume and file index): the file opened through the folder
// itself, through a symbolic link, ".." or any other spelling, or a hard link
// elsewhere to a file in the folder. None when no name in folder is it. The
// folder is listed only for a file of more than one name.
std::optional<std::filesystem::path> NameInFolder(const File& file, const std::filesystem::path& folder);
// The same for the file path names now (links followed); none when there is
// no such file.
std::optional<std::filesystem::path> NameInFolder(const std::filesystem::path& file,
                                                  const std::filesystem::path& folder);

// True when both are the same path text: on Windows, whose names ignore
// case, without case (and with either separator); elsewhere byte for byte.
bool SamePathText(const std::filesystem::path& a, const std::filesystem::path& b);

// True when both paths name the same existing folder, however spelled
// (another case, a link, "..", a relative path); false when either is none.
bool IsSameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

// The folder a file's path names it in: its parent, or the working folder
// for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& file);

// Takes the right to write away from a file (its write bits, its read-only
// attribute on Windows), as far as the system lets this program; false
// when it could not. Not asked of the test seam: a file left writable is
// no fault of the action's.
bool MakeReadOnly(const std::filesystem::path& path);

// Renames from to to, in one step: to never names a part-written file. Never
// replaces a file named to: then fails with Refusal::NameTaken.
void RenameNew(const std::filesystem::path& from, const std::filesystem::path& to);

// Test seam: every open, create, read, write, truncation, flush, close and
// rename first asks the hook, which can let it run, make it fail, or make a
// read or write fall one byte short (a short read or write really moves one
// byte less, so the disk shows what a real one leaves), or make a write land
// with its first byte changed and report success, as a faulty disk or driver
// would (Corrupt: the write's own buffer is left alone). A failing close
// closes the file all the same, as a real one does. Create stands for
// OpenOrCreate, which never truncates; Flush also for FlushFolder, whose path
// is the folder.
enum class Operation { Open, Create, Read, Write, Truncate, Flush, Close, Rename };
enum class Fault { None, Fail, Short, Corrupt };
struct OperationInfo {
    Operation operation;
    const std::filesystem::path& path;
    std::uint64_t offset = 0;      // reads and writes: where they begin; truncations: the new size
    const void* data = nullptr;    // writes: the bytes to be written
    std::size_t size = 0;          // reads and writes: the bytes asked for
    const std::filesystem::path* newPath = nullptr;  // renames: the new name
};
using FaultHook = std::function<Fault(const OperationInfo& operation)>;
void SetFaultHook(FaultHook hook);   // an empty hook removes it
int OpenFileCount();                 // files open right now, in this process

}  // namespace fileio
