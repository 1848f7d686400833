// The "Sound: " panel and the insertion of sound files of any format, driven
// through the real main window as a user drives it. Every sound is synthetic: VAG
// images made by the codec, WAV files written here, files of every other
// format made by ffmpeg at test time. Playback goes to a PulseAudio server of the
// tests' own (tools/audio-server.sh), whose null sink records what it gets.
#include "SoundTest.h"
#include "SoundTestSounds.h"

void SoundTest::initTestCase() { StartApplication(); }

void SoundTest::init() { OpenWindow(); }

void SoundTest::cleanup() { CloseWindow(); }

void SoundTest::ChooseOpening(const Bytes& opening) {
    WriteAll(OpeningPath(), opening);
    answers->ChooseFile(ToQString(OpeningPath()));
    Click(QStringLiteral("openOpeningButton"));
    QCOMPARE(answers->Take().size(), 1);
}

void SoundTest::Insert(const std::filesystem::path& sound, bool boxFollows) {
    answers->ChooseFile(ToQString(sound));
    if (boxFollows) answers->PressOk();
    Click(QStringLiteral("insertButton"));
}

void SoundTest::InsertAndWrite(const std::filesystem::path& sound) {
    answers->ChooseFile(ToQString(sound));
    answers->PressKey(Qt::Key_Return);
    Click(QStringLiteral("insertButton"));
}

// The panel shows what the codec gives for the sound in the first copy.
void SoundTest::CheckShows(const Samples& samples, std::uint32_t rate) {
    const Bytes image = CopyOf(samples, rate);
    const auto decoded = vagcodec::DecodeVag(image);
    QVERIFY(decoded);
    QCOMPARE(Waveform()->Text(), QString());
    QCOMPARE(Shown("sampleRateLabel"), QStringLiteral("Sample rate: %1 Hz").arg(rate));
    QCOMPARE(Shown("lengthLabel"), QStringLiteral("Length: %1 s").arg(double(decoded->samples.size()) / rate, 0, 'f', 3));
    const std::size_t used = vagcodec::HeaderSize + vagcodec::ParseVagHeader(image)->dataSize;
    QCOMPARE(Shown("roomLabel"), QStringLiteral("Room: %1 of 100880 bytes (%2 %)")
                                 .arg(used)
                                 .arg(std::lround(used * 100.0 / SoundLength)));
}

QTEST_MAIN(SoundTest)
