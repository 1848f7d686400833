// A sound file opened by libavformat, its bytes read through the caller's
// ReadAt (the program's file layer): no byte reaches FFmpeg any other way.
// Which formats it takes, and how much it reads and decodes before it
// knows the file's streams, are bounded here.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "soundformats/ByteSource.h"

struct AVFormatContext;
struct AVIOContext;

namespace soundconversion {

// The demuxers and decoders a sound file may reach: the formats the program
// converts, and no others, whatever a file claims to be.
inline constexpr char FfmpegDemuxers[] = "wav,aiff,flac,ogg,mp3,aac,mov,mp4,m4a,caf";
inline constexpr char FfmpegDecoders[] =
    "pcm_u8,pcm_s8,pcm_s16le,pcm_s16be,pcm_s24le,pcm_s24be,pcm_s32le,pcm_s32be,pcm_f32le,pcm_f32be,pcm_f64le,"
    "pcm_f64be,pcm_alaw,pcm_mulaw,adpcm_ima_wav,adpcm_ima_qt,adpcm_ms,flac,vorbis,opus,mp3float,mp3,aac,aac_fixed,"
    "alac";

class TFfmpegInput {
public:
    TFfmpegInput(soundformats::ReadAt read, std::uint64_t size);
    ~TFfmpegInput();
    TFfmpegInput(const TFfmpegInput&) = delete;
    TFfmpegInput& operator=(const TFfmpegInput&) = delete;

    // Opens the file and reads its streams' parameters; false with the
    // library's words in error when it is no sound file that it reads.
    bool Open(std::string& error);
    AVFormatContext* Format() const { return format_; }
    // The read of the file that failed, if one did: FFmpeg saw an I/O error.
    std::exception_ptr ReadError() const { return readError_; }

private:
    static int Read(void* opaque, std::uint8_t* into, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

    soundformats::ReadAt read_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    std::exception_ptr readError_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
};

}  // namespace soundconversion
