// The sound of the first copy saved as a WAV file.
#include "SoundTest.h"
#include "SoundTestSounds.h"

namespace {

// The 16-bit mono samples of a WAV file's data chunk, and its rate; none
// when the file is not such a WAV.
std::optional<std::pair<Samples, std::uint32_t>> WavSamples(const Bytes& wav) {
    const auto word = [&wav](std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int n = size - 1; n >= 0; --n) value = value << 8 | wav.at(at + n);
        return value;
    };
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::uint32_t rate = 0;
    for (std::size_t at = 12; at + 8 <= wav.size(); at += 8 + word(at + 4, 4) + (word(at + 4, 4) & 1)) {
        const std::uint32_t size = word(at + 4, 4);
        if (at + 8 + size > wav.size()) return std::nullopt;
        if (std::memcmp(wav.data() + at, "fmt ", 4) == 0) {
            if (word(at + 8, 2) != 1 || word(at + 10, 2) != 1 || word(at + 22, 2) != 16) return std::nullopt;
            rate = word(at + 12, 4);
        } else if (std::memcmp(wav.data() + at, "data", 4) == 0) {
            if (rate == 0 || size % 2 != 0) return std::nullopt;
            Samples samples(size / 2);
            for (std::size_t n = 0; n < samples.size(); ++n)
                samples[n] = static_cast<std::int16_t>(word(at + 8 + 2 * n, 2));
            return std::pair{samples, rate};
        }
    }
    return std::nullopt;
}

}  // namespace

// "Save Sound as WAV..." from the File menu by keys: the samples the
// program's own VAG decoder gives, in a WAV at their rate; an earlier WAV of
// that name kept in the backups folder first; a refusal in the error box.
void SoundTest::savesTheSoundAsWav() {
    auto* action = Control<QAction>(QStringLiteral("saveWavAction"));
    QVERIFY(!action->isEnabled());  // no opening file chosen yet
    const auto wavPath = *folder / "boot.wav";
    const auto saveByKeys = [this](const std::filesystem::path& path, bool boxFollows = false) {
        QTRY_VERIFY(QApplication::activeWindow() == mainWindow);
        answers->ChooseFile(ToQString(path));
        if (boxFollows) answers->PressOk();
        QTest::keyClick(mainWindow, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() == Control<QMenu>(QStringLiteral("fileMenu")));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_W);
    };
    const auto checkHolds = [&wavPath](const Samples& samples, std::uint32_t rate) {
        const auto decoded = vagcodec::DecodeVag(CopyOf(samples, rate));
        QVERIFY(decoded);
        const auto written = WavSamples(ReadAll(wavPath));
        QVERIFY(written);
        QCOMPARE(written->second, rate);
        QVERIFY(written->first == decoded->samples);
    };

    const Samples first = Tone(1.0, 22050, 440, 8000, 0.5);
    ChooseOpening(OpeningWith(first, 22050));
    QVERIFY(action->isEnabled());
    QCOMPARE(action->text(), QStringLiteral("Save Sound as &WAV..."));
    const Folder before = Snapshot(folder->path());
    saveByKeys(wavPath);
    QCOMPARE(answers->Take().value(0).name, QStringLiteral("wavFileDialog"));
    checkHolds(first, 22050);
    Folder expected = before;
    expected["boot.wav"] = ReadAll(wavPath);
    QVERIFY(Snapshot(folder->path()) == expected);  // the WAV alone: no ColdBoot.vag
    const QStringList firstLog = LogLines();
    QCOMPARE(firstLog.size(), 3);
    QCOMPARE(firstLog[0], "Opening File: " + ToQString(OpeningPath()));
    QVERIFY2(firstLog[1].startsWith("Saving the sound as boot.wav: 1.5"), qPrintable(firstLog[1]));
    QVERIFY2(firstLog[2].startsWith("The sound has been saved as "), qPrintable(firstLog[2]));

    // Another sound over the same WAV: the earlier one kept first.
    const Bytes earlier = ReadAll(wavPath);
    const Samples second = Tone(0.5, 11025, 220, 12000);
    ChooseOpening(OpeningWith(second, 11025));
    saveByKeys(wavPath);
    QCOMPARE(answers->Take().size(), 1);
    checkHolds(second, 11025);
    const auto kept = backups::ListBackups(WindowBackups(), "boot.wav");
    QCOMPARE(kept.size(), std::size_t{1});
    QVERIFY(ReadAll(kept.at(0).path) == earlier);

    // The opening file itself as the WAV: refused in the error box, nothing changed.
    const Folder unchanged = Snapshot(folder->path());
    saveByKeys(OpeningPath(), true);
    const Seen box = answers->Take().value(1);
    QCOMPARE(box.kind, QStringLiteral("box"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.endsWith(QStringLiteral(" is the opening file itself.")), qPrintable(box.text));
    QVERIFY(Snapshot(folder->path()) == unchanged);
}
