// The audio server of the tests' own (tools/audio-server.sh), which CTest
// starts for the sound tests on Linux: whether it is there, and what it
// holds.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

inline bool HasTestAudioServer() { return qgetenv("QUIRNEL_TEST_AUDIO") == "null-sink"; }

// pactl's short list of what ("sink-inputs", "sinks"), a line each.
inline QStringList PactlShort(const QString& what) {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {"list", "short", what});
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0) return {QStringLiteral("pactl failed")};
    return QString::fromLocal8Bit(pactl.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace testsupport
