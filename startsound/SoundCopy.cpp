/*
 * Reads the sound's first copy from an opening_plugin.rco, trimming the buffer to the bytes
 * actually read, so a short file yields fewer bytes rather than zeros.
 */
#include "startsound/SoundCopy.h"

#include "fileio/File.h"
#include "startsound/StartupSound.h"

namespace startsound {

std::vector<unsigned char> ReadFirstCopy(const std::filesystem::path& opening) {
    fileio::File file = fileio::File::Open(opening, fileio::OpenMode::Read);
    std::vector<unsigned char> copy(SoundLength);
    file.Seek(SoundStart);
    copy.resize(file.ReadUpTo(copy.data(), copy.size()));
    file.Close();
    return copy;
}

}  // namespace startsound
