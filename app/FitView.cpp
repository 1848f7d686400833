/*
 * A modal dialog for choosing the part of a decoded sound to keep: its start, length and fades,
 * and whether and how it is levelled. The fit window and the spin boxes stay in step through Show,
 * with following_ set so that their signals do not echo back. Every change restarts the
 * single-shot remake_ timer, and its timeout runs Remake, which builds fitted_ with
 * soundfitting::MakeFittedSound, reports its loudness and passes the image to preview_. Play
 * decodes that image back and plays it through output_. Write remakes at once and accepts only if
 * that succeeded.
 */
#include "app/FitView.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "app/FitWindow.h"
#include "app/SoundOutput.h"
#include "vagcodec/VagCodec.h"

namespace {

// Keyboard tracking is off, so valueChanged fires on Enter, focus loss or a step, not at each
// typed digit, and each of these restarts the remake.
QDoubleSpinBox* NewSecondsBox(QWidget* parent, const char* name, const QString& spokenName) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(spokenName);
    box->setDecimals(3);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" s"));
    box->setKeyboardTracking(false);
    return box;
}

QString Seconds(std::uint64_t samples, std::uint32_t rate) {
    return QString::fromStdString(soundfitting::Seconds(samples, rate));
}

}  // namespace

// The order matters: part_ must exist before Arrange, whose label prints its length, and Connect
// must run before Show and the fade-out value so that their signals reach the handlers.
TFitView::TFitView(QWidget* parent, std::span<const std::int16_t> samples, std::uint32_t sampleRate,
                   loudness::Loudness replaced, Preview preview)
    : QDialog(parent), samples_(samples), rate_(sampleRate), replaced_(std::move(replaced)),
      preview_(std::move(preview)) {
    setObjectName(QStringLiteral("fitView"));
    setWindowTitle(tr("Choose the Part That Fits"));
    setModal(true);
    part_ = soundfitting::LongestPartFrom(0, samples_.size(), rate_);
    CreateControls();
    Arrange();
    Connect();
    Show(part_.start, part_.length);
    // part_.fadeOut is in samples: 4410 at 44100 Hz gives 0.1 s. Show has already set the fade's
    // maximum to the part's length, and this setValue fires `later`, which starts remake_.
    fadeOutSpin->setValue(double(part_.fadeOut) / rate_);
    // The part is made once the view has been drawn; Play and Write make it
    // at once if pressed before.
    remake_.start();
    // Once shown: a dialog gives its first focus to its default button.
    QTimer::singleShot(0, fitWindow, [this] { fitWindow->setFocus(Qt::OtherFocusReason); });
}

TFitView::~TFitView() {
    if (output_) output_->Stop();
}

void TFitView::CreateControls() {
    fitWindow = new TFitWindow(this);
    fitWindow->setObjectName(QStringLiteral("fitWindow"));
    fitWindow->setAccessibleName(tr("Part of the sound"));
    fitWindow->SetSound(samples_, rate_);

    // The upper bound in seconds for the length and fades is the smaller of the fitting limit and
    // the whole sound: 22050 samples at 44100 Hz gives 0.5 s if that is under the limit.
    const double longest = double(std::min<std::uint64_t>(soundfitting::LongestFittingLength(), samples_.size())) / rate_;
    startSpin = NewSecondsBox(this, "startSpin", tr("Start"));
    lengthSpin = NewSecondsBox(this, "lengthSpin", tr("Length"));
    lengthSpin->setRange(0.001, longest);
    fadeInSpin = NewSecondsBox(this, "fadeInSpin", tr("Fade-in"));
    fadeOutSpin = NewSecondsBox(this, "fadeOutSpin", tr("Fade-out"));
    for (QDoubleSpinBox* fade : {fadeInSpin, fadeOutSpin}) fade->setRange(0, longest);
    firstSoundButton = new QPushButton(tr("Start at &first sound"), this);
    firstSoundButton->setObjectName(QStringLiteral("firstSoundButton"));
    firstSoundButton->setAutoDefault(false);

    levelBox = new QCheckBox(tr("Le&vel"), this);
    levelBox->setObjectName(QStringLiteral("levelBox"));
    targetCombo = new QComboBox(this);
    targetCombo->setObjectName(QStringLiteral("targetCombo"));
    targetCombo->setAccessibleName(tr("Level to"));
    targetCombo->addItems({tr("The sound it replaces"), tr("A loudness in LUFS")});
    lufsSpin = new QDoubleSpinBox(this);
    lufsSpin->setObjectName(QStringLiteral("lufsSpin"));
    lufsSpin->setAccessibleName(tr("Loudness to level to"));
    lufsSpin->setRange(-60, -5);
    lufsSpin->setDecimals(1);
    lufsSpin->setValue(-16);
    lufsSpin->setSuffix(QStringLiteral(" LUFS"));
    lufsSpin->setKeyboardTracking(false);
    whyNotReplacedLabel = new QLabel(this);
    whyNotReplacedLabel->setObjectName(QStringLiteral("whyNotReplacedLabel"));
    whyNotReplacedLabel->setWordWrap(true);
    const QString whyNot = QString::fromStdString(soundfitting::WhyNotToReplaced(replaced_));
    // A non-empty reason means the replaced sound cannot be measured.
    if (!whyNot.isEmpty()) {
        // The replaced sound cannot be measured: that choice is off, and says why.
        targetCombo->setCurrentIndex(1);
        // The cast only succeeds for a QStandardItemModel, QComboBox's default model, and greying
        // item 0 keeps the replaced-sound choice from being picked.
        if (auto* model = qobject_cast<QStandardItemModel*>(targetCombo->model())) model->item(0)->setEnabled(false);
        whyNotReplacedLabel->setText(whyNot);
    }
    whyNotReplacedLabel->setVisible(!whyNot.isEmpty());
    loudnessLabel = new QLabel(this);
    loudnessLabel->setObjectName(QStringLiteral("fitLoudnessLabel"));
    loudnessLabel->setWordWrap(true);
    loudnessLabel->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);

    playButton = new QPushButton(tr("&Play"), this);
    playButton->setObjectName(QStringLiteral("fitPlayButton"));
    playButton->setAutoDefault(false);
    playLabel = new QLabel(this);
    playLabel->setObjectName(QStringLiteral("fitPlayLabel"));
    QString whyNoOutput;
    output_ = CreateSoundOutput(&whyNoOutput);
    // CreateSoundOutput may set the reason itself. Without an output, or with no device, or at an
    // unplayable rate, Play stays disabled and the reason shows as its tooltip and label.
    if (output_ && !output_->HasOutput()) whyNoOutput = tr("No sound output is available.");
    else if (output_ && !output_->CanPlayAt(rate_)) whyNoOutput = tr("The sound output cannot play at %1 Hz.").arg(rate_);
    playButton->setEnabled(whyNoOutput.isEmpty() && output_);
    playButton->setToolTip(whyNoOutput);
    playLabel->setText(whyNoOutput);
    writeButton = new QPushButton(tr("&Write..."), this);
    writeButton->setObjectName(QStringLiteral("writeButton"));
    // Only Write is default (the other buttons have autoDefault off), so Enter in a spin box
    // writes rather than plays or cancels.
    writeButton->setDefault(true);
    cancelButton = new QPushButton(tr("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);
}

void TFitView::Arrange() {
    auto* form = new QFormLayout;
    // Each label is the buddy of its control, so its & mnemonic moves the focus there.
    const auto row = [this, form](const QString& text, QWidget* control) {
        auto* label = new QLabel(text, this);
        label->setBuddy(control);
        form->addRow(label, control);
    };
    auto* partLabel = new QLabel(tr("P&art (%1 s of %2 s):")
                                     .arg(Seconds(part_.length, rate_), Seconds(samples_.size(), rate_)),
                                 this);
    partLabel->setBuddy(fitWindow);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(startSpin);
    startRow->addWidget(firstSoundButton);
    auto* startLabel = new QLabel(tr("&Start:"), this);
    startLabel->setBuddy(startSpin);
    form->addRow(startLabel, startRow);
    row(tr("&Length:"), lengthSpin);
    row(tr("Fade &in:"), fadeInSpin);
    row(tr("Fade &out:"), fadeOutSpin);
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(levelBox);
    auto* targetLabel = new QLabel(tr("Level &to:"), this);
    targetLabel->setBuddy(targetCombo);
    levelRow->addWidget(targetLabel);
    levelRow->addWidget(targetCombo);
    levelRow->addWidget(lufsSpin);
    levelRow->addStretch();
    form->addRow(levelRow);
    form->addRow(whyNotReplacedLabel);
    form->addRow(loudnessLabel);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(playButton);
    buttons->addWidget(playLabel, 1);
    buttons->addWidget(writeButton);
    buttons->addWidget(cancelButton);

    auto* column = new QVBoxLayout(this);
    column->addWidget(partLabel);
    column->addWidget(fitWindow, 1);
    column->addLayout(form);
    column->addLayout(buttons);

    QWidget* order[] = {fitWindow, startSpin,   firstSoundButton, lengthSpin, fadeInSpin,  fadeOutSpin,
                        levelBox,  targetCombo, lufsSpin,         playButton, writeButton, cancelButton};
    // Chains each control to the next, pair by pair, from the fit window to Cancel.
    for (std::size_t n = 1; n < std::size(order); ++n) setTabOrder(order[n - 1], order[n]);
}

void TFitView::Connect() {
    // A part is encoded and measured again once changes pause: a drag or a
    // held key moves the window at every step without waiting for it.
    remake_.setSingleShot(true);
    remake_.setInterval(RemakePauseMs);
    connect(&remake_, &QTimer::timeout, this, &TFitView::Remake);
    // Changes made by Show itself are skipped.
    const auto later = [this] {
        if (!following_) remake_.start();
    };
    connect(fitWindow, &TFitWindow::StartMoved, this, &TFitView::StartChanged);
    // Seconds become samples, and StartChanged then reshows and schedules a remake.
    connect(startSpin, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (!following_) StartChanged(Samples(value));
    });
    connect(lengthSpin, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (following_) return;
        // A length that rounds to zero samples is held at one. Show then lets the fit window clamp
        // it.
        Show(part_.start, std::max<std::uint64_t>(1, Samples(value)));
        remake_.start();
    });
    connect(firstSoundButton, &QPushButton::clicked, this, [this] {
        // FirstSound's result is used only if it lies inside the sound; otherwise the start goes
        // back to 0.
        const std::uint64_t first = soundfitting::FirstSound(samples_);
        StartChanged(first < samples_.size() ? first : 0);
    });
    for (QDoubleSpinBox* box : {fadeInSpin, fadeOutSpin, lufsSpin})
        connect(box, &QDoubleSpinBox::valueChanged, this, later);
    connect(levelBox, &QCheckBox::toggled, this, later);
    connect(targetCombo, &QComboBox::currentIndexChanged, this, later);
    connect(playButton, &QPushButton::clicked, this, &TFitView::PlayOrStop);
    // Remakes at once, so what is written matches the controls even if the timer has not fired. A
    // failed make leaves the dialog open.
    connect(writeButton, &QPushButton::clicked, this, [this] {
        Remake();
        if (made_) accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Any way the dialog ends (Write, Cancel, Escape, a close) stops playback.
    connect(this, &QDialog::finished, this, [this] { StopPlaying(); });
    playingShown_.setInterval(30);
    connect(&playingShown_, &QTimer::timeout, this,
            [this] { fitWindow->SetPlaying(playing_.elapsed() * std::int64_t{rate_} / 1000); });
}

std::uint64_t TFitView::Samples(double seconds) const {
    // Negative seconds count as 0, and the result is rounded: 0.1 s at 44100 Hz gives 4410.
    return static_cast<std::uint64_t>(std::llround(std::max(0.0, seconds) * rate_));
}

// The window, the start and the length shown as they are, without a word
// from the controls; the fades stay within the part.
void TFitView::Show(std::uint64_t start, std::uint64_t length) {
    // Setting ranges and values below emits valueChanged, and the handlers ignore it while this
    // flag is set.
    following_ = true;
    fitWindow->SetPart(start, length);
    // Read back from the fit window, which may have clamped the part asked for.
    part_.start = fitWindow->Start();
    part_.length = fitWindow->Length();
    // The start's maximum keeps start plus length within the sound.
    startSpin->setRange(0, double(samples_.size() - part_.length) / rate_);
    startSpin->setValue(double(part_.start) / rate_);
    lengthSpin->setValue(double(part_.length) / rate_);
    for (QDoubleSpinBox* fade : {fadeInSpin, fadeOutSpin}) fade->setMaximum(double(part_.length) / rate_);
    following_ = false;
}

void TFitView::StartChanged(std::uint64_t start) {
    Show(start, part_.length);
    remake_.start();
}

void TFitView::Remake() {
    // Stops a pending timeout from remaking twice, and stops playback of a sound that no longer
    // matches.
    remake_.stop();
    StopPlaying();
    // Fades longer than the part are cut to its length in samples.
    part_.fadeIn = std::min(Samples(fadeInSpin->value()), part_.length);
    part_.fadeOut = std::min(Samples(fadeOutSpin->value()), part_.length);
    targetCombo->setEnabled(levelBox->isChecked());
    lufsSpin->setEnabled(levelBox->isChecked() && targetCombo->currentIndex() == 1);
    // Unchecked means Off; combo index 0 levels to the replaced sound, index 1 to the LUFS value.
    part_.levelling = !levelBox->isChecked()               ? soundfitting::Levelling::Off
                      : targetCombo->currentIndex() == 0 ? soundfitting::Levelling::ToReplaced
                                                         : soundfitting::Levelling::ToLufs;
    part_.targetLufs = lufsSpin->value();
    // On failure the error text replaces the loudness line and Write is disabled. preview_ is not
    // called, so the previous preview stays.
    try {
        fitted_ = soundfitting::MakeFittedSound(samples_, rate_, part_, replaced_);
        made_ = true;
    } catch (const std::exception& error) {
        made_ = false;
        loudnessLabel->setText(QString::fromUtf8(error.what()));
        writeButton->setEnabled(false);
        return;
    }
    writeButton->setEnabled(true);
    QString text = tr("As written: %1").arg(QString::fromStdString(loudness::Describe(fitted_.after)));
    // The gain carries its sign and one decimal, as in +3.2.
    if (fitted_.levelled)
        text += tr(", gain %1 dB").arg(QString::asprintf("%+.1f", fitted_.gainDb));
    if (fitted_.capped)
        text += tr(". Held quieter than %1 LUFS, to a true peak of %2 dBTP")
                    .arg(QString::number(fitted_.targetLufs, 'f', 1), QString::number(soundfitting::HighestTruePeak, 'f', 1));
    loudnessLabel->setText(text);
    // preview_ is optional and is given the encoded image.
    if (preview_) preview_(fitted_.image);
}

// Plays what will be written: the image decoded back.
void TFitView::PlayOrStop() {
    if (playingShown_.isActive()) return StopPlaying();
    // A pending change is made first, so what is heard matches the controls now.
    if (remake_.isActive()) Remake();  // what is heard is what the controls say now
    if (!output_ || !made_) return;
    const auto sound = vagcodec::DecodeVag(fitted_.image);
    if (!sound) return;
    // The decoded samples as raw bytes: two bytes for each int16 sample.
    const QByteArray pcm(reinterpret_cast<const char*>(sound->samples.data()),
                         static_cast<qsizetype>(sound->samples.size() * sizeof(std::int16_t)));
    // Playback reaching its end calls StopPlaying, which resets the button and the mark.
    output_->Play(pcm, rate_, [this] { StopPlaying(); });
    playing_.start();
    playingShown_.start();
    playButton->setText(tr("Sto&p"));
}

void TFitView::StopPlaying() {
    // Returns when nothing plays, so Remake, finished and the end of playback can each call this
    // freely.
    if (!playingShown_.isActive()) return;
    playingShown_.stop();
    if (output_) output_->Stop();
    // -1 is the position passed to the fit window when nothing plays.
    fitWindow->SetPlaying(-1);
    playButton->setText(tr("&Play"));
}
