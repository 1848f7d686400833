// The window's tests run from their own folder, not the program's: they tell
// the window where the build put the sound library.
#include "app/SoundOutput.h"

namespace {

[[maybe_unused]] const bool soundLibraryFolderSet = [] {
    SetSoundLibraryFolder(QStringLiteral(QUIRNEL_TEST_SOUND_LIBRARY_DIR));
    return true;
}();

}  // namespace
