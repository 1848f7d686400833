// The "Sound: " panel: the sound now in the chosen opening_plugin.rco, drawn
// as a waveform, with its sample rate, its length, how much of the room of a
// copy it fills, its loudness and true peak, and a button that plays it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include <QByteArray>
#include <QGroupBox>
#include <QString>

class QAction;
class QLabel;
class QToolButton;
class TSoundOutput;
class TWaveform;

class TSoundPanel : public QGroupBox {
    Q_OBJECT

public:
    explicit TSoundPanel(QWidget* parent);
    ~TSoundPanel() override;

    // Reads the first copy of the sound in opening and shows it; a file that
    // cannot be read, or holds no VAG header at the sound's place, shows "No
    // sound" and why. Never throws, and holds no file open afterwards.
    void ShowSoundOf(const std::filesystem::path& opening);
    // Shows the sound of the file last shown again when the file has changed
    // since (its size or modification time), unless a preview is shown.
    void ShowSoundAgainIfChanged();
    // Shows a sound image that is not yet written (a converted sound, before
    // the question whether to write it), as the file's sound would show, and
    // says so in the title; Play plays it. ShowSoundOf shows the file's
    // sound again.
    void ShowPreview(std::span<const unsigned char> image);
    bool ShowsPreview() const { return preview_; }
    bool Playing() const { return playing_; }
    // Another Play button for the sound shown, without a parent, for a box
    // that holds the window while it is up: it shows the panel's play action,
    // as the panel's own button does.
    QToolButton* NewPlayButton();

private:
    void CreateControls();
    void CreateLayout();
    void ShowImage(std::span<const unsigned char> image, const QString& whyNoSound);
    void ShowNoSound(const QString& detail);
    void ShowLoudness(std::span<const std::int16_t> samples, bool plausibleRate);
    TSoundOutput* Output();
    void UpdatePlayAction();
    void WatchDevices();
    void PlayOrStop();
    void StartPlaying();
    void StopPlaying();

    TWaveform* waveform;
    QLabel* sampleRateLabel;
    QLabel* lengthLabel;
    QLabel* roomLabel;
    QLabel* loudnessLabel;
    // Play, or Stop while playing; disabled, its tooltip says why.
    QAction* playAction;
    QToolButton* playButton;

    // The sound shown, as 16-bit mono samples in the machine's byte order.
    QByteArray pcm_;
    std::uint32_t sampleRate_ = 0;
    // The audio system, from the first time the panel has a sound.
    std::unique_ptr<TSoundOutput> output_;
    QString noOutput_;  // why there is none, once it failed
    bool watching_ = false, playing_ = false, preview_ = false;
    // The file whose sound ShowSoundOf showed last, and its size and time then.
    std::filesystem::path shownFile_;
    struct FileStamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time;
        bool operator==(const FileStamp&) const = default;
    };
    std::optional<FileStamp> shownStamp_;
    static std::optional<FileStamp> StampOf(const std::filesystem::path& file);
    // "No audio output" beside Play, when the computer has none.
    QLabel* noOutputLabel;
};
