// The fit view: the part of a sound that goes into the cold-boot sound's
// room, chosen over its whole waveform, faded, levelled and heard as it will
// be written, before the question whether to write it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include "loudness/Loudness.h"
#include "soundfitting/SoundFitting.h"
#include "soundfitting/SoundPart.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class TFitWindow;
class TSoundOutput;

class TFitView : public QDialog {
    Q_OBJECT

public:
    // Shows the whole of samples (mono, at sampleRate, kept by the caller) with
    // the longest part that fits from 0 chosen. replaced is the sound being
    // replaced, measured, for levelling to it. preview gets the image as it
    // will be written after each change.
    using Preview = std::function<void(const std::vector<unsigned char>& image)>;
    TFitView(QWidget* parent, std::span<const std::int16_t> samples, std::uint32_t sampleRate,
             loudness::Loudness replaced, Preview preview);
    ~TFitView() override;

    // How long the controls rest before the part is made again.
    static constexpr int RemakePauseMs = 100;

    // After Write...: the part chosen and what it makes.
    const soundfitting::SoundPart& Part() const { return part_; }
    const soundfitting::FittedSound& Fitted() const { return fitted_; }

private:
    void CreateControls();
    void Arrange();
    void Connect();
    // The controls' part, made again; the spin boxes follow the window and
    // each other without saying so.
    void StartChanged(std::uint64_t start);
    void Remake();
    void Show(std::uint64_t start, std::uint64_t length);
    void PlayOrStop();
    void StopPlaying();
    std::uint64_t Samples(double seconds) const;

    std::span<const std::int16_t> samples_;
    std::uint32_t rate_;
    loudness::Loudness replaced_;
    Preview preview_;
    soundfitting::SoundPart part_;
    soundfitting::FittedSound fitted_;
    bool made_ = false;
    bool following_ = false;  // the controls are being set to the part
    std::unique_ptr<TSoundOutput> output_;
    QTimer remake_, playingShown_;
    QElapsedTimer playing_;

    TFitWindow* fitWindow;
    QDoubleSpinBox *startSpin, *lengthSpin, *fadeInSpin, *fadeOutSpin, *lufsSpin;
    QPushButton *firstSoundButton, *playButton, *writeButton, *cancelButton;
    QCheckBox* levelBox;
    QComboBox* targetCombo;
    QLabel *whyNotReplacedLabel, *loudnessLabel, *playLabel;
};
