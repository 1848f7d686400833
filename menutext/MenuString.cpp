#include "menutext/MenuString.h"

namespace menutext {

std::string ReadMenuString(fileio::File& file, std::uint32_t offset) {
    file.Seek(offset);
    std::string text;
    // A field of the largest limit, 28 characters and its 0 unit, fits in one read.
    unsigned char chunk[64];
    for (;;) {
        const std::size_t got = file.ReadUpTo(chunk, sizeof chunk);
        for (std::size_t i = 0; i + 1 < got; i += 2) {
            const unsigned unit = chunk[i] | static_cast<unsigned>(chunk[i + 1]) << 8;
            if (unit == 0) return text;
            if (unit <= 0xFF) text.push_back(static_cast<char>(unit));
        }
        if (got < sizeof chunk)
            throw fileio::FileError(fileio::ErrorKind::Read, file.path(),
                                    "Cannot read the menu text at byte " + std::to_string(offset) + " of \"" +
                                        fileio::DisplayPath(file.path()) +
                                        "\": the file ends before the text does");
    }
}

void WriteMenuString(const std::filesystem::path& path, std::uint32_t offset, const std::string& text,
                     int limit) {
    fileio::File file = fileio::File::Open(path, fileio::OpenMode::Write);
    file.Seek(offset);
    std::string field = text;
    if (static_cast<int>(field.size()) < limit) field.append(static_cast<std::size_t>(limit) - field.size(), ' ');
    for (char character : field) {
        const unsigned char unit[2] = {static_cast<unsigned char>(character), 0};
        file.Write(unit, sizeof unit);
    }
    file.Close();
}

}  // namespace menutext
