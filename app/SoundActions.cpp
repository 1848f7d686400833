#include "app/SoundActions.h"

#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

#include <QScopeGuard>
#include <QToolButton>
#include <QWidget>

#include "app/MessageBoxes.h"
#include "app/Paths.h"
#if QUIRNEL_SOUND
#include "app/FitView.h"
#include "app/SoundFile.h"
#include "app/SoundPanel.h"
#include "soundfitting/SoundFitting.h"
#include "startsound/SoundCopy.h"
#endif
#include "fileio/File.h"
#include "wavsaving/SoundAsWav.h"

namespace {

// The file's size as the system reports it, without opening the file;
// none for a missing file or one the system gives no size for.
std::optional<std::uintmax_t> SizeOf(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    return size;
}

// A file too short for the sound is no opening_plugin.rco: not a file in use.
bool TooShortForTheSound(const std::filesystem::path& opening) {
    const std::optional<std::uintmax_t> size = SizeOf(opening);
    return size && *size < startsound::SecondSoundStart;
}

}  // namespace

QString WhyNoExtraction(const QString& openingText) {
    const std::optional<std::uintmax_t> size = SizeOf(ToPath(openingText));
    if (!size || *size >= startsound::SecondSoundStart) return QString();
    return QStringLiteral("Not an opening_plugin.rco: the file has %1 bytes, too short to hold the sound, which ends "
                          "at byte %2.")
        .arg(*size)
        .arg(startsound::SecondSoundStart);
}

TSoundActions::TSoundActions(QWidget* window, TSoundPanel* panel, Log log, std::filesystem::path backupsFolder)
    : window_(window), panel_(panel), log_(std::move(log)), backupsFolder_(std::move(backupsFolder)) {}

startsound::Log TSoundActions::CoreLog() const {
    return [this](const std::string& line) { log_(QString::fromUtf8(line)); };
}

startsound::Confirm TSoundActions::ConfirmOpening(const QString& openingText, const QString& goOn) const {
    return [this, openingText, goOn](const startsound::OpeningCheck& check) {
        return AskYesNo(window_, openingText + QStringLiteral(" is not an opening_plugin.rco as expected: ") +
                                     QString::fromUtf8(startsound::Describe(check)) + QStringLiteral(".\n\n") + goOn);
    };
}

void TSoundActions::Extract(const QString& openingText) const {
    const std::filesystem::path opening = ToPath(openingText);
    if (!fileio::FileExists(opening)) {
        log_(QStringLiteral("Nothing was extracted: there is no file ") + openingText);
        return;
    }
    const startsound::ExtractResult result = startsound::ExtractStartupSound(
        opening, CoreLog(), ConfirmOpening(openingText, QStringLiteral("Extract ColdBoot.vag from it all the same?")),
        backupsFolder_);
    if (result != startsound::ExtractOutcome::ReadFailed) return;
    // The file became too short after it was chosen: the first line says so,
    // not that it might be in use.
    const QString first = TooShortForTheSound(opening)
                              ? QStringLiteral("Not an opening_plugin.rco: the file is too short to hold the sound.")
                              : QStringLiteral("ReadError (File in use?)");
    ShowMessage(window_, first + u'\n' + QString::fromUtf8(result.reason));
}

void TSoundActions::SaveAsWav(const QString& openingText, const QString& wavText) const {
    wavsaving::SaveStartupSoundAsWav(ToPath(openingText), ToPath(wavText), CoreLog(), backupsFolder_);
}

void TSoundActions::Insert(const QString& openingText, const QString& chosenText) const {
    const std::filesystem::path chosen = ToPath(chosenText);
#if QUIRNEL_SOUND
    const std::filesystem::path opening = ToPath(openingText);
    // The panel shows the sound of the file once the insertion is over, however
    // it ended: written, declined, refused or failed part way.
    const auto showSoundAfter = qScopeGuard([this, &opening] {
        if (panel_) panel_->ShowSoundOf(opening);
    });
    if (startsound::IsSoundFileToConvert(chosen)) return InsertConverted(openingText, chosen);
#endif
    InsertVag(openingText, chosen);
}

void TSoundActions::InsertVag(const QString& openingText, const std::filesystem::path& vag) const {
    startsound::InsertOutcome outcome;
    try {
        outcome = startsound::InsertStartupSound(
            ToPath(openingText), vag, CoreLog(),
            ConfirmOpening(openingText, QStringLiteral("Write the new sound over both copies all the same?")),
            backupsFolder_);
    } catch (const startsound::RefusedError&) {
        log_(QString::fromLatin1(startsound::NothingWrittenLine));
        throw;
    }
    // Too big, or the question about the opening file answered No.
    if (outcome != startsound::InsertOutcome::Inserted) log_(QString::fromLatin1(startsound::NothingWrittenLine));
}

#if QUIRNEL_SOUND
void TSoundActions::InsertConverted(const QString& openingText, const std::filesystem::path& soundFile) const {
    const std::filesystem::path opening = ToPath(openingText);
    ConvertedSound converted;
    try {
        converted = ConvertWholeSoundFile(opening, soundFile, window_);
    } catch (const ConversionCancelled& cancelled) {
        // The user's own doing: said in the log, without a box.
        log_(QString::fromUtf8(cancelled.what()));
        return;
    } catch (...) {
        // A conversion writes nothing: every way it fails is a refusal.
        log_(QString::fromLatin1(startsound::NothingWrittenLine));
        throw;
    }
    log_(QString::fromUtf8(converted.description));
    // A sound longer than fits: the user chooses the part that is written.
    // One that fits may be adjusted in the same view from the question.
    bool chosenInTheView = converted.image.empty();
    if (chosenInTheView) {
        std::optional<std::vector<unsigned char>> part = ChoosePart(opening, soundFile, converted);
        if (!part) {
            log_(QString::fromUtf8("The conversion of " + fileio::Quoted(soundFile) +
                                   " was cancelled. Nothing was written."));
            return;
        }
        converted.image = std::move(*part);
    }
    for (;;) {
        // Heard and seen before anything is written; Enter writes it.
        if (panel_) panel_->ShowPreview(converted.image);
        const YesNoOther answer = AskYesNoOrOther(window_, QStringLiteral("Write this sound into opening_plugin.rco?"),
                                                  panel_ ? panel_->NewPlayButton() : nullptr,
                                                  chosenInTheView ? QString() : QStringLiteral("&Adjust..."));
        if (answer == YesNoOther::Yes) break;
        if (answer == YesNoOther::No) {
            log_(QString::fromLatin1(startsound::NothingWrittenLine));
            return;
        }
        // Cancel in the view goes back to the question about the sound as
        // it was, "Adjust..." still offered.
        std::optional<std::vector<unsigned char>> part = ChoosePart(opening, soundFile, converted);
        if (!part) continue;
        converted.image = std::move(*part);
        chosenInTheView = true;
    }
    const startsound::InsertOutcome outcome = startsound::InsertSoundImage(
        opening, converted.image, CoreLog(),
        ConfirmOpening(openingText, QStringLiteral("Write the new sound over both copies all the same?")),
        backupsFolder_);
    if (outcome != startsound::InsertOutcome::Inserted) log_(QString::fromLatin1(startsound::NothingWrittenLine));
}

std::optional<std::vector<unsigned char>> TSoundActions::ChoosePart(const std::filesystem::path& opening,
                                                                    const std::filesystem::path& soundFile,
                                                                    const ConvertedSound& converted) const {
    loudness::Loudness replaced;
    try {
        replaced = soundfitting::MeasureReplacedSound(startsound::ReadFirstCopy(opening));
    } catch (const std::exception& error) {
        // Levelling to it is then off, saying why; the rest goes on.
        replaced.reading = loudness::Loudness::Reading::Failed;
        replaced.why = error.what();
    }
    TFitView view(window_, converted.samples, converted.sampleRate, replaced,
                  [this](const std::vector<unsigned char>& image) {
                      if (panel_) panel_->ShowPreview(image);
                  });
    if (view.exec() != QDialog::Accepted) return std::nullopt;
    log_(QString::fromUtf8(
        soundfitting::TookLine(view.Part(), view.Fitted(), fileio::DisplayPath(soundFile.filename()))));
    return view.Fitted().image;
}
#endif
