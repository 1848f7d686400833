/*
 * Builds the synthetic fixtures the tests share and runs helper programs for them. Pattern's
 * seeded generator is the base of most fixtures, so one seed gives the same bytes on every run.
 * FaultPlan installs a fileio fault hook that records each file operation and can fail one of
 * them. Replay applies those recorded steps to a Snapshot of a folder, which predicts what the
 * disk should hold after that fault. RunTestProgramCapturing starts a sibling executable with its
 * output sent to temporary files, waits for it, then reads those files.
 */
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// The spawned child receives the test program's own environment through this.
extern char** environ;
#endif

#include "startsound/StartupSound.h"
#include "vagcodec/VagHeader.h"

namespace testsupport {

TempDir::TempDir() {
    // The counter keeps names distinct within one process even when rand repeats a value.
    static unsigned counter = 0;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        root_ = base / ("quirnel-test-" + std::to_string(std::rand()) + "-" + std::to_string(++counter));
        // create_directory returns false when the name is already taken, for example by a folder
        // of another run, so the loop tries the next name. Other errors throw.
        if (std::filesystem::create_directory(root_)) break;
    }
}

TempDir::~TempDir() { RemoveTree(root_); }

void RemoveTree(const std::filesystem::path& folder) {
    std::error_code error;
    // An error, such as a missing folder, ends the loop quietly instead of throwing.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        // Write permission is added to each entry before remove_all. Errors on one entry are
        // ignored so the rest still get it.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

Bytes ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("test cannot read " + path.string());
    // istreambuf_iterator copies every byte unformatted, whitespace included. An empty file gives
    // empty Bytes.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The check comes after the write, so a failed open, which makes the write fail too, also
    // throws here.
    if (!out) throw std::runtime_error("test cannot write " + path.string());
}

Bytes Pattern(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    // The state takes xorshift32 steps with shifts 13, 17 and 5. Each byte is the top 8 bits of
    // the next state.
    std::uint32_t state = 2463534242u ^ (seed * 0x9E3779B9u);
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

Bytes OggPage(unsigned char flags, std::uint64_t granule, std::uint32_t sequence, const Bytes& packet,
              std::uint32_t serial) {
    // Capture pattern, stream structure version 0, then the header-type flags. The fields below
    // follow in little-endian order.
    Bytes page{'O', 'g', 'g', 'S', 0, flags};
    const auto append = [&page](std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) page.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    append(granule, 8);
    append(serial, 4);
    append(sequence, 4);
    // The CRC sits at offset 4+1+1+8+4+4 = 22, which is what the loop at the end fills.
    append(0, 4);  // the CRC, below
    page.push_back(1);
    // A single lacing value of packet.size(). A value of 255 would mean the packet continues, and
    // larger sizes wrap in the cast, hence the limit of 254.
    page.push_back(static_cast<unsigned char>(packet.size()));
    page.insert(page.end(), packet.begin(), packet.end());
    // Ogg's CRC-32: polynomial 0x04C11DB7, not reflected, from 0.
    std::uint32_t crc = 0;
    // The checksum covers the whole page while its own field is still zero.
    for (unsigned char byte : page) {
        crc ^= std::uint32_t{byte} << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<unsigned char>(crc >> (8 * i));
    return page;
}

Bytes VorbisIdentification(std::uint32_t rate) {
    // Type 1, "vorbis", a 4-byte version of 0 and 1 channel. With the rate and 3 zero bytes the
    // packet is 19 bytes.
    Bytes packet{1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 1};  // type, name, version 0, 1 channel
    for (int i = 0; i < 4; ++i) packet.push_back(static_cast<unsigned char>(rate >> (8 * i)));
    packet.insert(packet.end(), 3, 0);
    return packet;
}

Bytes Utf16Field(const std::u16string& text) {
    Bytes bytes;
    for (char16_t unit : text) {
        // Low byte first, so the field is UTF-16LE.
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

void Put(Bytes& bytes, std::size_t offset, const Bytes& part) {
    // A part reaching past the end grows the buffer. Any gap before offset is zero-filled.
    if (bytes.size() < offset + part.size()) bytes.resize(offset + part.size());
    std::copy(part.begin(), part.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t size) {
    // There is no bounds check: offset + size must not exceed bytes.size().
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

MenuFixture FullMenuFile(const menutext::LanguageProfile& profile) {
    MenuFixture fixture{Pattern(MenuFileSize, 7), {}};
    // The value runs 1 to 255 and then back to 1, so no unit is 0. It continues across slots, so
    // each slot's text differs.
    unsigned value = 1;
    for (int n = 0; n < menutext::SlotCount; ++n) {
        std::u16string units;
        std::string text;
        for (int i = 0; i < profile.places[n].limit; ++i) {
            units.push_back(static_cast<char16_t>(value));
            text.push_back(static_cast<char>(value));
            value = value % 255 + 1;
        }
        // The field takes 2 × limit + 2 bytes because of the 0 terminator unit.
        Put(fixture.bytes, profile.places[n].offset, Utf16Field(units));
        fixture.texts[n] = text;
    }
    return fixture;
}

std::array<int, 20> LimitsOf(const menutext::LanguageProfile& profile) {
    std::array<int, 20> limits{};
    // Slot n's limit goes to index n, so slot 1 is at index 0.
    for (int n = 0; n < menutext::SlotCount; ++n) limits[n] = profile.places[n].limit;
    return limits;
}

menutext::MenuSnapshot AsLoaded(const std::filesystem::path& path, const menutext::LanguageProfile& profile) {
    return menutext::SnapshotOf(ReadAll(path), profile);
}

std::array<std::string, 20> EditedTexts() {
    std::array<std::string, 20> texts;
    for (int n = 0; n < menutext::SlotCount; ++n)
        texts[n] = std::string(static_cast<std::size_t>(n % 4), static_cast<char>('A' + n));
    return texts;
}

Bytes PatchedField(const std::string& text, int limit) {
    std::string padded = text;
    // Shorter text is padded with spaces. Longer text is kept whole, not cut.
    if (static_cast<int>(padded.size()) < limit) padded.resize(static_cast<std::size_t>(limit), ' ');
    Bytes field;
    // Each character is the low byte, followed by a zero high byte.
    for (char character : padded) field.insert(field.end(), {static_cast<unsigned char>(character), 0});
    return field;
}

Bytes InsertedOpening(Bytes opening, const Bytes& sound) {
    Bytes copy = sound;
    // A 16-byte name block: the name and four zero bytes, written into the sound's copy before
    // both insertions.
    const Bytes name{'C', 'o', 'l', 'd', 'B', 'o', 'o', 't', '.', 'a', 'i', 'f', 0, 0, 0, 0};
    Put(copy, startsound::SoundNameOffset, name);
    // The same named copy goes at both starts. Put grows opening if a copy ends past it.
    Put(opening, startsound::SoundStart, copy);
    Put(opening, startsound::SecondSoundStart, copy);
    return opening;
}

Bytes VagSound(std::size_t size, unsigned seed) {
    Bytes bytes = Pattern(size, seed);
    vagcodec::VagHeader header;
    // The size must be at least vagcodec::HeaderSize or this subtraction wraps. The header then
    // overwrites the pattern's first bytes.
    header.dataSize = static_cast<std::uint32_t>(size - vagcodec::HeaderSize);
    header.sampleRate = 22050;
    const auto headerBytes = vagcodec::MakeVagHeader(header);
    Put(bytes, 0, Bytes(headerBytes.begin(), headerBytes.end()));
    return bytes;
}

Bytes OpeningFile(unsigned seed, std::size_t size) {
    Bytes bytes = Pattern(size, seed);
    for (std::size_t copy : {startsound::SoundStart, startsound::SecondSoundStart})
        if (copy + 4 <= size) Put(bytes, copy, {'V', 'A', 'G', 'p'});
    return bytes;
}

FaultPlan::FaultPlan(std::size_t failAt, fileio::Fault fault) {
    fileio::SetFaultHook([this, failAt, fault](const fileio::OperationInfo& info) {
        // progress is sampled before the step is recorded, and is 0 when no function was set.
        Step step{info.operation, info.path, info.offset, {}, info.size, progress ? progress() : 0,
                  info.newPath ? *info.newPath : std::filesystem::path()};
        if (info.data != nullptr) {
            const auto* data = static_cast<const unsigned char*>(info.data);
            // The written bytes are copied so that the step keeps them after the hook returns.
            step.data.assign(data, data + info.size);
        }
        steps_.push_back(std::move(step));
        // Counting from 1: the size after the push is the step's number. With failAt 3 only the
        // third operation gets fault. failAt 0 never matches, because the size is at least 1.
        return steps_.size() == failAt ? fault : fileio::Fault::None;
    });
}

FaultPlan::~FaultPlan() {
    // Clearing the hook stops later operations from calling a lambda that holds this destroyed
    // object.
    fileio::SetFaultHook(nullptr);
}

Folder Snapshot(const std::filesystem::path& folder) {
    Folder files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadAll(entry.path());
    return files;
}

Folder Replay(Folder folder, const std::vector<FaultPlan::Step>& steps, std::size_t failAt, fileio::Fault fault,
              const std::filesystem::path& root) {
    // failAt 0 replays every step. Otherwise steps 1 to failAt are replayed, the last of them as
    // failing.
    for (std::size_t i = 0; i < steps.size() && (failAt == 0 || i < failAt); ++i) {
        const FaultPlan::Step& step = steps[i];
        const bool failing = i + 1 == failAt;
        // Steps outside root leave the map unchanged, but a failing one still ends the replay.
        if (step.path.parent_path() != root) {
            if (failing) break;
            continue;
        }
        const std::string name = step.path.filename().string();
        // A create never truncates: that is a truncation of its own.
        if (step.operation == fileio::Operation::Create && !failing) folder[name];
        // The file is cut or zero-extended to the offset. A failing create, truncate or rename is
        // not applied.
        if (step.operation == fileio::Operation::Truncate && !failing) folder[name].resize(step.offset, 0);
        // A rename within root never replaces: the bytes take the new name.
        if (step.operation == fileio::Operation::Rename && !failing && step.newPath.parent_path() == root &&
            folder.count(name) && !folder.count(step.newPath.filename().string())) {
            folder[step.newPath.filename().string()] = folder[name];
            folder.erase(name);
        }
        if (step.operation == fileio::Operation::Write) {
            Bytes data = step.data;
            if (failing) {
                if (fault == fileio::Fault::Fail) break;
                // Fault::Fail writes nothing. Any other fault writes all but the last byte: 10
                // bytes at offset 4 leave 9 bytes at 4 to 12.
                data.resize(data.empty() ? 0 : data.size() - 1);
            }
            Bytes& file = folder[name];
            // A write past the end zero-fills the gap first.
            if (file.size() < step.offset) file.resize(step.offset, 0);
            Put(file, step.offset, data);
        }
        if (failing) break;
    }
    return folder;
}

std::vector<std::string> BackupNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (!entry.is_directory()) names.push_back(entry.path().filename().string());  // not the index
    // Sorted, so that tests can compare the names as a list.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> CopyNames(const std::filesystem::path& folder) {
    std::vector<std::string> names = BackupNames(folder);
    // Names ending in ".record" are dropped, leaving only the copies.
    std::erase_if(names, [](const std::string& name) { return name.ends_with(".record"); });
    return names;
}

ProgramRun RunTestProgramCapturing(const std::string& name, const std::vector<std::string>& args) {
    ProgramRun run;
    // The output files live in this TempDir, which is removed on return after they are read.
    TempDir folder;
    const std::filesystem::path out = folder / "stdout", err = folder / "stderr";
#ifdef _WIN32
    wchar_t self[32768];
    const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
    // A length of 32768 means the path was cut short, so the run gives up with status -1.
    if (length == 0 || length >= 32768) return run;
    const std::filesystem::path program = std::filesystem::path(std::wstring(self, length)).parent_path() / (name + ".exe");
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    // The arguments are UTF-8, whatever the system's code page.
    for (const std::string& arg : args) {
        std::wstring wide(arg.size(), L'\0');
        // Conversion yields no more wide units than input bytes, so arg.size() is enough room. The
        // string is then cut to the count returned, which is 0 on failure.
        wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, arg.data(), static_cast<int>(arg.size()),
                                                                 wide.data(), static_cast<int>(wide.size()))));
        commandLine += L" \"" + wide + L"\"";
    }
    // Handles created with this are inheritable. CreateProcessW is passed TRUE below so the child
    // gets them as its standard handles.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const auto create = [&](const std::filesystem::path& path) {
        return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    };
    HANDLE outFile = create(out), errFile = create(err);
    HANDLE inFile = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inFile;
    startup.hStdOutput = outFile;
    startup.hStdError = errFile;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        // The status stays -1 when the exit code cannot be read.
        if (GetExitCodeProcess(process.hProcess, &code)) run.status = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // Closed only after the child has ended, so the files are complete when read below.
    CloseHandle(outFile);
    CloseHandle(errFile);
    CloseHandle(inFile);
#else
    // /proc/self/exe gives the running test's own path, and the program is looked for beside it.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, which must outlive posix_spawn.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 0, 1 and 2 are opened in the child only: /dev/null, then the two capture files.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return run;
    // A child ended by a signal reports -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    const auto text = [](const std::filesystem::path& path) {
        // A capture file that was never created reads as empty text.
        if (!std::filesystem::exists(path)) return std::string();
        const Bytes bytes = ReadAll(path);
        return std::string(bytes.begin(), bytes.end());
    };
    run.out = text(out);
    run.err = text(err);
    return run;
}

int RunTestProgram(const std::string& name, const std::vector<std::string>& args) {
    return RunTestProgramCapturing(name, args).status;
}

}  // namespace testsupport
