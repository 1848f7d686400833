// The fit view on its own, over small synthetic sounds: "Start at first
// sound", the levelling and what it says, playback and its position, and
// its controls' mnemonics, spoken names and Tab order. The view remakes its
// part a moment after a change: what it shows is waited for, and what it
// writes is read after Write, which remakes at once.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/FitView.h"
#include "app/FitWindow.h"
#include "loudness/Loudness.h"
#include "soundconversion/SoundConversion.h"
#include "soundfitting/SoundFitting.h"
#include "startsound/StartupSound.h"
#include "support/AudioServer.h"
#include "support/FitTestSounds.h"
#include "support/WindowSession.h"
#include "vagcodec/VagCodec.h"

using namespace testsupport;
using Samples = std::vector<std::int16_t>;

namespace {

constexpr std::uint32_t Rate = FitTestRate;

// The sound being replaced, as the opening file's first copy holds it, measured.
loudness::Loudness ReplacedBy(const Samples& samples) {
    std::vector<unsigned char> copy = vagcodec::EncodeVag(samples, Rate, "ColdBoot.aif");
    copy.resize(startsound::SoundLength, 0);
    return soundfitting::MeasureReplacedSound(copy);
}

// The loudness of what the view writes, measured here from its image.
loudness::Loudness WrittenLoudness(const TFitView& view) {
    const auto written = vagcodec::DecodeVag(view.Fitted().image);
    if (!written) return {};
    return soundconversion::MeasureLoudness(written->samples, written->sampleRate);
}


// The named control of the view that has the focus (a spin box's editor
// stands for its spin box); empty for none.
QString FocusName(const QWidget* view) {
    for (QWidget* widget = QApplication::focusWidget(); widget && widget != view; widget = widget->parentWidget())
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
            return widget->objectName();
    return {};
}

// Where a key goes, as the keyboard sends it: to the control with the focus.
QWidget* KeyTarget(QWidget* view) { return QApplication::focusWidget() ? QApplication::focusWidget() : view; }

}  // namespace

Q_DECLARE_METATYPE(Samples)

class FitViewTest : public QObject, private WindowSession {
    Q_OBJECT

private slots:
    void initTestCase() { StartApplication(); }

    void startAtFirstSound_data();
    void startAtFirstSound();
    void levelling_data();
    void levelling();
    void replacedSoundThatCannotBeMeasured_data();
    void replacedSoundThatCannotBeMeasured();
    void playShowsWhereItPlays_data();
    void playShowsWhereItPlays();
    void closedWhilePlaying();
    void everyControlInTabOrderHasASpokenName();
    void mnemonics_data();
    void mnemonics();

private:
    // The view over samples, shown and active, its first focus given.
    static void Open(TFitView& view);
    template <class T = QWidget>
    static T* Find(const TFitView& view, const char* name) {
        T* control = view.findChild<T*>(QString::fromLatin1(name));
        if (!control) qFatal("no control %s", name);
        return control;
    }
};

void FitViewTest::Open(TFitView& view) {
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QTRY_COMPARE(FocusName(&view), QStringLiteral("fitWindow"));
}

// Alt+F puts the start where the sound first rises above -50 dBFS (a
// sample of 104 or more), from wherever the window was; as late as the
// window goes when that is later; at 0 when the sound never rises.
void FitViewTest::startAtFirstSound_data() {
    QTest::addColumn<Samples>("sound");
    QTest::addColumn<double>("expected");  // seconds; negative: as late as the window goes
    QTest::newRow("silence, then a tone at 1.3 s") << Cosine(10, 9000, 1.3) << 1.3;
    // Hiss just under the level, then a tone just over it.
    QTest::newRow("hiss, then a quiet tone at 1.7 s") << Cosine(10, 120, 1.7, 95) << 1.7;
    QTest::newRow("hiss that never rises") << Cosine(10, 0, 10, 95) << 0.0;
    QTest::newRow("a tone later than the window can start") << Cosine(10, 9000, 9.5) << -1.0;
}

void FitViewTest::startAtFirstSound() {
    QFETCH(Samples, sound);
    QFETCH(double, expected);
    TFitView view(nullptr, sound, Rate, ReplacedBy(Cosine(1, 8000)), {});
    Open(view);
    auto* part = Find<TFitWindow>(view, "fitWindow");
    auto* startSpin = Find<QDoubleSpinBox>(view, "startSpin");
    QSignalSpy clicks(Find<QPushButton>(view, "firstSoundButton"), &QPushButton::clicked);
    const std::uint64_t latest = sound.size() - part->Length();
    const std::uint64_t first = expected < 0 ? latest : static_cast<std::uint64_t>(std::lround(expected * Rate));

    // From a start after the first sound and one before it.
    for (const std::uint64_t from : {latest, std::uint64_t{0}}) {
        QTest::keyClick(part, from == 0 ? Qt::Key_Home : Qt::Key_End);
        QTRY_COMPARE(part->Start(), from);
        // The mnemonic clicks a moment later, as it shows the click.
        const qsizetype clicked = clicks.size();
        QTest::keyClick(KeyTarget(&view), Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(clicks.size(), clicked + 1);
        QTRY_VERIFY2(std::llabs(std::int64_t(part->Start()) - std::int64_t(first)) <= 1,
                     qPrintable(QStringLiteral("start %1, not %2").arg(part->Start()).arg(first)));
        // The spin box shows it to the millisecond.
        QTRY_VERIFY2(std::abs(startSpin->value() - double(first) / Rate) <= 0.0005 + 1.0 / Rate,
                     qPrintable(QString::number(startSpin->value(), 'f', 4)));
    }
    // What is written starts there.
    Find<QPushButton>(view, "writeButton")->click();
    QCOMPARE(view.result(), int(QDialog::Accepted));
    QCOMPARE(view.Part().start, part->Start());
}

// Levelling, off by default, to the sound being replaced or to a number:
// what is written measures within 1 LU of the target with its true peak at
// -1 dBTP at most (0.5 dB allowed for the codec), as the view says; a target
// the true peak cannot reach is held quieter, and the view says so.
void FitViewTest::levelling_data() {
    QTest::addColumn<Samples>("sound");
    QTest::addColumn<Samples>("replaced");
    QTest::addColumn<int>("target");  // -1 off; else targetCombo's index
    QTest::addColumn<double>("lufs");  // for index 1
    QTest::addColumn<bool>("held");
    QTest::newRow("off") << Cosine(3, 16000) << Cosine(1, 2000) << -1 << 0.0 << false;
    QTest::newRow("to a quieter sound replaced") << Cosine(3, 16000) << Cosine(1, 2000) << 0 << 0.0 << false;
    QTest::newRow("to a louder sound replaced") << Cosine(3, 1000) << Cosine(1, 8000) << 0 << 0.0 << false;
    QTest::newRow("to -23 LUFS") << Cosine(3, 16000) << Cosine(1, 2000) << 1 << -23.0 << false;
    QTest::newRow("to -5 LUFS, held by the true peak") << Pulsing(3, 8000) << Cosine(1, 2000) << 1 << -5.0 << true;
}

void FitViewTest::levelling() {
    QFETCH(Samples, sound);
    QFETCH(Samples, replaced);
    QFETCH(int, target);
    QFETCH(double, lufs);
    QFETCH(bool, held);
    const loudness::Loudness replacedLoudness = ReplacedBy(replaced);
    QCOMPARE(int(replacedLoudness.reading), int(loudness::Loudness::Reading::Measured));
    TFitView view(nullptr, sound, Rate, replacedLoudness, {});
    Open(view);
    auto* levelBox = Find<QCheckBox>(view, "levelBox");
    auto* label = Find<QLabel>(view, "fitLoudnessLabel");
    QVERIFY(!levelBox->isChecked());
    if (target >= 0) {
        QTest::mouseClick(levelBox, Qt::LeftButton);
        QVERIFY(levelBox->isChecked());
        Find<QComboBox>(view, "targetCombo")->setCurrentIndex(target);
        if (target == 1) Find<QDoubleSpinBox>(view, "lufsSpin")->setValue(lufs);
        // Said in the view before anything is written.
        QTRY_VERIFY2(label->text().contains(QLatin1String(", gain ")), qPrintable(label->text()));
    }
    Find<QPushButton>(view, "writeButton")->click();
    QCOMPARE(view.result(), int(QDialog::Accepted));

    const loudness::Loudness written = WrittenLoudness(view);
    QCOMPARE(int(written.reading), int(loudness::Loudness::Reading::Measured));
    // The view says the loudness of what is written.
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("As written: (-?\\d+\\.\\d) LUFS, true peak (-?\\d+\\.\\d) dBTP")).match(label->text());
    QVERIFY2(said.hasMatch(), qPrintable(label->text()));
    QVERIFY2(std::abs(said.captured(1).toDouble() - written.lufs) <= 0.1, qPrintable(label->text()));
    QVERIFY2(std::abs(said.captured(2).toDouble() - written.truePeak) <= 0.1, qPrintable(label->text()));
    QCOMPARE(label->text().contains(QStringLiteral("Held quieter than %1 LUFS").arg(lufs, 0, 'f', 1)), held);
    const QString measured = QString::fromStdString(loudness::Describe(written));
    if (target < 0) {
        // As loud as the sound itself.
        const loudness::Loudness own = soundconversion::MeasureLoudness(sound, Rate);
        QVERIFY2(std::abs(written.lufs - own.lufs) <= 0.5, qPrintable(measured));
        QVERIFY2(!label->text().contains(QLatin1String("gain")), qPrintable(label->text()));
        return;
    }
    QVERIFY2(written.truePeak <= soundfitting::HighestTruePeak + 0.5, qPrintable(measured));
    if (held) {
        // Lifted as far as the true peak lets it, and no further.
        QVERIFY2(written.truePeak >= soundfitting::HighestTruePeak - 0.5, qPrintable(measured));
        QVERIFY2(written.lufs < lufs - 1, qPrintable(measured));
    } else {
        const double wanted = target == 0 ? replacedLoudness.lufs : lufs;
        QVERIFY2(std::abs(written.lufs - wanted) <= 1, qPrintable(measured + " for " + QString::number(wanted)));
    }
}

// A sound replaced that is silent or shorter than 0.4 s cannot be levelled
// to: that choice is off, and the view says why; a number still can be.
void FitViewTest::replacedSoundThatCannotBeMeasured_data() {
    QTest::addColumn<Samples>("replaced");
    QTest::addColumn<QString>("why");  // empty: it can be measured
    QTest::newRow("silent") << Cosine(1, 0) << QStringLiteral("too quiet to measure");
    QTest::newRow("0.3 s") << Cosine(0.3, 8000) << QStringLiteral("too short to measure (under 0.4 s)");
    QTest::newRow("measured") << Cosine(1, 8000) << QString();
}

void FitViewTest::replacedSoundThatCannotBeMeasured() {
    QFETCH(Samples, replaced);
    QFETCH(QString, why);
    const Samples sound = Cosine(3, 4000);  // the view shows it, kept here
    TFitView view(nullptr, sound, Rate, ReplacedBy(replaced), {});
    Open(view);
    auto* targetCombo = Find<QComboBox>(view, "targetCombo");
    auto* whyNot = Find<QLabel>(view, "whyNotReplacedLabel");
    const QAbstractItemModel* choices = targetCombo->model();
    QCOMPARE(bool(choices->flags(choices->index(0, 0)) & Qt::ItemIsEnabled), why.isEmpty());
    QCOMPARE(targetCombo->currentIndex(), why.isEmpty() ? 0 : 1);
    QCOMPARE(whyNot->isVisible(), !why.isEmpty());
    if (!why.isEmpty()) QVERIFY2(whyNot->text().contains(why), qPrintable(whyNot->text()));

    // Levelled to what the combo box offers.
    Find<QCheckBox>(view, "levelBox")->click();
    Find<QDoubleSpinBox>(view, "lufsSpin")->setValue(-20);
    Find<QPushButton>(view, "writeButton")->click();
    QCOMPARE(view.result(), int(QDialog::Accepted));
    const double wanted = why.isEmpty() ? ReplacedBy(replaced).lufs : -20;
    QVERIFY(view.Fitted().levelled);
    QVERIFY2(std::abs(WrittenLoudness(view).lufs - wanted) <= 1, qPrintable(QString::number(WrittenLoudness(view).lufs)));
}

// Play plays on the tests' audio server, and the window shows where it
// plays, moving on; Stop, or the sound's end, ends both.
void FitViewTest::playShowsWhereItPlays_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("stop");
    QTest::newRow("stopped") << 3.0 << true;
    QTest::newRow("played to its end") << 0.8 << false;
}

void FitViewTest::playShowsWhereItPlays() {
    if (!HasTestAudioServer())
        QSKIP("needs an audio output of the tests' own: their audio server, which CTest starts on Linux");
    QFETCH(double, seconds);
    QFETCH(bool, stop);
    const Samples sound = Cosine(seconds, 8000);
    TFitView view(nullptr, sound, Rate, ReplacedBy(Cosine(1, 8000)), {});
    Open(view);
    auto* part = Find<TFitWindow>(view, "fitWindow");
    auto* play = Find<QPushButton>(view, "fitPlayButton");
    QVERIFY2(play->isEnabled(), qPrintable(play->toolTip()));
    QCOMPARE(part->Playing(), std::int64_t{-1});
    QCOMPARE(PactlShort("sink-inputs"), QStringList());

    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(play->text(), QStringLiteral("Sto&p"));
    QTRY_VERIFY(part->Playing() >= 0);
    const std::int64_t seen = part->Playing();
    QTRY_VERIFY2(part->Playing() > seen, qPrintable(QString::number(part->Playing())));
    if (stop) {
        QTRY_COMPARE(PactlShort("sink-inputs").size(), 1);
        QTest::mouseClick(play, Qt::LeftButton);
    }
    QTRY_COMPARE_WITH_TIMEOUT(part->Playing(), std::int64_t{-1}, 10000);
    QCOMPARE(play->text(), QStringLiteral("&Play"));
    QTRY_COMPARE(PactlShort("sink-inputs"), QStringList());
}

// Tab goes through every control in the order they are laid out, and
// round again; each has a name that a screen reader speaks.
// Cancel while it plays, as the window's insertion runs the view: the view
// goes after its loop ends, with the player it stopped still to be let go of.
void FitViewTest::closedWhilePlaying() {
    if (!HasTestAudioServer()) QSKIP("needs the tests' audio server, as above");
    const Samples sound = Cosine(3.0, 8000);
    auto view = std::make_unique<TFitView>(nullptr, sound, Rate, ReplacedBy(Cosine(1, 8000)), TFitView::Preview{});
    QTimer::singleShot(0, view.get(), [&view] {
        Find<QPushButton>(*view, "fitPlayButton")->click();
        Find<QPushButton>(*view, "cancelButton")->click();
    });
    QCOMPARE(view->exec(), int(QDialog::Rejected));
    view.reset();
    QTRY_COMPARE(PactlShort("sink-inputs"), QStringList());
}

void FitViewTest::everyControlInTabOrderHasASpokenName() {
    const Samples sound = Cosine(10, 8000);
    TFitView view(nullptr, sound, Rate, ReplacedBy(Cosine(1, 8000)), {});
    Open(view);
    // The level's target and number are enabled only while levelling.
    Find<QCheckBox>(view, "levelBox")->click();
    Find<QComboBox>(view, "targetCombo")->setCurrentIndex(1);
    QTRY_VERIFY(Find<QDoubleSpinBox>(view, "lufsSpin")->isEnabled());
    QStringList expected{"fitWindow",  "startSpin",   "firstSoundButton", "lengthSpin", "fadeInSpin",
                         "fadeOutSpin", "levelBox",   "targetCombo",      "lufsSpin",   "fitPlayButton",
                         "writeButton", "cancelButton"};
    // Play takes no focus where it cannot play.
    if (!Find<QPushButton>(view, "fitPlayButton")->isEnabled()) expected.removeOne(QStringLiteral("fitPlayButton"));
    Find<TFitWindow>(view, "fitWindow")->setFocus(Qt::TabFocusReason);

    QStringList visited, unnamed;
    for (qsizetype n = 0; n <= expected.size(); ++n) {
        const QString name = FocusName(&view);
        visited << name;
        QWidget* control = view.findChild<QWidget*>(name);
        QAccessibleInterface* spoken = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
        if (!spoken || spoken->text(QAccessible::Name).remove(u'&').trimmed().isEmpty()) unnamed << name;
        QTest::keyClick(KeyTarget(&view), Qt::Key_Tab);
    }
    QCOMPARE(visited, expected + QStringList{expected.first()});
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u' ')));
}

// Each control's mnemonic, pressed wherever the focus is: a field gets the
// focus, "Level" is turned, Write and Cancel end the view as they do.
void FitViewTest::mnemonics_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focused");  // empty: the view is ended
    QTest::addColumn<int>("result");       // the view's, when ended
    QTest::newRow("Alt+A") << int(Qt::Key_A) << "fitWindow" << 0;
    QTest::newRow("Alt+S") << int(Qt::Key_S) << "startSpin" << 0;
    QTest::newRow("Alt+L") << int(Qt::Key_L) << "lengthSpin" << 0;
    QTest::newRow("Alt+I") << int(Qt::Key_I) << "fadeInSpin" << 0;
    QTest::newRow("Alt+O") << int(Qt::Key_O) << "fadeOutSpin" << 0;
    QTest::newRow("Alt+V") << int(Qt::Key_V) << "levelBox" << 0;
    QTest::newRow("Alt+T") << int(Qt::Key_T) << "targetCombo" << 0;
    QTest::newRow("Alt+W") << int(Qt::Key_W) << QString() << int(QDialog::Accepted);
    QTest::newRow("Alt+C") << int(Qt::Key_C) << QString() << int(QDialog::Rejected);
}

void FitViewTest::mnemonics() {
    QFETCH(int, key);
    QFETCH(QString, focused);
    QFETCH(int, result);
    const Samples sound = Cosine(10, 8000);
    TFitView view(nullptr, sound, Rate, ReplacedBy(Cosine(1, 8000)), {});
    Open(view);
    auto* levelBox = Find<QCheckBox>(view, "levelBox");
    // Levelling on, so that its target takes the focus; the focus away from
    // every control a mnemonic goes to.
    levelBox->click();
    QTRY_VERIFY(Find<QComboBox>(view, "targetCombo")->isEnabled());
    Find<QPushButton>(view, "cancelButton")->setFocus(Qt::TabFocusReason);

    QTest::keyClick(KeyTarget(&view), Qt::Key(key), Qt::AltModifier);
    if (focused.isEmpty()) {
        QTRY_VERIFY(!view.isVisible());
        QCOMPARE(view.result(), result);
        return;
    }
    QTRY_COMPARE(FocusName(&view), focused);
    QVERIFY(view.isVisible());
    // Alt+V turns the levelling off again (a moment later, as it shows the
    // click); no other key changes it.
    QTRY_COMPARE(levelBox->isChecked(), key != Qt::Key_V);
}

QTEST_MAIN(FitViewTest)
#include "FitViewTest.moc"
