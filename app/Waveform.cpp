/*
 * Reduces a sound to one lowest-and-highest sample pair per pixel column when it is set, and
 * paints either those pairs as vertical lines about a centre line or, after SetText, a caption
 * with a smaller wrapped line under it. SetSamples clears the text and SetText clears the columns,
 * so only one of the two shows. The columns are measured against the widget's width at the moment
 * SetSamples is called.
 */
#include "app/Waveform.h"

#include <algorithm>

#include <QPainter>

namespace {

// In blocks of a fixed length, loops that the compiler makes vector
// instructions of: a long sound has millions of samples.
std::pair<std::int16_t, std::int16_t> LowestAndHighest(std::span<const std::int16_t> samples) {
    constexpr std::size_t Block = 256;
    // samples must not be empty, since front() seeds both extremes; SetSamples always passes at
    // least one sample.
    std::int16_t low = samples.front(), high = samples.front();
    const std::int16_t* at = samples.data();
    // The length rounded down to whole blocks: 600 samples give 512 here and leave 88 for the tail
    // loop below.
    const std::int16_t* const blocksEnd = at + samples.size() / Block * Block;
    for (; at != blocksEnd; at += Block) {
        std::int16_t blockLow = at[0], blockHigh = at[0];
        for (std::size_t n = 0; n < Block; ++n) {
            const std::int16_t sample = at[n];
            blockLow = sample < blockLow ? sample : blockLow;
            blockHigh = sample > blockHigh ? sample : blockHigh;
        }
        low = std::min(low, blockLow);
        high = std::max(high, blockHigh);
    }
    for (; at != samples.data() + samples.size(); ++at) {
        low = std::min(low, *at);
        high = std::max(high, *at);
    }
    return {low, high};
}

}  // namespace

TWaveform::TWaveform(QWidget* parent) : QWidget(parent) {}

void TWaveform::SetSamples(std::span<const std::int16_t> samples) {
    text_.clear();
    detail_.clear();
    columns_.clear();
    // A width of at least 1, so even a widget not yet laid out gets one column.
    const std::size_t count = samples.size(), width = static_cast<std::size_t>(std::max(1, this->width()));
    for (std::size_t x = 0; x < width; ++x) {
        // Column x covers samples [x*count/width, (x+1)*count/width), at least one wide: 1000
        // samples over 300 columns give [0,3), [3,6) and so on, while 100 samples over 300 columns
        // give [0,1) to columns 0 to 2 alike.
        const std::size_t begin = x * count / width, end = std::max(begin + 1, (x + 1) * count / width);
        // Only reached with an empty sound (begin 0, count 0), which leaves no columns at all.
        if (begin >= count) break;
        columns_.push_back(LowestAndHighest(samples.subspan(begin, std::min(end, count) - begin)));
    }
    update();
}

void TWaveform::SetText(const QString& text, const QString& detail) {
    columns_.clear();
    text_ = text;
    detail_ = detail;
    update();
}

void TWaveform::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const int middle = height() / 2, half = height() / 2 - 2;
    if (!text_.isEmpty()) {
        painter.setPen(palette().color(QPalette::Text));
        // The caption is centred in the area above the detail line, whose bottom is raised by a
        // quarter of the height.
        painter.drawText(rect().adjusted(4, 0, -4, -half / 2), Qt::AlignCenter, text_);
        QFont small = font();
        small.setPixelSize(std::max(8, font().pixelSize() - 1));
        painter.setFont(small);
        painter.drawText(QRect(4, middle + 4, width() - 8, half - 4), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         detail_);
        return;
    }
    painter.drawLine(1, middle, width() - 2, middle);
    painter.setPen(palette().color(QPalette::Highlight));
    // Maps a sample to a pixel row: with a height of 100, middle is 50 and half 48, so 16384 lands
    // at 50 - 24 = 26 and -32768 at 98.
    const auto y = [middle, half](int sample) { return middle - sample * half / 32768; };
    for (std::size_t x = 0; x < columns_.size(); ++x)
        painter.drawLine(static_cast<int>(x), y(columns_[x].second), static_cast<int>(x), y(columns_[x].first));
}
