// The Sound panel's picture of a sound.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <QString>
#include <QWidget>

// A waveform drawn cheaply: the lowest and highest sample under each pixel
// column, worked out once when the sound is set.
class TWaveform : public QWidget {
    Q_OBJECT

public:
    explicit TWaveform(QWidget* parent);
    void SetSamples(std::span<const std::int16_t> samples);
    // No waveform: the text in its place, and a smaller line under it.
    void SetText(const QString& text, const QString& detail = QString());
    QString Text() const { return text_; }
    QString Detail() const { return detail_; }
    // The lowest and highest sample of each column; empty while a text shows.
    const std::vector<std::pair<std::int16_t, std::int16_t>>& Columns() const { return columns_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::pair<std::int16_t, std::int16_t>> columns_;
    QString text_, detail_;
};
