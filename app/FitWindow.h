// The fit view's picture of the whole sound with, over it, the window of the
// part that is taken: a focusable control moved by keys (Left and Right
// 0.1 s, with Shift 1 s, Home and End) and by the mouse (a drag moves it, a
// click elsewhere puts its start there).
#pragma once

#include <cstdint>
#include <span>

#include "app/Waveform.h"

class TFitWindow : public TWaveform {
    Q_OBJECT

public:
    explicit TFitWindow(QWidget* parent);
    // The whole sound; it stays owned by the caller while this shows it.
    void SetSound(std::span<const std::int16_t> samples, std::uint32_t sampleRate);
    // Where the window is, in samples; clamped to the sound. Says nothing.
    void SetPart(std::uint64_t start, std::uint64_t length);
    std::uint64_t Start() const { return start_; }
    std::uint64_t Length() const { return length_; }
    // Where playing is, in samples from the part's start; negative: none.
    void SetPlaying(std::int64_t at);
    std::int64_t Playing() const { return playing_; }

signals:
    // The user moved the window.
    void StartMoved(std::uint64_t start);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double SamplesPerPixel() const;
    void MoveTo(std::int64_t start);
    void Describe();

    std::span<const std::int16_t> samples_;
    std::uint32_t rate_ = 1;
    std::uint64_t start_ = 0, length_ = 0;
    std::int64_t playing_ = -1;
    double grip_ = 0;  // where in the window the drag holds it, in samples
};
