#include "startsound/StartupSound.h"

#include <vector>

#include "fileio/File.h"

namespace startsound {

using fileio::DisplayPath;
using fileio::File;
using fileio::OpenMode;

ExtractOutcome ExtractStartupSound(const std::filesystem::path& opening, const Log& log) {
    log("Opening File: " + DisplayPath(opening));
    File input = File::Open(opening, OpenMode::Read);
    input.Seek(SoundStart);
    log(std::string("Extracting File: ") + ExtractedFileName);
    const std::filesystem::path directory = fileio::DirectoryPart(opening);
    File output = File::Create(std::filesystem::path(directory) += ExtractedFileName);

    // The whole sound is read before anything is written, so a short input
    // leaves an empty file rather than a truncated sound that looks complete.
    std::vector<char> sound(SoundLength);
    try {
        input.Read(sound.data(), sound.size());
    } catch (const fileio::FileError&) {
        return ExtractOutcome::ReadFailed;
    }
    output.Write(sound.data(), sound.size());
    output.Close();
    input.Close();
    log("ColdBoot.vag has been extracted to " + DisplayPath(directory));
    return ExtractOutcome::Extracted;
}

namespace {

void WriteNameBlock(File& file, std::uint32_t soundStart) {
    file.Seek(soundStart + SoundNameOffset);
    for (const char* part : {"Cold", "Boot", ".aif", "\0\0\0\0"}) file.Write(part, 4);
}

}  // namespace

void InsertStartupSound(const std::filesystem::path& opening, const std::filesystem::path& vag, const Log& log) {
    log("Opening File: " + DisplayPath(opening));
    log("Checking Filesize of " + DisplayPath(vag));
    File sound = File::Open(vag, OpenMode::ReadWrite);
    const std::uint64_t size = sound.Size();
    if (size > SoundLength) {
        log(DisplayPath(vag) + " is too big to insert!");
        sound.Close();
        return;
    }
    log(DisplayPath(vag) + " is <= the original\r\nPadding begins...");
    const std::uint64_t added = SoundLength - size;
    if (added > 0) {
        sound.Seek(size);
        sound.Write(std::vector<char>(added).data(), added);
    }
    log("Padding done! Added " + std::to_string(added) + " Byte");

    File target = File::Open(opening, OpenMode::ReadWrite);
    log("Inserting into opening_plugin.rco...");
    std::vector<char> data(SoundLength);
    sound.Seek(0);
    sound.Read(data.data(), data.size());
    target.Seek(SoundStart);
    target.Write(data.data(), data.size());
    target.Write(data.data(), data.size());

    log("Patching the fileheader now...");
    WriteNameBlock(target, SoundStart);
    WriteNameBlock(target, SecondSoundStart);
    log(target.Size() == OpeningFileSize
            ? "All done!"
            : "The Filesize differes from the original File - something went wrong...Hey its not my fault.");
    target.Close();
    sound.Close();
}

}  // namespace startsound
