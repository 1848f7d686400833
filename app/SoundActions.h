// "Extract the Audio" and "Insert new Audio" as the window does them: the
// questions they ask, the lines they end the log with, and the Sound panel
// around an insertion.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "startsound/StartupSound.h"

class QWidget;
namespace soundconversion {
struct ConvertedSound;
}
class TSoundPanel;

// Why "Extract the Audio" cannot work on the opening file: one too short to
// hold the sound (under SecondSoundStart bytes) is no opening_plugin.rco.
// Empty for every other file, a missing one too: extracting says what it finds.
QString WhyNoExtraction(const QString& openingText);

class TSoundActions {
public:
    using Log = std::function<void(const QString& line)>;

    // Boxes show over window; panel is null in a build without the Sound panel.
    TSoundActions(QWidget* window, TSoundPanel* panel, Log log, std::filesystem::path backupsFolder);

    // Saves the sound of the opening file as ColdBoot.vag beside it. An
    // opening file that is not as expected is asked about first (No, the
    // answer of Enter, does nothing more); a failed read shows "ReadError
    // (File in use?)" and under it why, but a file that has become too short
    // for the sound says that first (WhyNoExtraction).
    void Extract(const QString& openingText) const;

    // Inserts the file chosen into both copies of the sound. A VAG goes in as
    // it is; a sound file is converted first, shown in the Sound panel as not
    // yet written, and written only when the user says so (Yes, the answer
    // of Enter). A refusal, a No and a cancelled conversion end the log with
    // a line that says that nothing was written; other errors escape to the
    // caller. Afterwards the panel shows the sound of the file again.
    void Insert(const QString& openingText, const QString& chosenText) const;

    // Writes the opening file's sound, decoded, to the WAV file chosen; an
    // earlier one there is kept in the backups folder first. A refusal or a
    // failure escapes to the caller, for the error box.
    void SaveAsWav(const QString& openingText, const QString& wavText) const;

private:
    startsound::Log CoreLog() const;
    // Asks about an opening file that is not as expected: what was found, and
    // whether to go on with what (No the default).
    startsound::Confirm ConfirmOpening(const QString& openingText, const QString& goOn) const;
    void InsertVag(const QString& openingText, const std::filesystem::path& vag) const;
    void InsertConverted(const QString& openingText, const std::filesystem::path& soundFile) const;
    // The fit view over the converted sound: the image of the part chosen
    // (said in the log), or none when the user cancelled (said by the caller).
    std::optional<std::vector<unsigned char>> ChoosePart(const std::filesystem::path& opening,
                                                         const std::filesystem::path& soundFile,
                                                         const soundconversion::ConvertedSound& converted) const;

    QWidget* window_;
    TSoundPanel* panel_;
    Log log_;
    std::filesystem::path backupsFolder_;
};
