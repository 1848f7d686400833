#include "app/SoundPanel.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ActionButton.h"
#include "app/LayoutScale.h"
#include "app/SoundOutput.h"
#include "app/Waveform.h"
#include "loudness/Loudness.h"
#include "soundconversion/SoundConversion.h"
#include "startsound/SoundCopy.h"
#include "startsound/StartupSound.h"
#include "vagcodec/VagCodec.h"
#include "vagcodec/VagHeader.h"

namespace {

QLabel* NewInfoLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

TSoundPanel::TSoundPanel(QWidget* parent) : QGroupBox(QStringLiteral("Sound: "), parent) {
    setObjectName(QStringLiteral("soundPanel"));
    CreateControls();
    ShowNoSound(QString());
}

TSoundPanel::~TSoundPanel() = default;

void TSoundPanel::CreateControls() {
    waveform = new TWaveform(this);
    waveform->setObjectName(QStringLiteral("waveform"));
    sampleRateLabel = NewInfoLabel(this, "sampleRateLabel");
    lengthLabel = NewInfoLabel(this, "lengthLabel");
    roomLabel = NewInfoLabel(this, "roomLabel");
    loudnessLabel = NewInfoLabel(this, "loudnessLabel");
    playAction = new QAction(this);
    playAction->setObjectName(QStringLiteral("playAction"));
    connect(playAction, &QAction::triggered, this, &TSoundPanel::PlayOrStop);
    playButton = new TActionButton(playAction, this);
    playButton->setObjectName(QStringLiteral("playButton"));
    playButton->setAutoRaise(true);
    playButton->setFocusPolicy(Qt::NoFocus);
    noOutputLabel = NewInfoLabel(this, "noOutputLabel");
    noOutputLabel->setText(tr("No audio output"));
    noOutputLabel->hide();
    CreateLayout();
}

// As the window's layout (MainLayout): the sizes made for an
// 11-pixel face, grown with a larger one.
void TSoundPanel::CreateLayout() {
    const TLayoutScale scale(font());
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    // The loudness line's height and space come out of the waveform's.
    waveform->setMinimumHeight(scale(198));
    column->addWidget(waveform, 1);
    const std::pair<QLabel*, int> lines[] = {
        {sampleRateLabel, 8}, {lengthLabel, 5}, {roomLabel, 5}, {loudnessLabel, 5}};
    for (const auto& [label, spaceAbove] : lines) {
        scale.SetHeight(label, 13);
        column->addSpacing(scale(spaceAbove));
        column->addWidget(label);
    }
    column->addSpacing(scale(11));
    playButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    scale.SetHeight(playButton, 22);
    auto* playRow = new QHBoxLayout;
    playRow->setSpacing(scale(8));
    playRow->addWidget(playButton, 1);
    playRow->addWidget(noOutputLabel);
    column->addLayout(playRow);
    scale.Fill(this, column, {8, 20, 8, 11}, {313, 337});
}

void TSoundPanel::ShowSoundOf(const std::filesystem::path& opening) {
    // The stamp before the read: a change during it shows at the next look.
    shownFile_ = opening;
    shownStamp_ = StampOf(opening);
    StopPlaying();
    preview_ = false;
    setTitle(tr("Sound: "));
    std::vector<unsigned char> copy;
    try {
        copy = startsound::ReadFirstCopy(opening);
    } catch (const std::exception& error) {
        ShowNoSound(QString::fromUtf8(error.what()));
        return;
    }
    // Where the copy falls short of a header, the file ends there.
    const std::uint64_t fileEnd = startsound::SoundStart + std::uint64_t{copy.size()};
    QString whyNoSound;
    if (copy.empty()) {
        // No byte of the sound: the file ends anywhere before it; the system says where.
        std::error_code noSize;
        const std::uintmax_t size = std::filesystem::file_size(opening, noSize);
        whyNoSound = noSize ? tr("The file ends before the sound at byte %1.").arg(startsound::SoundStart)
                            : tr("The file has %1 bytes: it ends before the sound at byte %2.")
                                  .arg(size)
                                  .arg(startsound::SoundStart);
    } else if (copy.size() < vagcodec::HeaderSize)
        whyNoSound = tr("The file has %1 bytes: it ends inside the sound's header at byte %2.")
                         .arg(fileEnd)
                         .arg(startsound::SoundStart);
    else
        whyNoSound = tr("No VAG header at byte %1.").arg(startsound::SoundStart);
    ShowImage(copy, whyNoSound);
}

std::optional<TSoundPanel::FileStamp> TSoundPanel::StampOf(const std::filesystem::path& file) {
    std::error_code noSize, noTime;
    const FileStamp stamp{std::filesystem::file_size(file, noSize), std::filesystem::last_write_time(file, noTime)};
    if (noSize || noTime) return std::nullopt;
    return stamp;
}

void TSoundPanel::ShowSoundAgainIfChanged() {
    if (preview_ || shownFile_.empty() || StampOf(shownFile_) == shownStamp_) return;
    ShowSoundOf(shownFile_);
}

void TSoundPanel::ShowPreview(std::span<const unsigned char> image) {
    StopPlaying();
    preview_ = true;
    setTitle(tr("Sound: not yet written"));
    ShowImage(image, tr("The converted sound has no VAG header."));
}

void TSoundPanel::ShowImage(std::span<const unsigned char> image, const QString& whyNoSound) {
    const std::optional<vagcodec::VagHeader> header = vagcodec::ParseVagHeader(image);
    const std::optional<vagcodec::DecodedSound> sound = vagcodec::DecodeVag(image);
    if (!header || !sound) return ShowNoSound(whyNoSound);

    pcm_ = QByteArray(reinterpret_cast<const char*>(sound->samples.data()),
                      static_cast<qsizetype>(sound->samples.size() * sizeof(std::int16_t)));
    sampleRate_ = sound->sampleRate;
    waveform->SetSamples(sound->samples);
    // A rate outside the plausible range comes from a damaged or forged
    // header: it is shown as such, and no length is computed from it.
    const bool plausible = vagcodec::IsPlausibleRate(sampleRate_);
    sampleRateLabel->setText(plausible || sampleRate_ == 0 ? tr("Sample rate: %1 Hz").arg(sampleRate_)
                                                       : tr("Sample rate: %1 Hz, not plausible").arg(sampleRate_));
    // Three decimals tell a sound a millisecond too long from the longest that fits.
    lengthLabel->setText(!plausible ? tr("Length: unknown")
                                : tr("Length: %1 s").arg(double(sound->samples.size()) / sampleRate_, 0, 'f', 3));
    const std::uint64_t used =
        std::min<std::uint64_t>(vagcodec::HeaderSize + std::uint64_t{header->dataSize}, startsound::SoundLength);
    roomLabel->setText(tr("Room: %1 of %2 bytes (%3 %)")
                       .arg(used)
                       .arg(startsound::SoundLength)
                       .arg(double(used) * 100 / startsound::SoundLength, 0, 'f', 0));
    ShowLoudness(sound->samples, plausible);
    UpdatePlayAction();
}

void TSoundPanel::ShowNoSound(const QString& detail) {
    pcm_.clear();
    sampleRate_ = 0;
    waveform->SetText(tr("No sound"), detail);
    sampleRateLabel->setText(tr("Sample rate:"));
    lengthLabel->setText(tr("Length:"));
    roomLabel->setText(tr("Room:"));
    loudnessLabel->setText(tr("Loudness:"));
    UpdatePlayAction();
}

// Measured by the decoder library, loaded the first time a sound is shown.
void TSoundPanel::ShowLoudness(std::span<const std::int16_t> samples, bool plausibleRate) {
    if (!plausibleRate) {
        loudnessLabel->setText(tr("Loudness: unknown"));
        return;
    }
    const loudness::Loudness measured = soundconversion::MeasureLoudness(samples, sampleRate_);
    loudnessLabel->setText(tr("Loudness: %1").arg(QString::fromStdString(loudness::Describe(measured))));
}

TSoundOutput* TSoundPanel::Output() {
    if (!output_ && noOutput_.isEmpty()) {
        output_ = CreateSoundOutput(&noOutput_);
        if (!output_ && noOutput_.isEmpty()) noOutput_ = tr("unknown error");
    }
    return output_.get();
}

// The panel's button shows "Play", a box's "&Play": its underlined letter is
// its own there, while the window's Alt+P is Patch File.
void TSoundPanel::UpdatePlayAction() {
    playAction->setText(Playing() ? tr("&Stop") : tr("&Play"));
    playAction->setIconText(Playing() ? tr("Stop") : tr("Play"));
    QString reason;
    // The audio system is loaded once there is a sound: it costs the window's
    // start-up more than all its controls.
    if (Playing())
        reason.clear();
    else if (pcm_.isEmpty())
        reason = tr("There is no sound to play.");
    else if (!Output())
        reason = tr("Sound cannot be played: Qt Multimedia could not be loaded (%1).").arg(noOutput_);
    else if (WatchDevices(), !output_->HasOutput())
        reason = tr("No audio output: this computer offers no device to play the sound on.");
    else if (sampleRate_ == 0)
        reason = tr("The sound gives no sample rate to play it at.");
    else if (!vagcodec::IsPlausibleRate(sampleRate_))
        reason = tr("The sound's sample rate of %1 Hz is not plausible (%2 to %3 Hz): it is not played.")
                     .arg(sampleRate_)
                     .arg(vagcodec::LowestPlausibleRate)
                     .arg(vagcodec::HighestPlausibleRate);
    else if (!output_->CanPlayAt(sampleRate_))
        reason = tr("The audio output cannot play sound at %1 Hz.").arg(sampleRate_);
    playAction->setEnabled(reason.isEmpty());
    playAction->setToolTip(reason);
    // Known once a sound was shown: the audio system is loaded only then.
    noOutputLabel->setVisible(output_ && !output_->HasOutput());
}

QToolButton* TSoundPanel::NewPlayButton() {
    auto* button = new TActionButton(playAction, nullptr, TActionButton::Caption::TextWithShortcut);
    button->setObjectName(QStringLiteral("previewPlayButton"));
    // A tab stop, but not one at first: Enter stays with the box's default
    // button (a tool button takes only Space). Its mnemonic is its own in the
    // box: Alt+P or Alt+S, beside the box's Alt+Y and Alt+N; the panel's Play
    // has none, as Alt+P is the window's Patch File.
    button->setFocusPolicy(Qt::TabFocus);
    button->setMinimumWidth(75);
    return button;
}

// A device plugged in or removed while the window is open.
void TSoundPanel::WatchDevices() {
    if (watching_) return;
    watching_ = true;
    output_->WatchDevices([this] { UpdatePlayAction(); });
}

void TSoundPanel::PlayOrStop() {
    if (Playing())
        StopPlaying();
    else
        StartPlaying();
}

void TSoundPanel::StartPlaying() {
    if (!Output()) return;
    // Finished: all of it played, or the device went away or refused it.
    output_->Play(pcm_, sampleRate_, [this] { StopPlaying(); });
    playing_ = true;
    UpdatePlayAction();
}

void TSoundPanel::StopPlaying() {
    if (!playing_) return;
    playing_ = false;
    output_->Stop();
    UpdatePlayAction();
}
