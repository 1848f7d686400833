#include "startsound/StartupSound.h"

#include <algorithm>
#include <vector>

#include "fileio/File.h"
#include "vagcodec/VagHeader.h"

namespace startsound {

using fileio::DisplayPath;
using fileio::File;
using fileio::OpenMode;

namespace {

std::string Quoted(const std::filesystem::path& path) { return "\"" + DisplayPath(path) + "\""; }

// Whether the file holds "VAGp" at offset; a file that ends before does not.
bool HasVagMagicAt(File& file, std::uint64_t size, std::uint32_t offset) {
    if (size < std::uint64_t{offset} + vagcodec::MagicSize) return false;
    unsigned char magic[vagcodec::MagicSize];
    file.Seek(offset);
    file.Read(magic, sizeof magic);
    return vagcodec::StartsWithVagMagic(magic);
}

OpeningCheck CheckOpeningFile(File& file) {
    OpeningCheck check;
    check.size = file.Size();
    check.firstCopyIsVag = HasVagMagicAt(file, check.size, SoundStart);
    check.secondCopyIsVag = HasVagMagicAt(file, check.size, SecondSoundStart);
    return check;
}

// True when the insertion may go on: the file is as expected, or the user said so.
bool MayInsertInto(File& opening, const Confirm& confirm) {
    const OpeningCheck check = CheckOpeningFile(opening);
    return check.AsExpected() || (confirm && confirm(check));
}

void WriteNameBlock(File& file, std::uint32_t soundStart) {
    file.Seek(soundStart + SoundNameOffset);
    for (const char* part : {"Cold", "Boot", ".aif", "\0\0\0\0"}) file.Write(part, 4);
}

// From "Inserting into opening_plugin.rco..." to the size line.
void WriteSoundImage(File& opening, std::span<const unsigned char> image, const Log& log) {
    log("Inserting into opening_plugin.rco...");
    opening.Seek(SoundStart);
    opening.Write(image.data(), image.size());
    opening.Write(image.data(), image.size());

    log("Patching the fileheader now...");
    WriteNameBlock(opening, SoundStart);
    WriteNameBlock(opening, SecondSoundStart);
    log(opening.Size() == OpeningFileSize
            ? "All done!"
            : "The Filesize differes from the original File - something went wrong...Hey its not my fault.");
}

}  // namespace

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

ExtractOutcome ExtractStartupSound(const std::filesystem::path& opening, const Log& log) {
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

    // The whole sound is read before ColdBoot.vag is created: a file that
    // ends early leaves an earlier ColdBoot.vag as it was.
    std::vector<char> sound(SoundLength);
    try {
        input.Read(sound.data(), sound.size());
    } catch (const fileio::FileError&) {
        return ExtractOutcome::ReadFailed;
    }
    File file = File::Create(output);
    file.Write(sound.data(), sound.size());
    file.Close();
    input.Close();
    log("ColdBoot.vag has been extracted to " + DisplayPath(directory));
    return ExtractOutcome::Extracted;
}

InsertOutcome InsertStartupSound(const std::filesystem::path& opening, const std::filesystem::path& vag,
                                 const Log& log, const Confirm& confirm) {
    log("Opening File: " + DisplayPath(opening));
    log("Checking Filesize of " + DisplayPath(vag));
    File sound = File::Open(vag, OpenMode::ReadWrite);
    const std::uint64_t size = sound.Size();
    if (size > SoundLength) {
        log(DisplayPath(vag) + " is too big to insert!");
        sound.Close();
        return InsertOutcome::TooBig;
    }
    // The sound as it will be inserted: the file's bytes, filled up with zeros.
    std::vector<unsigned char> image(SoundLength, 0);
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
    if (!MayInsertInto(target, confirm)) return InsertOutcome::Declined;

    log(DisplayPath(vag) + " is <= the original\r\nPadding begins...");
    const std::uint64_t added = SoundLength - size;
    if (added > 0) {
        sound.Seek(size);
        sound.Write(image.data() + size, static_cast<std::size_t>(added));
    }
    log("Padding done! Added " + std::to_string(added) + " Byte");

    WriteSoundImage(target, image, log);
    target.Close();
    sound.Close();
    return InsertOutcome::Inserted;
}

InsertOutcome InsertSoundImage(const std::filesystem::path& opening, std::span<const unsigned char> image,
                               const Log& log, const Confirm& confirm) {
    if (image.size() != SoundLength)
        throw std::invalid_argument("a sound image of " + std::to_string(image.size()) + " bytes, not " +
                                    std::to_string(SoundLength));
    File target = File::Open(opening, OpenMode::ReadWrite);
    if (!MayInsertInto(target, confirm)) return InsertOutcome::Declined;
    WriteSoundImage(target, image, log);
    target.Close();
    return InsertOutcome::Inserted;
}

}  // namespace startsound
