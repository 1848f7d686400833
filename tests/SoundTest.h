/*
 * Declares the sound panel's test class for QtTest: each private slot is a test case, run with a
 * window opened by init before it and closed by cleanup after it, and each slot ending in _data
 * supplies the rows its namesake fetches. The helpers drive that window: ChooseOpening writes an
 * opening file and picks it through the open button, Insert and InsertAndWrite queue dialog
 * answers before clicking insert, and CheckShows reads the panel's labels back against the codec's
 * decode.
 */
#pragma once

// The sound panel's tests: their class, its helpers over the main window, and
// the types their data rows carry.
#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "app/FitView.h"
#include "app/FitWindow.h"
#include "app/SoundFile.h"
#include "app/SoundOutput.h"
#include "app/SoundPanel.h"
#include "app/Waveform.h"
#include "backups/Backups.h"
#include "soundfitting/SoundFitting.h"
#include "startsound/StartupSound.h"
#include "support/AudioServer.h"
#include "support/WindowSession.h"
#include "support/ModalAnswers.h"
#include "support/TestSupport.h"
#include "vagcodec/VagCodec.h"
#include "vagcodec/VagHeader.h"

using namespace testsupport;
using startsound::SoundLength;
using startsound::SoundStart;
using Samples = std::vector<std::int16_t>;

// Registers both types as meta-types, which a data row needs before addColumn can take a column of
// them and a test can QFETCH it.
Q_DECLARE_METATYPE(testsupport::Bytes)
Q_DECLARE_METATYPE(Samples)

class SoundTest : public QObject, private WindowSession {
    Q_OBJECT

private slots:
    // Runs once before the first test, while init and cleanup run around every test, so each test
    // starts with a freshly opened window.
    void initTestCase();
    void init();
    void cleanup();

    void panelShowsTheSoundInTheFirstCopy();
    void panelShowsNoSound_data();
    void panelShowsNoSound();
    void panelFollowsEachInsertion();
    void insertsAnySoundFile_data();
    void insertsAnySoundFile();
    void vagUnderASoundFileNameTakesTheVagRoad();
    void soundTooLongOpensTheFitView();
    void fitViewChoosesThePart_data();
    void fitViewChoosesThePart();
    void adjustOpensTheFitViewForASoundThatFits_data();
    void adjustOpensTheFitViewForASoundThatFits();
    void undecodableFileEndsInTheErrorBox_data();
    void undecodableFileEndsInTheErrorBox();
    void refusedWithNothingWritten_data();
    void refusedWithNothingWritten();
    void conversionEndsWithNothingWritten_data();
    void conversionEndsWithNothingWritten();
    void wavWithoutItsHeaderIsRefusedAtOnce();
    void implausibleRateIsNotUsed_data();
    void implausibleRateIsNotUsed();
    void stereoIsAsLoudAsItsMono_data();
    void stereoIsAsLoudAsItsMono();
    void mp3KeepsItsLength_data();
    void mp3KeepsItsLength();
    void previewShowsAConvertedSoundNotYetWritten();
    void everyFormatConverts_data();
    void everyFormatConverts();
    void soundStartsWhereTheSourceDoes_data();
    void soundStartsWhereTheSourceDoes();
    void hourLongMp3IsRefusedBeforeDecoding_data();
    void hourLongMp3IsRefusedBeforeDecoding();
    void failedReadMidDecodeIsAReadError();
    void panelShowsTheLoudness_data();
    void panelShowsTheLoudness();
    void writeQuestionDecides_data();
    void writeQuestionDecides();
    void playAndStopThroughTheAudioServer();
    void playIsDisabledWithoutAudioOutput();
    void soundWithoutTheLibrary();
    void savesTheSoundAsWav();

private:
    // The opening file the tests write and pick, always in the session's folder; the WAV save
    // action stays disabled until ChooseOpening has picked it.
    std::filesystem::path OpeningPath() const { return *folder / "opening_plugin.rco"; }
    void ChooseOpening(const Bytes& opening);
    // Answers the file dialog with sound, and the box that follows, if one does.
    void Insert(const std::filesystem::path& sound, bool boxFollows = false);
    // Answers the file dialog with a sound file to convert, and its question
    // whether to write it with Enter, which writes it.
    void InsertAndWrite(const std::filesystem::path& sound);
    // Reads the text of the QLabel with that object name; the name is taken as Latin-1, so it is a
    // plain name such as "roomLabel".
    QString Shown(const char* label) const { return Control<QLabel>(QString::fromLatin1(label))->text(); }
    TWaveform* Waveform() const { return Control<TWaveform>(QStringLiteral("waveform")); }
    QToolButton* PlayButton() const { return Control<QToolButton>(QStringLiteral("playButton")); }
    // Fails the test unless the labels match the decode of CopyOf(samples, rate): 22050 decoded
    // samples at 22050 Hz must show "Length: 1.000 s". A QVERIFY failing inside it returns only
    // from this helper, so the caller goes on.
    void CheckShows(const Samples& samples, std::uint32_t rate);
};
