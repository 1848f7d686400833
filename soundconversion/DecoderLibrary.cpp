/*
 * Hands out the sound decoder in one of three ways chosen when the program is built: loaded from a
 * shared library on the first call, linked in and called directly, or absent with a reason. The
 * loading way looks in the folder set for tests, or else beside the program and in a folder
 * relative to it, and keeps the outcome for the process.
 */
#include "soundconversion/DecoderLibrary.h"

#include <system_error>
#include <vector>

#if defined(QUIRNEL_DECODER_LIBRARY)
#include <dlfcn.h>
#endif

namespace soundconversion {

namespace {

// A function-local static, so the setter and Folders share one value whatever order static objects
// start in.
std::filesystem::path& LibraryFolder() {
    static std::filesystem::path folder;
    return folder;
}

}  // namespace

void SetDecoderLibraryFolder(const std::filesystem::path& folder) { LibraryFolder() = folder; }

#if defined(QUIRNEL_DECODER_LIBRARY)

namespace {

using Entry = SoundDecoder* (*)();

// An empty list leaves the error at its first text.
std::vector<std::filesystem::path> Folders() {
    if (!LibraryFolder().empty()) return {LibraryFolder()};
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = program.parent_path();
    return {folder, folder / QUIRNEL_DECODER_RELATIVE_DIR};
}

}  // namespace

SoundDecoder* LoadSoundDecoder(std::string& whyNot) {
    static Entry entry = nullptr;
    static std::string error = "no folder to look for " QUIRNEL_DECODER_LIBRARY " in";
    // Set before the search, so a load that failed is never tried again; each later call gets the
    // same reason.
    static bool tried = false;
    if (!tried) {
        tried = true;
        for (const std::filesystem::path& folder : Folders()) {
            // Local: its symbols are its own, and nothing else binds to them.
            void* library = dlopen((folder / QUIRNEL_DECODER_LIBRARY).c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!library) {
                const char* said = dlerror();
                // Each failure replaces the last, so whyNot gives the last folder's reason.
                error = said ? said : "cannot load " QUIRNEL_DECODER_LIBRARY;
                continue;
            }
            entry = reinterpret_cast<Entry>(dlsym(library, "QuirnelSoundDecoder"));
            if (!entry) {
                const char* said = dlerror();
                error = said ? said : QUIRNEL_DECODER_LIBRARY " has no entry point";
            }
            // Stops at the first folder whose library loads, even when its entry point is missing.
            break;
        }
    }
    if (!entry) {
        whyNot = error;
        return nullptr;
    }
    return entry();
}

#elif defined(QUIRNEL_DECODER_LINKED)

// whyNot is left as it was.
SoundDecoder* LoadSoundDecoder(std::string&) { return QuirnelSoundDecoder(); }

#else

SoundDecoder* LoadSoundDecoder(std::string& whyNot) {
    whyNot = "this build was made without FFmpeg's libraries";
    return nullptr;
}

#endif

}  // namespace soundconversion
