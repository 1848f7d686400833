// The portable half of the file layer: the test seam, the open-file count and
// the error texts. The system calls live in Unix/File.inc and Windows/File.inc.
#include "fileio/File.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace fileio {
namespace os {
using Handle = std::intptr_t;
// Every call returns 0 on success, or the system's error code, or one of these.
constexpr int kInUse = -1;      // the file is held for exclusive use by another program
// -2 is left out here: the portable half below uses it as kInjected, and -9 as kPastLargest, so
// each negative code names exactly one reason in Reason.
constexpr int kInUseHere = -3;  // ... by this program
constexpr int kFolder = -4;     // the name is no regular file, but one of these
constexpr int kPipe = -5;
constexpr int kDevice = -6;
constexpr int kNotRegular = -7;  // a kind of its own (a socket, for example)
constexpr int kNameTaken = -8;  // a rename: the new name is taken
// Open, OpenShared and OpenOrCreate open only a regular file, and never wait
// on what is not one. On success, id says which file it is, and names how
// many names it has.
int Open(const std::filesystem::path& path, OpenMode mode, Handle& handle, FileId& id, std::uint64_t& names);
int OpenShared(const std::filesystem::path& path, Handle& handle, FileId& id, std::uint64_t& names);
int OpenOrCreate(const std::filesystem::path& path, Handle& handle, FileId& id, std::uint64_t& names);
// Which file path names, without opening it for reading or writing.
int Identify(const std::filesystem::path& path, FileId& id);
// Whether this program holds the file open: told to the system half by the
// portable half, which keeps the count.
bool HeldHere(const FileId& id);
// ReadAt and WriteAt begin at offset, whatever the handle's own position, and
// loop until size bytes have moved, the file ends, or an error.
int ReadAt(Handle handle, std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done);
int WriteAt(Handle handle, std::uint64_t offset, const void* buffer, std::size_t size, std::size_t& done);
int Truncate(Handle handle, std::uint64_t size);
int Flush(Handle handle);
int FlushFolder(const std::filesystem::path& folder);
int RenameNew(const std::filesystem::path& from, const std::filesystem::path& to);
bool MakeReadOnly(const std::filesystem::path& path);
int Size(Handle handle, std::uint64_t& size);
int Close(Handle handle);
bool IsRegularFile(const std::filesystem::path& path);
std::string ErrorText(int code);
std::filesystem::path DirectoryPart(const std::filesystem::path& path);
std::string DisplayPath(const std::filesystem::path& path);
}  // namespace os
}  // namespace fileio

#ifdef _WIN32
#include "Windows/File.inc"
#else
#include "Unix/File.inc"
#endif

namespace fileio {
namespace {

// Returned in place of a system call when the fault hook asks for a failure; the system call is
// then skipped or its result is replaced.
constexpr int kInjected = -2;
// Set without any system call for a Seek or Truncate beyond INT64_MAX.
constexpr int kPastLargest = -9;  // a position no file can have

// The files this program holds open, so that a refusal can say whose hold it was.
std::mutex heldMutex;
// Built on first use as a function-local static. Held itself does not lock, so every caller holds
// heldMutex while using it.
std::vector<FileId>& Held() {
    static std::vector<FileId> held;
    return held;
}

// A file opened twice is pushed twice, so HeldHere stays true until its last handle is released.
void Hold(const FileId& id) {
    std::lock_guard lock(heldMutex);
    Held().push_back(id);
}

// Only the first matching entry is erased, matching one Hold for each open handle.
void Unhold(const FileId& id) {
    std::lock_guard lock(heldMutex);
    auto& held = Held();
    for (auto it = held.begin(); it != held.end(); ++it)
        if (*it == id) {
            held.erase(it);
            return;
        }
}

// Holds no hook until SetFaultHook gives one, and Ask then returns Fault::None for every
// operation.
FaultHook& Hook() {
    static FaultHook hook;
    return hook;
}

// Raised only in the File constructor and lowered only in Release and Close, once for each handle.
std::atomic<int> openFiles{0};

Fault Ask(const OperationInfo& operation) {
    const FaultHook& hook = Hook();
    return hook ? hook(operation) : Fault::None;
}

// The program's own codes get fixed texts; every other code is taken as the system's and passed to
// os::ErrorText.
std::string Reason(int code) {
    switch (code) {
        case os::kInUse: return "the file is in use by another program";
        case os::kInUseHere: return "the file is already open in this program";
        case os::kFolder: return "it is a folder, not a file";
        case os::kPipe: return "it is a pipe, not a file";
        case os::kDevice: return "it is a device, not a file";
        case os::kNotRegular: return "it is not a regular file";
        case os::kNameTaken: return "a file of that name exists already";
        case kInjected: return "simulated failure";
        case kPastLargest: return "no file reaches that far";
        default: return os::ErrorText(code);
    }
}

// Only the hold, kind and name-taken codes map to a refusal. Injected failures and system errors
// give Refusal::None.
Refusal RefusalOf(int code) {
    switch (code) {
        case os::kInUse: return Refusal::InUseElsewhere;
        case os::kInUseHere: return Refusal::InUseHere;
        case os::kFolder:
        case os::kPipe:
        case os::kDevice:
        case os::kNotRegular: return Refusal::NotAFile;
        case os::kNameTaken: return Refusal::NameTaken;
        default: return Refusal::None;
    }
}

// The empty text is reached only for a value outside the three enumerators.
const char* ModeText(OpenMode mode) {
    switch (mode) {
        case OpenMode::Read: return "reading";
        case OpenMode::Write: return "writing";
        case OpenMode::ReadWrite: return "reading and writing";
    }
    return "";
}

}  // namespace

std::string Quoted(const std::filesystem::path& path) { return "\"" + DisplayPath(path) + "\""; }

namespace os {
// A linear scan under the same lock as Hold and Unhold. The system half calls it to tell a hold by
// this program from one by another.
bool HeldHere(const FileId& id) {
    std::lock_guard lock(heldMutex);
    for (const FileId& held : Held())
        if (held == id) return true;
    return false;
}
}  // namespace os

// When no separate reason is given, the whole message serves as the reason.
FileError::FileError(ErrorKind kind, std::filesystem::path path, const std::string& text, Refusal refusal,
                     std::string reason)
    : std::runtime_error(text),
      kind_(kind),
      path_(std::move(path)),
      refusal_(refusal),
      reason_(reason.empty() ? text : std::move(reason)) {}

// This is the only constructor that counts and holds, and the open functions call it only after
// the system call succeeded, so a failed open is never counted.
File::File(std::filesystem::path path, Handle handle, const FileId& id, std::uint64_t names)
    : path_(std::move(path)), handle_(handle), id_(id), names_(names) {
    ++openFiles;
    Hold(id_);
}

// The handle moves and the source is left with kNoHandle, so its destructor neither closes, lowers
// the count nor unholds. The one count and hold entry pass to the new object.
File::File(File&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(std::exchange(other.handle_, kNoHandle)),
      position_(other.position_),
      id_(other.id_),
      names_(other.names_),
      openedPath_(std::move(other.openedPath_)) {}

// Release first closes and unholds this object's own handle before taking over the other's. The
// self-check keeps a self-move from closing the handle it would then keep.
File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Release();
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, kNoHandle);
        position_ = other.position_;
        id_ = other.id_;
        names_ = other.names_;
        openedPath_ = std::move(other.openedPath_);
    }
    return *this;
}

File::~File() { Release(); }

// os::Close's result is dropped, because the destructor calls this and must not throw. Close is
// the way to learn whether closing failed.
void File::Release() noexcept {
    if (handle_ == kNoHandle) return;
    os::Close(std::exchange(handle_, kNoHandle));
    --openFiles;
    Unhold(id_);
}

// names starts at 1 and is overwritten by the system half on success. An injected fault skips
// os::Open entirely, so no handle exists to be closed.
File File::Open(const std::filesystem::path& path, OpenMode mode) {
    Handle handle = kNoHandle;
    FileId id;
    std::uint64_t names = 1;
    int error = Ask({Operation::Open, path}) == Fault::None ? os::Open(path, mode, handle, id, names) : kInjected;
    if (error != 0)
        throw FileError(ErrorKind::Open, path,
                        "Cannot open " + Quoted(path) + " for " + ModeText(mode) + ": " + Reason(error),
                        RefusalOf(error), Reason(error));
    return File(path, handle, id, names);
}

// The message says "for reading", because a shared open gives no mode.
File File::OpenShared(const std::filesystem::path& path) {
    Handle handle = kNoHandle;
    FileId id;
    std::uint64_t names = 1;
    int error = Ask({Operation::Open, path}) == Fault::None ? os::OpenShared(path, handle, id, names) : kInjected;
    if (error != 0)
        throw FileError(ErrorKind::Open, path,
                        "Cannot open " + Quoted(path) + " for " + ModeText(OpenMode::Read) + ": " + Reason(error),
                        RefusalOf(error), Reason(error));
    return File(path, handle, id, names);
}

// The hook is asked about Create, not Open, so a test can fail creation apart from opening.
File File::OpenOrCreate(const std::filesystem::path& path) {
    Handle handle = kNoHandle;
    FileId id;
    std::uint64_t names = 1;
    int error =
        Ask({Operation::Create, path}) == Fault::None ? os::OpenOrCreate(path, handle, id, names) : kInjected;
    if (error != 0)
        throw FileError(ErrorKind::Create, path, "Cannot create " + Quoted(path) + ": " + Reason(error),
                        RefusalOf(error), Reason(error));
    return File(path, handle, id, names);
}

File File::Create(const std::filesystem::path& path) {
    // Truncated only once the file is held: one held elsewhere stays whole.
    File file = OpenOrCreate(path);
    // If Truncate throws, the local File is destroyed while the exception unwinds, closing the
    // handle and undoing the count.
    file.Truncate(0);
    return file;
}

// Only the position changes; no system call is made. A position past the end is accepted and takes
// effect at the next read or write.
void File::Seek(std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(INT64_MAX))
        throw FileError(ErrorKind::Seek, path_,
                        "Cannot go to byte " + std::to_string(offset) + " of " + Quoted(path_) + ": " +
                            Reason(kPastLargest),
                        Refusal::None, Reason(kPastLargest));
    position_ = offset;
}

// Reads start at position_, not at the handle's own position. The position moves by the bytes done
// even when an error follows, so a retry starts after what was read. Fault::Short reads one byte
// less than asked.
std::size_t File::ReadUpTo(void* buffer, std::size_t size) {
    std::size_t done = 0;
    int error = 0;
    switch (Ask({Operation::Read, path_, position_, nullptr, size})) {
        case Fault::None: error = os::ReadAt(handle_, position_, buffer, size, done); break;
        case Fault::Fail: error = kInjected; break;
        case Fault::Short: error = os::ReadAt(handle_, position_, buffer, size > 0 ? size - 1 : 0, done); break;
        case Fault::Corrupt: error = os::ReadAt(handle_, position_, buffer, size, done); break;  // for writes only
    }
    position_ += done;
    if (error != 0)
        throw FileError(ErrorKind::Read, path_, "Cannot read from " + Quoted(path_) + ": " + Reason(error),
                        Refusal::None, Reason(error));
    return done;
}

// start is kept because ReadUpTo moves position_. Any shortfall without an error means the file
// ended, so position_ is then the file's end.
void File::Read(void* buffer, std::size_t size) {
    const std::uint64_t start = position_;
    if (ReadUpTo(buffer, size) < size)
        throw FileError(ErrorKind::Read, path_,
                        "Cannot read " + std::to_string(size) + " bytes from byte " + std::to_string(start) +
                            " of " + Quoted(path_) + ": the file ends at byte " + std::to_string(position_),
                        Refusal::None, "the file ends at byte " + std::to_string(position_));
}

// Fault::Short writes one byte less and always fails. Fault::Corrupt flips the low bit of the
// first byte in a copy, leaving the caller's buffer unchanged, and reports success. A shortfall
// with no error is put down to a full disk.
void File::Write(const void* buffer, std::size_t size) {
    const std::uint64_t start = position_;
    std::size_t done = 0;
    int error = 0;
    switch (Ask({Operation::Write, path_, position_, buffer, size})) {
        case Fault::None: error = os::WriteAt(handle_, position_, buffer, size, done); break;
        case Fault::Fail: error = kInjected; break;
        case Fault::Short:
            error = os::WriteAt(handle_, position_, buffer, size > 0 ? size - 1 : 0, done);
            if (error == 0) error = kInjected;
            break;
        case Fault::Corrupt: {
            std::vector<unsigned char> changed(static_cast<const unsigned char*>(buffer),
                                               static_cast<const unsigned char*>(buffer) + size);
            if (!changed.empty()) changed[0] ^= 1;
            error = os::WriteAt(handle_, position_, changed.data(), size, done);
            break;
        }
    }
    position_ += done;
    if (error != 0 || done < size)
        throw FileError(ErrorKind::Write, path_,
                        "Cannot write " + std::to_string(size) + " bytes at byte " + std::to_string(start) +
                            " of " + Quoted(path_) + " (" + std::to_string(done) +
                            " written): " + (error != 0 ? Reason(error) : "the disk may be full"),
                        Refusal::None, error != 0 ? Reason(error) : "the disk may be full");
}

// The fault hook is not asked here. A failure is reported as a Read error.
std::uint64_t File::Size() {
    std::uint64_t size = 0;
    if (int error = os::Size(handle_, size); error != 0)
        throw FileError(ErrorKind::Read, path_, "Cannot get the size of " + Quoted(path_) + ": " + Reason(error),
                        Refusal::None, Reason(error));
    return size;
}

void File::Truncate(std::uint64_t size) {
    // Starts as kPastLargest, so a size over INT64_MAX fails without asking the hook or calling
    // the system.
    int error = kPastLargest;
    if (size <= static_cast<std::uint64_t>(INT64_MAX))
        error = Ask({Operation::Truncate, path_, size}) == Fault::None ? os::Truncate(handle_, size) : kInjected;
    if (error != 0)
        throw FileError(ErrorKind::Truncate, path_,
                        "Cannot set the size of " + Quoted(path_) + " to " + std::to_string(size) +
                            " bytes: " + Reason(error),
                        Refusal::None, Reason(error));
}

void File::Flush() {
    const int error = Ask({Operation::Flush, path_}) == Fault::None ? os::Flush(handle_) : kInjected;
    if (error != 0)
        throw FileError(ErrorKind::Flush, path_, "Cannot flush " + Quoted(path_) + " to the disk: " + Reason(error),
                        Refusal::None, Reason(error));
}

// False once the handle is closed. Files are compared by FileId, not by path, so another name for
// the same file matches.
bool File::IsSameFileAs(const std::filesystem::path& path) const {
    FileId other;
    return handle_ != kNoHandle && os::Identify(path, other) == 0 && other == id_;
}

// The hook is asked first, but the real close always happens. The count and hold are dropped
// before any throw, so after a failed Close the File is closed and its destructor does nothing.
void File::Close() {
    if (handle_ == kNoHandle) return;
    const bool fails = Ask({Operation::Close, path_}) != Fault::None;
    int error = os::Close(std::exchange(handle_, kNoHandle));
    if (fails) error = kInjected;
    --openFiles;
    Unhold(id_);
    if (error != 0)
        throw FileError(ErrorKind::Close, path_, "Cannot close " + Quoted(path_) + ": " + Reason(error),
                        Refusal::None, Reason(error));
}

bool FileExists(const std::filesystem::path& path) { return os::IsRegularFile(path); }

std::filesystem::path DirectoryPart(const std::filesystem::path& path) { return os::DirectoryPart(path); }

// A path put together from parts ("C:/Users/x/Backups" / "ColdBoot.vag")
// shows with the system's separators only: on Windows every '/' as '\'.
std::string DisplayPath(const std::filesystem::path& path) {
    std::filesystem::path shown = path;
    return os::DisplayPath(shown.make_preferred());
}

void FlushFolder(const std::filesystem::path& folder) {
    const int error = Ask({Operation::Flush, folder}) == Fault::None ? os::FlushFolder(folder) : kInjected;
    if (error != 0)
        throw FileError(ErrorKind::Flush, folder,
                        "Cannot flush the folder " + Quoted(folder) + " to the disk: " + Reason(error),
                        Refusal::None, Reason(error));
}

void RenameNew(const std::filesystem::path& from, const std::filesystem::path& to) {
    const int error =
        Ask({Operation::Rename, from, 0, nullptr, 0, &to}) == Fault::None ? os::RenameNew(from, to) : kInjected;
    if (error != 0)
        throw FileError(ErrorKind::Rename, from,
                        "Cannot rename " + Quoted(from) + " to " + Quoted(to) + ": " + Reason(error),
                        RefusalOf(error), Reason(error));
}

// An empty path stands for the current folder. The answer is false when either path cannot be
// identified.
bool IsSameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    FileId first, second;
    return os::Identify(a.empty() ? "." : a, first) == 0 && os::Identify(b.empty() ? "." : b, second) == 0 &&
           first == second;
}

// A bare file name such as "ColdBoot.vag" gives ".", so callers always get a folder they can use.
std::filesystem::path FolderOf(const std::filesystem::path& file) {
    const std::filesystem::path parent = file.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

bool MakeReadOnly(const std::filesystem::path& path) { return os::MakeReadOnly(path); }

// Replaces any earlier hook. A hook that tests false turns injection off again, since Ask then
// returns Fault::None.
void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

// Counts handles now open through File, for checking that none were left open.
int OpenFileCount() { return openFiles; }

}  // namespace fileio
