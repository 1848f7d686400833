/*
 * Connects libavformat to the caller's ReadAt through a custom AVIOContext whose callbacks are the
 * static Read and Seek, with this object as their opaque pointer. Read moves position_, which Seek
 * sets, and keeps the first exception ReadAt throws instead of letting it pass through the C
 * library. Open is called once before Format is used; the destructor closes the demuxer and then
 * frees the I/O context and its buffer.
 */
#include "soundconversion/FfmpegInput.h"

#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace soundconversion {

namespace {

// The buffer between the file layer and the demuxer: a read of the file each.
constexpr int BufferSize = 64 * 1024;
// How much the demuxer may read, and how much sound it may decode, to learn
// the file's streams: bounded in bytes and in time, whatever the file says.
constexpr std::int64_t ProbeBytes = 1 << 20;
constexpr std::int64_t ProbeMicroseconds = 2'000'000;

// Zero-filled, so the text ends even when av_strerror writes nothing.
std::string ErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

}  // namespace

TFfmpegInput::TFfmpegInput(soundformats::ReadAt read, std::uint64_t size) : read_(std::move(read)), size_(size) {}

// The format context is closed first, since its pb points at io_. The buffer is freed through io_,
// which holds the one libavformat may have put in place of the first.
TFfmpegInput::~TFfmpegInput() {
    if (format_) avformat_close_input(&format_);
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

// Exceptions must not unwind through FFmpeg's C code, so one is kept and reported as EIO; from
// then on every read fails at once. A read of 0 bytes is the end of the file.
int TFfmpegInput::Read(void* opaque, std::uint8_t* into, int size) {
    auto* input = static_cast<TFfmpegInput*>(opaque);
    if (input->readError_) return AVERROR(EIO);
    if (size <= 0) return 0;
    try {
        const std::size_t read = input->read_(input->position_, into, static_cast<std::size_t>(size));
        if (read == 0) return AVERROR_EOF;
        input->position_ += read;
        return static_cast<int>(read);
    } catch (...) {
        input->readError_ = std::current_exception();
        return AVERROR(EIO);
    }
}

std::int64_t TFfmpegInput::Seek(void* opaque, std::int64_t offset, int whence) {
    auto* input = static_cast<TFfmpegInput*>(opaque);
    const int how = whence & ~AVSEEK_FORCE;
    // AVSEEK_SIZE asks only the size; the AVSEEK_FORCE bit is stripped first, so a forced seek is
    // handled like any other.
    if (how == AVSEEK_SIZE) return static_cast<std::int64_t>(input->size_);
    std::int64_t from = 0;
    if (how == SEEK_CUR)
        from = static_cast<std::int64_t>(input->position_);
    else if (how == SEEK_END)
        from = static_cast<std::int64_t>(input->size_);
    else if (how != SEEK_SET)
        return AVERROR(EINVAL);
    // Rejects a sum that would overflow or fall before the file's start: from 1000 with offset
    // -2000 gives -1000, an error.
    if ((offset > 0 && from > INT64_MAX - offset) || from + offset < 0) return AVERROR(EINVAL);
    input->position_ = static_cast<std::uint64_t>(from + offset);
    return from + offset;
}

bool TFfmpegInput::Open(std::string& error) {
    // Process-wide: silences FFmpeg's log for every later use.
    av_log_set_level(AV_LOG_QUIET);
    auto* buffer = static_cast<unsigned char*>(av_malloc(BufferSize));
    if (!buffer) {
        error = "out of memory";
        return false;
    }
    // Write flag 0 and no write callback: the context only reads.
    io_ = avio_alloc_context(buffer, BufferSize, 0, this, &TFfmpegInput::Read, nullptr, &TFfmpegInput::Seek);
    format_ = avformat_alloc_context();
    if (!io_ || !format_) {
        // When io_ was made it owns the buffer and the destructor frees both; only otherwise is it
        // freed here.
        if (!io_) av_free(buffer);
        error = "out of memory";
        return false;
    }
    format_->pb = io_;
    // With this flag avformat_close_input leaves pb alone, which is why the destructor frees io_
    // itself.
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    format_->probesize = ProbeBytes;
    format_->format_probesize = ProbeBytes;
    format_->max_analyze_duration = ProbeMicroseconds;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", FfmpegDemuxers, 0);
    av_dict_set(&options, "codec_whitelist", FfmpegDecoders, 0);
    int status = avformat_open_input(&format_, nullptr, nullptr, &options);
    av_dict_free(&options);
    if (status < 0) {
        // avformat_open_input frees the context on failure.
        format_ = nullptr;
        error = ErrorText(status);
        return false;
    }
    // On failure format_ stays open, and the destructor closes it.
    status = avformat_find_stream_info(format_, nullptr);
    if (status < 0) {
        error = ErrorText(status);
        return false;
    }
    return true;
}

}  // namespace soundconversion
