/*
 * Gives the Sound panel its TSoundOutput. With QUIRNEL_SOUND_LIBRARY it loads a library and calls
 * that library's factory; otherwise it calls the linked QuirnelNewSoundOutput.
 */
#include "app/SoundOutput.h"

#include <QCoreApplication>
#include <QStringList>

#include "soundconversion/DecoderLibrary.h"

#ifdef QUIRNEL_SOUND_LIBRARY
#include <QLibrary>
#endif

namespace {

// A function-local static, so it is empty until SetSoundLibraryFolder sets it.
QString& LibraryFolder() {
    static QString folder;
    return folder;
}

}  // namespace

void SetSoundLibraryFolder(const QString& folder) {
    LibraryFolder() = folder;
    soundconversion::SetDecoderLibraryFolder(folder.toStdU16String());
}

#ifdef QUIRNEL_SOUND_LIBRARY

namespace {

using Factory = TSoundOutput* (*)();

// Looked for beside the program (the build tree), then where it is installed
// relative to the program's folder. Loaded once and kept for the process.
Factory LoadFactory(QString* whyNot) {
    // Kept across calls: the first call decides, and later calls return the same factory or error.
    static Factory factory = nullptr;
    static QString error;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const QString programFolder = QCoreApplication::applicationDirPath();
        QStringList folders;
        // A folder that has been set is tried before the program's own two folders.
        if (!LibraryFolder().isEmpty()) folders << LibraryFolder();
        folders << programFolder << programFolder + QStringLiteral("/" QUIRNEL_SOUND_LIBRARY_RELATIVE_DIR);
        QStringList errors;
        for (const QString& folder : folders) {
            QLibrary library(folder + QStringLiteral("/" QUIRNEL_SOUND_LIBRARY));
            if (!library.load()) {
                errors << library.errorString();
                continue;
            }
            // The search stops at the first folder whose library loads, even when the symbol is
            // missing there.
            factory = reinterpret_cast<Factory>(library.resolve("QuirnelNewSoundOutput"));
            if (!factory) errors << library.errorString();
            break;
        }
        // Only the last folder's error is kept as the reason.
        if (!factory) error = errors.isEmpty() ? QString() : errors.constLast();
    }
    if (!factory && whyNot) *whyNot = error;
    return factory;
}

}  // namespace

std::unique_ptr<TSoundOutput> CreateSoundOutput(QString* whyNot) {
    const Factory factory = LoadFactory(whyNot);
    // Null when no factory was found, with the reason left in whyNot.
    return std::unique_ptr<TSoundOutput>(factory ? factory() : nullptr);
}

#else

std::unique_ptr<TSoundOutput> CreateSoundOutput(QString*) { return std::unique_ptr<TSoundOutput>(QuirnelNewSoundOutput()); }

#endif
