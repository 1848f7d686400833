// Sound files refused, each in its box, with nothing written.
#include "SoundTest.h"
#include "SoundTestSounds.h"

namespace {

// Counts the bytes asked for in reads of one file, while it lives.
class ReadCounter {
public:
    explicit ReadCounter(const std::filesystem::path& path) : path_(path) {
        fileio::SetFaultHook([this](const fileio::OperationInfo& operation) {
            if (operation.operation == fileio::Operation::Read && operation.path == path_) bytes_ += operation.size;
            return fileio::Fault::None;
        });
    }
    ~ReadCounter() { fileio::SetFaultHook({}); }
    std::uint64_t Bytes() const { return bytes_; }

private:
    std::filesystem::path path_;
    std::atomic<std::uint64_t> bytes_{0};
};

}  // namespace

void SoundTest::undecodableFileEndsInTheErrorBox_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Bytes>("content");
    QTest::addColumn<QString>("firstLine");  // %1: the path
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("decoderSays");   // a second line gives the decoder's words
    const Bytes text{'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd', '\n'};
    QTest::newRow("text as MP3") << "text.mp3" << text
                                 << "\"%1\" is not a sound file that Quirnel can read. Nothing was written." << true
                                 << true;
    QTest::newRow("empty Ogg") << "empty.ogg" << Bytes()
                               << "\"%1\" is not a sound file that Quirnel can read: it is empty. Nothing was written."
                               << true << false;
    Bytes cut = WavFile(Tone(1.0, 22050, 440, 8000), 1, 22050);
    cut.resize(30);
    QTest::newRow("WAV cut in its header") << "cut.wav" << cut
                                           << "\"%1\" is damaged: it ends at byte 30, inside its header. Nothing was "
                                              "written."
                                           << true << false;
    QTest::newRow("missing FLAC") << "missing.flac" << Bytes() << "Cannot open \"%1\"" << false << false;
}

void SoundTest::undecodableFileEndsInTheErrorBox() {
    QFETCH(QString, name);
    QFETCH(Bytes, content);
    QFETCH(QString, firstLine);
    QFETCH(bool, exists);
    QFETCH(bool, decoderSays);
    ChooseOpening(OpeningWith(Tone(0.2, 22050, 440, 8000), 22050));
    const auto soundPath = *folder / name.toStdString();
    if (exists) WriteAll(soundPath, content);
    const Folder before = Snapshot(folder->path());

    Insert(soundPath, true);
    const Seen box = answers->Take().value(1);
    QCOMPARE(box.kind, QStringLiteral("box"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    const QStringList lines = box.text.split(u'\n');
    if (exists)
        QCOMPARE(lines[0], firstLine.arg(ToQString(soundPath)));
    else
        QVERIFY2(lines[0].startsWith(firstLine.arg(ToQString(soundPath))), qPrintable(box.text));
    QCOMPARE(lines.size(), decoderSays ? 2 : 1);
    if (decoderSays) QVERIFY2(lines[1].startsWith("The decoder said: ") && lines[1].size() > 20, qPrintable(box.text));
    QVERIFY(Snapshot(folder->path()) == before);
    // A refusal ends the log with the line that nothing was written; a file
    // that cannot be opened is an error, said in the box alone.
    QCOMPARE(LogLines(), exists ? QStringList{"Nothing was written."} : QStringList());
    QVERIFY(Waveform()->Text().isEmpty());  // the sound in the file stays shown
    QVERIFY(!QApplication::overrideCursor());  // the wait cursor is gone with the failed conversion
}

// Damaged files, files without sound and files too long for the room, each
// refused in its box with nothing written; a long one after reading only a
// little of it. Those ffmpeg makes are 3 s or 10 minutes long; the opening
// file's sound is at 22050 Hz, where the room holds 8.001 s.
void SoundTest::refusedWithNothingWritten_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Bytes>("content");         // empty: made by ffmpeg
    QTest::addColumn<QStringList>("ffmpeg");    // its arguments before the output file
    QTest::addColumn<int>("cutToPercent");      // of its bytes, 100: whole
    QTest::addColumn<int>("zeroedInTheMiddle"); // bytes
    QTest::addColumn<QString>("box");           // a pattern; %1: the path
    // Of the file, in all reads asked for (a decoder asks ahead); 0: any.
    QTest::addColumn<int>("readAtMostPercent");

    Bytes shortData = WavFile(Tone(1.0, 22050, 440, 8000), 1, 22050);
    shortData.resize(44 + 1000);
    QTest::newRow("WAV shorter than its header says")
        << "short.wav" << shortData << QStringList() << 100 << 0
        << "%1 is damaged: its header announces 44100 bytes of sound \\(1\\.000 s\\), the file holds 1000 "
           "\\(0\\.023 s\\)\\. Nothing was written\\."
        << 0;
    QTest::newRow("WAV without sound") << "empty.wav" << WavFile({}, 1, 22050) << QStringList() << 100 << 0
                                       << "%1 holds no sound: its data chunk is empty\\. Nothing was written\\." << 0;
    // Longer than the longest sound taken whole, from its header.
    QTest::newRow("WAV of 11 minutes") << "long.wav" << WavFile(Samples(660 * 8000), 1, 8000) << QStringList() << 100
                                       << 0
                                       << "%1 is 660\\.000 s long: the longest sound Quirnel takes is 10 minutes\\. "
                                          "Nothing was written\\."
                                       << 1;
    const QString stopsEarly = "%1 is damaged: its sound stops after [0-2]\\.\\d{3} s of the 3\\.\\d{3} s it states\\. "
                               "Nothing was written\\.";
    QTest::newRow("FLAC cut in half") << "cut.flac" << Bytes() << FfmpegTone(3, 22050) << 50 << 0 << stopsEarly << 0;
    QTest::newRow("MP3 cut in half") << "cut.mp3" << Bytes() << FfmpegTone(3, 22050) << 50 << 0 << stopsEarly << 0;
    QTest::newRow("Ogg cut short")
        << "cut.ogg" << Bytes() << FfmpegTone(3, 22050) << 90 << 0
        << "%1 is damaged: it ends at byte \\d+ before its stream does \\(its last whole page ends at byte \\d+\\)\\. "
           "Nothing was written\\."
        << 0;
    // 0xFFFFFFB000000000 samples at 96 Hz, whose count at the opening's rate passes 64 bits.
    QTest::newRow("Ogg of 2^64 samples")
        << "huge.ogg" << OggPage(0x06, 0xFFFFFFB000000000, 0, VorbisIdentification(96)) << QStringList() << 100 << 0
        << "%1 is damaged: it states a length of more than 24 hours, more than any sound file holds\\. "
           "Nothing was written\\."
        << 0;
    QTest::newRow("Ogg damaged in the middle")
        << "damaged.ogg" << Bytes() << FfmpegTone(3, 22050) << 100 << 500 << stopsEarly << 0;
    const QString tooLong = "%1 is (longer than )?66\\d\\.\\d{3} s( long)?: the longest sound Quirnel takes is 10 minutes\\. "
                            "Nothing was written\\.";
    // Noise, which no encoder makes small: what is read is seen against a big file.
    const QStringList noise = {"-f", "lavfi", "-i", "anoisesrc=duration=660:sample_rate=22050:amplitude=0.1"};
    QTest::newRow("FLAC of 11 minutes") << "long.flac" << Bytes() << noise << 100 << 0 << tooLong << 25;
    QTest::newRow("MP3 of 11 minutes") << "long.mp3" << Bytes() << noise + QStringList{"-b:a", "32k"} << 100 << 0
                                       << tooLong << 25;
    QTest::newRow("Ogg of 11 minutes") << "long.ogg" << Bytes() << noise << 100 << 0 << tooLong << 25;
    // Formats without a header check of the program's own: what FFmpeg makes of them.
    const QString notASound = "%1 is not a sound file that Quirnel can read\\. Nothing was written\\.\\n"
                              "The decoder said: .+";
    // ffmpeg puts an M4A's index (its moov box) at its end.
    QTest::newRow("M4A cut in half") << "cut.m4a" << Bytes() << FfmpegTone(3, 22050) << 50 << 0 << notASound << 0;
    const Bytes text{'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd', '\n'};
    for (const char* name : {"text.m4a", "text.opus", "text.caf", "text.aiff"})
        QTest::newRow(name) << name << text << QStringList() << 100 << 0 << notASound << 0;
    // Refused from the length its container states, before decoding; at
    // 8000 Hz, which encodes quickly.
    QTest::newRow("M4A of 11 minutes")
        << "long.m4a" << Bytes()
        << QStringList{"-f", "lavfi", "-i", "anoisesrc=duration=660:sample_rate=8000:amplitude=0.1", "-b:a", "16k"}
        << 100 << 0 << tooLong << 25;
}

void SoundTest::refusedWithNothingWritten() {
    QFETCH(QString, name);
    QFETCH(Bytes, content);
    QFETCH(QStringList, ffmpeg);
    QFETCH(int, cutToPercent);
    QFETCH(int, zeroedInTheMiddle);
    QFETCH(QString, box);
    QFETCH(int, readAtMostPercent);
    const auto soundPath = *folder / name.toStdString();
    if (!ffmpeg.isEmpty()) {
#ifdef Q_OS_WIN
        QSKIP("made by ffmpeg, a program of the build machine");
#endif
        QVERIFY(Ffmpeg(ffmpeg + QStringList{ToQString(soundPath)}));
        content = ReadAll(soundPath);
        content.resize(content.size() * cutToPercent / 100);
        for (std::size_t at = content.size() / 2; at < content.size() / 2 + zeroedInTheMiddle; ++at) content[at] = 0;
    }
    WriteAll(soundPath, content);
    ChooseOpening(OpeningWith(Tone(0.2, 22050, 440, 8000), 22050));
    const Folder before = Snapshot(folder->path());

    QElapsedTimer timer;
    timer.start();
    std::uint64_t read = 0;
    {
        const ReadCounter counter(soundPath);
        Insert(soundPath, true);
        read = counter.Bytes();
    }
    const Seen shown = answers->Take().value(1);
    QCOMPARE(shown.kind, QStringLiteral("box"));
    QCOMPARE(shown.icon, QMessageBox::Critical);
    const QRegularExpression expected(
        "^" + box.arg(QRegularExpression::escape("\"" + ToQString(soundPath) + "\"")) + "$");
    QVERIFY2(expected.match(shown.text).hasMatch(), qPrintable(shown.text));
    QVERIFY(Snapshot(folder->path()) == before);
    QCOMPARE(LogLines(), QStringList{"Nothing was written."});
    if (readAtMostPercent > 0)
        QVERIFY2(read <= content.size() * readAtMostPercent / 100 + 64,
                 qPrintable(QStringLiteral("%1 of %2 bytes read").arg(read).arg(content.size())));
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
}

// A recording whose header was never written ("RIFF", size 0xFFFFFFFF,
// "WAVE", then 256 MiB of zeros): refused as damaged after a few reads of
// its header, with nothing written.
void SoundTest::wavWithoutItsHeaderIsRefusedAtOnce() {
    const Bytes opening = OpeningWith(Tone(0.2, 22050, 440, 8000), 22050);
    ChooseOpening(opening);
    const auto soundPath = *folder / "recording.wav";
    const Bytes start{'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E'};
    WriteAll(soundPath, start);
    constexpr std::uintmax_t Size = 256u << 20;
    std::filesystem::resize_file(soundPath, Size);  // zeros, sparse where the file system can
    const auto listing = [this] {
        std::map<std::string, std::uintmax_t> sizes;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder->path()))
            if (entry.is_regular_file()) sizes[entry.path().string()] = entry.file_size();
        return sizes;
    };
    const auto before = listing();

    std::uint64_t read = 0;
    {
        const ReadCounter counter(soundPath);
        Insert(soundPath, true);
        read = counter.Bytes();
    }
    const Seen box = answers->Take().value(1);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, "\"" + ToQString(soundPath) +
                           "\" is damaged: its header runs into zero bytes at byte 12. Nothing was written.");
    QVERIFY2(read <= 64, qPrintable(QString::number(read)));
    QVERIFY(listing() == before);
    QVERIFY(ReadAll(OpeningPath()) == opening);
    Bytes soundStart(start.size());
    fileio::File sound = fileio::File::Open(soundPath, fileio::OpenMode::Read);
    sound.Read(soundStart.data(), soundStart.size());
    sound.Close();
    QVERIFY(soundStart == start);
    QCOMPARE(LogLines(), QStringList{"Nothing was written."});
}

// An hour-long MP3 is refused from what it states before any decoding: with
// its Xing tag by the program's own header check, without one by FFmpeg's
// length from its bit rate. Quickly, after reading little of it, nothing written.
void SoundTest::hourLongMp3IsRefusedBeforeDecoding_data() {
    QTest::addColumn<bool>("xing");
    QTest::newRow("with its Xing tag") << true;
    QTest::newRow("without") << false;
}

void SoundTest::hourLongMp3IsRefusedBeforeDecoding() {
    QFETCH(bool, xing);
#ifdef Q_OS_WIN
    QSKIP("made by ffmpeg, a program of the build machine");
#endif
    const auto soundPath = *folder / "hour.mp3";
    QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "3600", "-b:a", "8k", "-write_xing",
                    xing ? "1" : "0", ToQString(soundPath)}));
    WriteAll(OpeningPath(), OpeningWith(Tone(0.2, 22050, 440, 8000), 22050));
    const Folder before = Snapshot(folder->path());
    const ReadCounter counter(soundPath);
    QElapsedTimer timer;
    timer.start();
    try {
        soundconversion::ConvertSoundFile(OpeningPath(), soundPath, {});
        QFAIL("converted");
    } catch (const std::runtime_error& error) {
        QVERIFY2(QRegularExpression(QStringLiteral("is 3600\\.\\d{3} s long: at 22050 Hz the longest sound that fits "
                                                   "is 8\\.001 s\\. Nothing was written\\.$"))
                     .match(QString::fromUtf8(error.what()))
                     .hasMatch(),
                 error.what());
    }
    QVERIFY2(timer.elapsed() <= 100, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(counter.Bytes() <= 2u << 20, qPrintable(QString::number(counter.Bytes())));
    QVERIFY(Snapshot(folder->path()) == before);
}

// A read of the sound file that fails while FFmpeg decodes it ends the
// conversion with that read error, in the window's box (as a file that
// cannot be opened is), nothing written.
void SoundTest::failedReadMidDecodeIsAReadError() {
#ifdef Q_OS_WIN
    QSKIP("made by ffmpeg, a program of the build machine");
#endif
    const auto soundPath = *folder / "noise.flac";
    QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "anoisesrc=r=48000:a=0.5", "-ac", "2", "-t", "3", ToQString(soundPath)}));
    const std::uint64_t size = std::filesystem::file_size(soundPath);
    ChooseOpening(OpeningWith(Tone(0.2, 22050, 440, 8000), 22050));
    const Folder before = Snapshot(folder->path());
    std::atomic<int> failed{0};
    fileio::SetFaultHook([&](const fileio::OperationInfo& operation) {
        if (operation.operation != fileio::Operation::Read || operation.path != soundPath) return fileio::Fault::None;
        // A read past the file's first half: the header and the first packets are read and decoded.
        if (operation.offset < size / 2) return fileio::Fault::None;
        ++failed;
        return fileio::Fault::Fail;
    });
    Insert(soundPath, true);
    fileio::SetFaultHook({});
    const Seen box = answers->Take().value(1);
    QCOMPARE(box.kind, QStringLiteral("box"));
    QVERIFY2(failed > 0, "the hook saw the decoder's reads");
    QVERIFY2(box.text.startsWith("Cannot read from \"" + ToQString(soundPath) + "\""), qPrintable(box.text));
    QVERIFY(Snapshot(folder->path()) == before);
}
