#include "soundconversion/FfmpegDecoding.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "soundconversion/FfmpegInput.h"

namespace soundconversion {

namespace {

std::string ErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

void Fail(DecoderRun& run, const std::string& error) {
    run.end = DecoderRun::End::Failed;
    run.error = error;
}

// A length in a time base, in milliseconds; -1 when unknown or absurd.
std::int64_t Milliseconds(std::int64_t length, AVRational base) {
    if (length == AV_NOPTS_VALUE || length <= 0 || base.num <= 0 || base.den <= 0) return -1;
    return av_rescale_q(length, base, AVRational{1, 1000});
}

}  // namespace

TFfmpegDecoding::TFfmpegDecoding(TFfmpegInput& input, const DecoderRequest& request, const ConversionCalls& calls)
    : input_(input), request_(request), calls_(calls) {}

TFfmpegDecoding::~TFfmpegDecoding() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    swr_free(&resampler_);
    avcodec_free_context(&codec_);
}

bool TFfmpegDecoding::OpenDecoder(DecoderRun& run) {
    AVFormatContext* format = input_.Format();
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream_ < 0 || !decoder) {
        Fail(run, stream_ == AVERROR_DECODER_NOT_FOUND ? "no decoder for its sound" : "it holds no sound stream");
        return false;
    }
    const AVStream* stream = format->streams[stream_];
    // The stream's own length, else the container's.
    run.durationMs = Milliseconds(stream->duration, stream->time_base);
    if (run.durationMs < 0) run.durationMs = Milliseconds(format->duration, AVRational{1, AV_TIME_BASE});
    run.durationEstimated = format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    codec_ = avcodec_alloc_context3(decoder);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!codec_ || !frame_ || !packet_) {
        Fail(run, "out of memory");
        return false;
    }
    int status = avcodec_parameters_to_context(codec_, stream->codecpar);
    codec_->pkt_timebase = stream->time_base;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "codec_whitelist", FfmpegDecoders, 0);
    if (status >= 0) status = avcodec_open2(codec_, decoder, &options);
    av_dict_free(&options);
    if (status < 0) {
        Fail(run, ErrorText(status));
        return false;
    }
    run.sourceRate = static_cast<std::uint32_t>(std::max(codec_->sample_rate, 0));
    run.sourceChannels = static_cast<std::uint32_t>(std::max(codec_->ch_layout.nb_channels, 0));
    return true;
}

// A length the container states beyond the room ends the run before any
// decoding. One reckoned from the bit rate is an estimate: only one twice
// too long is held against the file.
bool TFfmpegDecoding::StatedTooLong(DecoderRun& run) const {
    if (!request_.refuseStatedTooLong || run.durationMs <= 0) return false;
    const std::uint64_t stated = static_cast<std::uint64_t>(
        av_rescale(run.durationMs, request_.sampleRate, 1000));
    const std::uint64_t limit = run.durationEstimated ? request_.stopAfter * 2 : request_.stopAfter;
    if (stated <= limit) return false;
    run.end = DecoderRun::End::TooLong;
    return true;
}

// Room for the length the file states, and a little more, within the limit:
// a long sound grown by doubling would need up to three times its size while
// it is copied. Room not written to takes no memory.
void TFfmpegDecoding::ReserveForStatedLength(DecoderRun& run) const {
    if (run.durationMs <= 0) return;
    const auto stated = static_cast<std::uint64_t>(av_rescale(run.durationMs, request_.sampleRate, 1000));
    run.samples.reserve(std::min(stated + stated / 32 + request_.sampleRate, request_.stopAfter + 1));
}

void TFfmpegDecoding::Progress(const AVPacket* packet) const {
    if (!calls_.progress || packet->pts == AV_NOPTS_VALUE || packet->pts < 0) return;
    const AVStream* stream = input_.Format()->streams[stream_];
    const auto done = static_cast<std::uint64_t>(
        av_rescale_q(packet->pts, stream->time_base, AVRational{1, static_cast<int>(request_.sampleRate)}));
    std::uint64_t whole = request_.expected;
    if (whole == 0 && codec_ && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        whole = static_cast<std::uint64_t>(
            av_rescale_q(stream->duration, stream->time_base, AVRational{1, static_cast<int>(request_.sampleRate)}));
    whole = whole == 0 ? request_.stopAfter : std::min(whole, request_.stopAfter);
    calls_.progress(std::min(done, whole), std::max<std::uint64_t>(whole, 1));
}

bool TFfmpegDecoding::StartResampler(const AVFrame* frame, DecoderRun& run) {
    const int channels = frame->ch_layout.nb_channels;
    if (channels <= 0 || frame->sample_rate <= 0) {
        Fail(run, "its sound has no channels or no sample rate");
        return false;
    }
    AVChannelLayout in{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, channels);
    else
        av_channel_layout_copy(&in, &frame->ch_layout);
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    // 16-bit output: swresample then scales its mixing so that no channel
    // sum clips, and a stereo sound of two equal channels is as loud as its mono.
    int status = swr_alloc_set_opts2(&resampler_, &mono, AV_SAMPLE_FMT_S16, static_cast<int>(request_.sampleRate),
                                     &in, static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (status >= 0) status = av_opt_set(resampler_, "resampler", "soxr", 0);
    // In floating point: with 16-bit samples in and out, the SoX resampler
    // would dither at random, and one file would give other bytes each time.
    if (status >= 0) status = av_opt_set_sample_fmt(resampler_, "internal_sample_fmt", AV_SAMPLE_FMT_FLTP, 0);
    if (status >= 0) status = av_opt_set_double(resampler_, "precision", 28, 0);
    if (status >= 0) status = swr_init(resampler_);
    if (status < 0) {
        Fail(run, "the SoX resampler cannot convert its sound (" + ErrorText(status) + ")");
        return false;
    }
    inputFormat_ = frame->format;
    inputRate_ = frame->sample_rate;
    inputChannels_ = channels;
    return true;
}

bool TFfmpegDecoding::Convert(const AVFrame* frame, DecoderRun& run) {
    if (frame && !resampler_ && !StartResampler(frame, run)) return false;
    if (!resampler_) return true;
    if (frame && (frame->format != inputFormat_ || frame->sample_rate != inputRate_ ||
                  frame->ch_layout.nb_channels != inputChannels_)) {
        Fail(run, "its sound changes its format part way");
        return false;
    }
    const int room = swr_get_out_samples(resampler_, frame ? frame->nb_samples : 0);
    if (room < 0) {
        Fail(run, ErrorText(room));
        return false;
    }
    converted_.resize(static_cast<std::size_t>(room) + 1);
    auto* out = reinterpret_cast<std::uint8_t*>(converted_.data());
    const int got = swr_convert(resampler_, &out, room + 1, frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
                                frame ? frame->nb_samples : 0);
    if (got < 0) {
        Fail(run, ErrorText(got));
        return false;
    }
    run.sampleCount += static_cast<std::uint64_t>(got);
    if (run.sampleCount > request_.stopAfter) {
        run.end = DecoderRun::End::TooLong;
        return false;
    }
    run.samples.insert(run.samples.end(), converted_.begin(), converted_.begin() + got);
    return true;
}

bool TFfmpegDecoding::TakeFrames(DecoderRun& run) {
    for (;;) {
        const int status = avcodec_receive_frame(codec_, frame_);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0) {
            // A frame it cannot decode is left out, as FFmpeg's own programs
            // do; the length the file states tells a sound cut short.
            run.error = ErrorText(status);
            ++decodeErrors_;
            if (status == AVERROR(ENOMEM)) return Fail(run, run.error), false;
            continue;
        }
        const bool converted = Convert(frame_, run);
        av_frame_unref(frame_);
        if (!converted) return false;
    }
}

void TFfmpegDecoding::Run(DecoderRun& run) {
    if (!OpenDecoder(run) || StatedTooLong(run)) return;
    ReserveForStatedLength(run);
    AVFormatContext* format = input_.Format();
    for (;;) {
        if (calls_.cancelled && calls_.cancelled()) {
            run.end = DecoderRun::End::Cancelled;
            return;
        }
        int status = av_read_frame(format, packet_);
        if (input_.ReadError()) return Fail(run, "the file could not be read");
        if (status == AVERROR_EOF) break;
        if (status < 0) {
            // The demuxer lost its way in the file: the sound ends there.
            run.error = ErrorText(status);
            ++decodeErrors_;
            break;
        }
        if (packet_->stream_index != stream_) {
            av_packet_unref(packet_);
            continue;
        }
        Progress(packet_);
        status = avcodec_send_packet(codec_, packet_);
        av_packet_unref(packet_);
        if (status < 0 && status != AVERROR(EAGAIN)) {
            run.error = ErrorText(status);
            ++decodeErrors_;
            if (status == AVERROR(ENOMEM)) return Fail(run, run.error);
        }
        if (!TakeFrames(run)) return;
    }
    avcodec_send_packet(codec_, nullptr);
    if (!TakeFrames(run) || !Convert(nullptr, run)) return;
    // Nothing of it decoded, and the decoder said why: no sound it reads.
    if (run.sampleCount == 0 && decodeErrors_ > 0) return Fail(run, run.error);
    run.end = DecoderRun::End::Finished;
}

}  // namespace soundconversion
