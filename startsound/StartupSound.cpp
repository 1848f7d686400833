#include "startsound/StartupSound.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <optional>
#include <vector>

#include "backups/Backups.h"
#include "fileio/File.h"
#include "vagcodec/VagHeader.h"

namespace startsound {

using fileio::DisplayPath;
using fileio::File;
using fileio::OpenMode;

namespace {

using fileio::Quoted;

using Bytes = std::vector<unsigned char>;

// Whether the file holds "VAGp" at offset; a file that ends before does not.
bool HasVagMagicAt(std::span<const unsigned char> file, std::uint32_t offset) {
    return file.size() >= std::uint64_t{offset} + vagcodec::MagicSize &&
           vagcodec::StartsWithVagMagic(file.subspan(offset, vagcodec::MagicSize));
}

// The opening file, read whole, and whether the insertion may go on: the
// file is as expected, or the user said so.
bool MayInsertInto(const Bytes& opening, const Confirm& confirm) {
    const OpeningCheck check = CheckOpening(opening);
    return check.AsExpected() || (confirm && confirm(check));
}

constexpr unsigned char NameBlock[16] = {'C', 'o', 'l', 'd', 'B', 'o', 'o', 't', '.', 'a', 'i', 'f', 0, 0, 0, 0};

void WriteNameBlock(File& file, std::uint32_t soundStart) {
    file.Seek(soundStart + SoundNameOffset);
    for (std::size_t part = 0; part < sizeof NameBlock; part += 4) file.Write(NameBlock + part, 4);
}

// The opening file as the insertion leaves it: the image over both copies,
// each named.
Bytes Inserted(Bytes opening, std::span<const unsigned char> image) {
    opening.resize(std::max<std::size_t>(opening.size(), SecondSoundStart + SoundLength), 0);
    for (std::uint32_t start : {SoundStart, SecondSoundStart}) {
        std::copy(image.begin(), image.end(), opening.begin() + start);
        std::copy(std::begin(NameBlock), std::end(NameBlock), opening.begin() + start + SoundNameOffset);
    }
    return opening;
}

// Keeps a copy of the opening file unless the image leaves it as it is.
std::optional<backups::KeptCopy> KeepOpening(const File& file, const Bytes& opening,
                                             std::span<const unsigned char> image,
                                             const std::filesystem::path& backupsFolder) {
    if (Inserted(opening, image) == opening) return std::nullopt;
    return backups::Keep(backupsFolder, file, opening);
}

void LogNotes(const std::optional<backups::KeptCopy>& kept, const Log& log) {
    if (kept)
        for (const std::string& note : kept->notes) log(note);
}

// Refuses, before anything is read for writing, a file in the backups folder.
void RefuseBackup(const std::filesystem::path& file, const std::filesystem::path& backupsFolder, const char* nothing) {
    if (const auto why = backups::WhyNotToChange(file, backupsFolder)) throw RefusedError(nothing + (": " + *why));
}

// The same of a file once opened: what was opened is what would change.
void RefuseBackup(const File& file, const std::filesystem::path& backupsFolder, const char* nothing) {
    if (const auto why = backups::WhyNotToChange(file, backupsFolder)) throw RefusedError(nothing + (": " + *why));
}

// A failure once the insertion has begun to write, with where the files'
// earlier bytes are kept.
[[noreturn]] void ThrowPartlyInserted(const fileio::FileError& error, const std::filesystem::path& opening,
                                      const std::optional<backups::KeptCopy>& openingKept,
                                      const std::filesystem::path* vag = nullptr,
                                      const std::optional<std::filesystem::path>& vagKept = std::nullopt) {
    std::string text = std::string(error.what()) + "\nThe insertion stopped part way: " + Quoted(opening) +
                       " may hold part of the new sound.";
    if (openingKept) text += " What it held before is kept as " + Quoted(openingKept->path) + ".";
    if (vag && vagKept) text += " The VAG file " + Quoted(*vag) + " as it was before is kept as " + Quoted(*vagKept) + ".";
    throw PartlyInsertedError(error, text);
}

// From "Inserting into opening_plugin.rco..." to the flush and close of the
// file; the line the caller logs last: "All done!", or for a file of another
// size, the line that says so.
std::string WriteSoundImage(File& opening, std::span<const unsigned char> image, const Log& log) {
    log("Inserting into opening_plugin.rco...");
    opening.Seek(SoundStart);
    opening.Write(image.data(), image.size());
    opening.Write(image.data(), image.size());

    log("Patching the fileheader now...");
    WriteNameBlock(opening, SoundStart);
    WriteNameBlock(opening, SecondSoundStart);
    const bool asExpected = opening.Size() == OpeningFileSize;
    opening.Flush();
    opening.Close();
    return asExpected ? "All done!"
                      : "The Filesize differes from the original File - something went wrong...Hey its not my fault.";
}

// Removes a temporary ColdBoot.vag that an earlier stop left behind, unless
// a running extraction holds it.
void RemoveLeftover(const std::filesystem::path& temporary) {
    if (!fileio::FileExists(temporary)) return;
    try {
        File held = File::Open(temporary, OpenMode::ReadWrite);
        held.Close();
    } catch (const fileio::FileError&) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
}

}  // namespace

OpeningCheck CheckOpening(std::span<const unsigned char> file) {
    OpeningCheck check;
    check.size = file.size();
    check.firstCopyIsVag = HasVagMagicAt(file, SoundStart);
    check.secondCopyIsVag = HasVagMagicAt(file, SecondSoundStart);
    return check;
}

std::string Describe(const OpeningCheck& check) {
    std::vector<std::string> found;
    if (check.size != OpeningFileSize)
        found.push_back("it has " + std::to_string(check.size) + " bytes, not " + std::to_string(OpeningFileSize));
    if (!check.firstCopyIsVag && !check.secondCopyIsVag)
        found.push_back("neither copy of the sound (at bytes " + std::to_string(SoundStart) + " and " +
                        std::to_string(SecondSoundStart) + ") starts with a VAG header");
    else if (!check.firstCopyIsVag)
        found.push_back("the first copy of the sound (at byte " + std::to_string(SoundStart) +
                        ") does not start with a VAG header");
    else if (!check.secondCopyIsVag)
        found.push_back("the second copy of the sound (at byte " + std::to_string(SecondSoundStart) +
                        ") does not start with a VAG header");
    std::string text;
    for (const std::string& part : found) text += (text.empty() ? "" : "; ") + part;
    return text;
}

std::string WhyNotAVag(std::uint64_t size, std::span<const unsigned char> start) {
    if (size == 0) return "it is empty";
    if (size < vagcodec::HeaderSize)
        return "it has " + std::to_string(size) + (size == 1 ? " byte" : " bytes") + ", fewer than the " +
               std::to_string(vagcodec::HeaderSize) + " of a VAG header";
    if (!vagcodec::StartsWithVagMagic(start)) return "it does not start with \"VAGp\"";
    return "";
}

bool IsSoundFileToConvert(const std::filesystem::path& path) {
    // As UTF-16, which holds every name on every system.
    std::u16string extension = path.extension().u16string();
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    static constexpr std::u16string_view Converted[] = {u".wav", u".flac", u".ogg", u".mp3", u".m4a",
                                                         u".aac", u".aif", u".aiff", u".opus", u".caf"};
    if (std::find(std::begin(Converted), std::end(Converted), extension) == std::end(Converted)) return false;
    // A VAG under another name goes the way of every VAG.
    File file = File::Open(path, OpenMode::Read);
    std::array<unsigned char, vagcodec::MagicSize> start{};
    const std::size_t read = file.ReadUpTo(start.data(), start.size());
    file.Close();
    return !vagcodec::StartsWithVagMagic(std::span(start.data(), read));
}

ExtractResult ExtractStartupSound(const std::filesystem::path& opening, const Log& log,
                                  const std::filesystem::path& backupsFolder) {
    return ExtractStartupSound(opening, log, Confirm(), backupsFolder);
}

ExtractResult ExtractStartupSound(const std::filesystem::path& opening, const Log& log, const Confirm& confirm,
                                  const std::filesystem::path& backupsFolder) {
    RefuseBackup(opening, backupsFolder, "Nothing was extracted");
    log("Opening File: " + DisplayPath(opening));
    File input = File::Open(opening, OpenMode::Read);
    input.Seek(SoundStart);
    log(std::string("Extracting File: ") + ExtractedFileName);
    const std::filesystem::path directory = fileio::DirectoryPart(opening);
    const std::filesystem::path output = std::filesystem::path(directory) += ExtractedFileName;
    if (input.IsSameFileAs(output))
        throw RefusedError("Nothing was extracted: " + Quoted(opening) +
                           " is itself the ColdBoot.vag that the sound would be saved as. Choose the "
                           "opening_plugin.rco the sound comes from.");

    // The whole sound is read before ColdBoot.vag is opened: a file that
    // ends early leaves an earlier ColdBoot.vag as it was.
    Bytes sound(SoundLength);
    try {
        input.Read(sound.data(), sound.size());
    } catch (const fileio::FileError& error) {
        std::uint64_t size = SecondSoundStart;
        try {
            size = input.Size();
        } catch (const fileio::FileError&) {
        }
        if (size < SecondSoundStart)
            return {ExtractOutcome::ReadFailed, "the file has " + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
                                                    "; the sound ends at byte " + std::to_string(SecondSoundStart)};
        return {ExtractOutcome::ReadFailed, error.what()};
    }
    if (confirm) {
        // Where the sound ends the second copy begins: the input is there now.
        // A file that holds its header is read for it; a failed read throws.
        OpeningCheck check;
        check.size = input.Size();
        check.firstCopyIsVag = vagcodec::StartsWithVagMagic(sound);
        if (check.size >= std::uint64_t{SecondSoundStart} + vagcodec::MagicSize) {
            unsigned char magic[vagcodec::MagicSize];
            input.Read(magic, sizeof magic);
            check.secondCopyIsVag = vagcodec::StartsWithVagMagic(magic);
        }
        if (!check.AsExpected() && !confirm(check)) return {ExtractOutcome::Declined, {}};
    }
    RefuseBackup(output, backupsFolder, "Nothing was extracted");
    const std::filesystem::path temporary = std::filesystem::path(output) += ".partial";
    RemoveLeftover(temporary);
    std::optional<backups::KeptCopy> kept;
    if (fileio::FileExists(output)) {
        // An earlier ColdBoot.vag is read, kept and replaced under one hold.
        File file = File::Open(output, OpenMode::ReadWrite);
        RefuseBackup(file, backupsFolder, "Nothing was extracted");
        const Bytes earlier = backups::ReadForBackup(file);
        if (earlier != sound) {
            if (!earlier.empty()) kept = backups::Keep(backupsFolder, file, earlier);
            file.Seek(0);
            file.Write(sound.data(), sound.size());
            if (earlier.size() > sound.size()) file.Truncate(sound.size());
        }
        file.Flush();
        file.Close();
    } else {
        // A new ColdBoot.vag appears whole or not at all: written and flushed
        // under a temporary name, then renamed, never over another file.
        try {
            File file = File::Create(temporary);
            file.Write(sound.data(), sound.size());
            file.Flush();
            file.Close();
            fileio::RenameNew(temporary, output);
        } catch (const fileio::FileError&) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw;
        }
    }
    // ColdBoot.vag may be a new name in the folder.
    fileio::FlushFolder(directory);
    input.Close();
    LogNotes(kept, log);
    log("ColdBoot.vag has been extracted to " + DisplayPath(directory));
    if (kept) log("The earlier ColdBoot.vag is kept as " + DisplayPath(kept->path));
    return {ExtractOutcome::Extracted, {}};
}

InsertOutcome InsertStartupSound(const std::filesystem::path& opening, const std::filesystem::path& vag,
                                 const Log& log, const Confirm& confirm, const std::filesystem::path& backupsFolder) {
    RefuseBackup(opening, backupsFolder, "Nothing was inserted");
    RefuseBackup(vag, backupsFolder, "Nothing was inserted");
    log("Opening File: " + DisplayPath(opening));
    log("Checking Filesize of " + DisplayPath(vag));
    File sound = File::Open(vag, OpenMode::ReadWrite);
    RefuseBackup(sound, backupsFolder, "Nothing was inserted");
    const std::uint64_t size = sound.Size();
    if (size > SoundLength) {
        log(DisplayPath(vag) + " is too big to insert!");
        sound.Close();
        return InsertOutcome::TooBig;
    }
    // The sound as it will be inserted: the file's bytes, filled up with zeros.
    Bytes image(SoundLength, 0);
    if (size >= vagcodec::HeaderSize) sound.Read(image.data(), static_cast<std::size_t>(size));
    const std::string notAVag =
        WhyNotAVag(size, std::span(image.data(), static_cast<std::size_t>(std::min<std::uint64_t>(size, vagcodec::HeaderSize))));
    if (!notAVag.empty())
        throw RefusedError("Nothing was inserted: " + Quoted(vag) + " is not a VAG sound: " + notAVag + ".");
    if (sound.IsSameFileAs(opening))
        throw RefusedError("Nothing was inserted: the VAG file " + Quoted(vag) +
                           " is the opening_plugin.rco itself.");

    // Both files are open, and the opening file looked at, before either changes.
    File target = File::Open(opening, OpenMode::ReadWrite);
    RefuseBackup(target, backupsFolder, "Nothing was inserted");
    const Bytes before = backups::ReadForBackup(target);
    if (!MayInsertInto(before, confirm)) return InsertOutcome::Declined;
    // Both copies are kept before either file changes.
    const std::uint64_t added = SoundLength - size;
    std::optional<backups::KeptCopy> vagKept;
    if (added > 0) vagKept = backups::Keep(backupsFolder, sound, std::span(image.data(), static_cast<std::size_t>(size)));
    const std::optional<backups::KeptCopy> openingKept = KeepOpening(target, before, image, backupsFolder);
    LogNotes(vagKept, log);
    LogNotes(openingKept, log);

    log(DisplayPath(vag) + " is <= the original\r\nPadding begins...");
    try {
        if (added > 0) {
            sound.Seek(size);
            sound.Write(image.data() + size, static_cast<std::size_t>(added));
            sound.Flush();
        }
        log("Padding done! Added " + std::to_string(added) + " Byte");
        // The user's own VAG file has been filled up in place: where it is as it was.
        if (vagKept) log("The VAG file as it was before the padding is kept as " + DisplayPath(vagKept->path));

        const std::string last = WriteSoundImage(target, image, log);
        sound.Close();
        log(last);
    } catch (const fileio::FileError& error) {
        ThrowPartlyInserted(error, opening, openingKept, &vag,
                            vagKept ? std::optional(vagKept->path) : std::nullopt);
    }
    return InsertOutcome::Inserted;
}

InsertOutcome InsertSoundImage(const std::filesystem::path& opening, std::span<const unsigned char> image,
                               const Log& log, const Confirm& confirm, const std::filesystem::path& backupsFolder) {
    if (image.size() != SoundLength)
        throw std::invalid_argument("a sound image of " + std::to_string(image.size()) + " bytes, not " +
                                    std::to_string(SoundLength));
    RefuseBackup(opening, backupsFolder, "Nothing was inserted");
    File target = File::Open(opening, OpenMode::ReadWrite);
    RefuseBackup(target, backupsFolder, "Nothing was inserted");
    const Bytes before = backups::ReadForBackup(target);
    if (!MayInsertInto(before, confirm)) return InsertOutcome::Declined;
    const std::optional<backups::KeptCopy> kept = KeepOpening(target, before, image, backupsFolder);
    LogNotes(kept, log);
    std::string last;
    try {
        last = WriteSoundImage(target, image, log);
    } catch (const fileio::FileError& error) {
        ThrowPartlyInserted(error, opening, kept);
    }
    log(last);
    return InsertOutcome::Inserted;
}

}  // namespace startsound
