/*
 * Walks a RIFF/WAVE file chunk by chunk through the ReadAt callback up to its data chunk, and
 * sorts it into NotWav, Sound, NoSound or Damaged with a reason. Each format chunk met replaces
 * the one before, and the data chunk joins the last of them with its own offset and sizes into the
 * returned WavLayout. A data chunk before any format chunk is damage. FrameCount turns those sizes
 * into frames, which the damage message uses to give both lengths in seconds.
 */
#include "soundformats/WavHeader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace soundformats {

namespace {

constexpr std::uint64_t RiffHeaderSize = 12, ChunkHeaderSize = 8, FormatSize = 16;
constexpr std::uint32_t UnknownDataSize = 0xFFFFFFFF;

bool Is(const unsigned char* at, const char (&id)[5]) { return std::memcmp(at, id, 4) == 0; }

std::string Bytes(std::uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

WavReading Damaged(std::string why) { return {WavReading::Kind::Damaged, {}, std::move(why)}; }

WavReading EndsInsideHeader(std::uint64_t fileSize) {
    return Damaged("it ends at byte " + std::to_string(fileSize) + ", inside its header");
}

}  // namespace

// Whole frames only: 1001 held bytes at a blockAlign of 4 give 250. The blockAlign check also
// keeps the division from dividing by zero.
std::optional<std::uint64_t> WavLayout::FrameCount() const {
    constexpr std::uint16_t OneFrameABlock[] = {1, 3, 6, 7, 0xFFFE};
    if (blockAlign == 0 || std::find(std::begin(OneFrameABlock), std::end(OneFrameABlock), formatTag) ==
                               std::end(OneFrameABlock))
        return std::nullopt;
    return heldBytes / blockAlign;
}

WavReading ReadWavHeader(const ReadAt& read, std::uint64_t fileSize) {
    const std::vector<unsigned char> start = ReadUpTo(read, 0, RiffHeaderSize);
    // Fewer than four bytes, or no "RIFF", means another format. A "RIFF" file that ends before
    // its 12-byte header is damaged instead.
    if (start.size() < 4 || !Is(start.data(), "RIFF")) return {};
    if (start.size() < RiffHeaderSize) return EndsInsideHeader(fileSize);
    if (!Is(start.data() + 8, "WAVE")) return {};

    std::optional<WavLayout> format;
    std::uint64_t at = RiffHeaderSize;
    int chunks = 0, emptyIdsInARow = 0;
    // A whole chunk header must fit before the end. The loop also ends once a chunk's stated size
    // carries at past fileSize.
    while (at + ChunkHeaderSize <= fileSize) {
        if (++chunks > MaxWavChunks)
            return Damaged("its header has more than " + std::to_string(MaxWavChunks) + " chunks before its sound data");
        std::array<unsigned char, ChunkHeaderSize> chunk{};
        if (read(at, chunk.data(), chunk.size()) < chunk.size()) return EndsInsideHeader(fileSize);
        // A header lost to zero bytes (a recording cut off before its header
        // was written) reads as chunks without a name.
        emptyIdsInARow = std::all_of(chunk.begin(), chunk.begin() + 4, [](unsigned char c) { return c == 0; })
                             ? emptyIdsInARow + 1
                             : 0;
        // Counts back one chunk header for each earlier nameless chunk; this is where the run
        // began when those chunks give a size of 0.
        if (emptyIdsInARow == MaxEmptyChunkIds)
            return Damaged("its header runs into zero bytes at byte " +
                           std::to_string(at - (MaxEmptyChunkIds - 1) * ChunkHeaderSize));
        const std::uint32_t size = LittleEndian(chunk.data() + 4, 4);
        const std::uint64_t body = at + ChunkHeaderSize;
        if (Is(chunk.data(), "fmt ")) {
            // Extra bytes, as in an extensible format chunk, are passed over by the size step at
            // the end of the loop.
            if (size < FormatSize) return Damaged("its format chunk has " + Bytes(size) + ", fewer than 16");
            std::array<unsigned char, FormatSize> fields{};
            if (read(body, fields.data(), fields.size()) < fields.size()) return EndsInsideHeader(fileSize);
            WavLayout layout;
            layout.formatTag = static_cast<std::uint16_t>(LittleEndian(fields.data(), 2));
            layout.channels = static_cast<std::uint16_t>(LittleEndian(fields.data() + 2, 2));
            layout.sampleRate = LittleEndian(fields.data() + 4, 4);
            // Bytes 8 to 11, the byte rate, are not kept.
            layout.blockAlign = static_cast<std::uint16_t>(LittleEndian(fields.data() + 12, 2));
            layout.bitsPerSample = static_cast<std::uint16_t>(LittleEndian(fields.data() + 14, 2));
            if (layout.channels == 0) return Damaged("its header gives 0 channels");
            if (layout.sampleRate == 0) return Damaged("its header gives a sample rate of 0");
            if (layout.blockAlign == 0) return Damaged("its header gives frames of 0 bytes");
            format = layout;
        } else if (Is(chunk.data(), "data")) {
            if (!format) return Damaged("its sound data comes before its format chunk");
            WavLayout layout = *format;
            layout.dataOffset = body;
            // The loop condition puts body at or before fileSize, so this cannot wrap.
            const std::uint64_t inFile = fileSize - body;
            layout.announcedBytes = size == UnknownDataSize ? inFile : size;
            // For example, a data chunk at byte 44 announcing 88200 bytes in a file of 1044 bytes
            // holds 1000 and is reported as damaged.
            layout.heldBytes = std::min(layout.announcedBytes, inFile);
            // An empty data chunk counts as a whole file without sound, ahead of any check on the
            // file's length.
            if (layout.announcedBytes == 0) return {WavReading::Kind::NoSound, layout, "its data chunk is empty"};
            if (layout.heldBytes < layout.announcedBytes) {
                std::string why = "its header announces " + Bytes(layout.announcedBytes) + " of sound";
                const std::optional<std::uint64_t> held = layout.FrameCount();
                if (held) {
                    // The same tag and blockAlign make this second FrameCount succeed wherever the
                    // first one did.
                    WavLayout announced = layout;
                    announced.heldBytes = layout.announcedBytes;
                    why += " (" + SecondsText(*announced.FrameCount(), layout.sampleRate) + " s), the file holds " +
                           std::to_string(layout.heldBytes) + " (" + SecondsText(*held, layout.sampleRate) + " s)";
                } else {
                    why += ", the file holds " + std::to_string(layout.heldBytes);
                }
                return {WavReading::Kind::Damaged, layout, why};
            }
            // For example, 3 bytes of data with 4-byte frames.
            if (layout.heldBytes < layout.blockAlign)
                return {WavReading::Kind::NoSound, layout, "its data chunk holds less than one frame"};
            return {WavReading::Kind::Sound, layout, {}};
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1);
    }
    // Fewer than 8 bytes were left for a chunk header. Otherwise the chunks ended at or past the
    // file's end without any data chunk.
    if (at < fileSize) return EndsInsideHeader(fileSize);
    return Damaged(format ? "it ends at byte " + std::to_string(fileSize) + ", before its sound data"
                          : "it ends at byte " + std::to_string(fileSize) + ", before its format chunk");
}

}  // namespace soundformats
