// Duration of an audio file through libavformat.
#include "filelist/audio_movie.h"

#include <memory>
#include <mutex>
#include <string>
#include <system_error>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

namespace AudioMovie {

const std::int32_t kNoAudioStream = AVERROR_STREAM_NOT_FOUND;

namespace {

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

std::int32_t ErrorCode(int error) {
    // -1 is AVERROR(EPERM); the reader's callers take -1 for "no such file".
    return error == -1 ? AVERROR_UNKNOWN : error;
}

// Seconds of the audio stream by its packets: the sum of their durations.
double CountPackets(AVFormatContext* context, int streamIndex) {
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (static_cast<int>(i) != streamIndex) context->streams[i]->discard = AVDISCARD_ALL;
    }
    const AVStream* stream = context->streams[streamIndex];
    // A packet without a duration counts as one frame of the codec's frame size.
    const std::int64_t frameTicks =
        stream->codecpar->frame_size > 0 && stream->codecpar->sample_rate > 0
            ? av_rescale_q(stream->codecpar->frame_size, AVRational{1, stream->codecpar->sample_rate}, stream->time_base)
            : 0;
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    if (!packet) return 0.0;
    std::int64_t ticks = 0;
    // Ends at the end of the file or at the first read error.
    while (av_read_frame(context, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) ticks += packet->duration > 0 ? packet->duration : frameTicks;
        av_packet_unref(packet.get());
    }
    return static_cast<double>(ticks) * av_q2d(stream->time_base);
}

}  // namespace

std::int32_t Open(const std::filesystem::path& path, double& seconds) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    std::error_code ec;
    // A FIFO or a device would block or never end.
    if (!std::filesystem::is_regular_file(path, ec)) return AVERROR(EINVAL);

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    const std::string url = "file:" + path.string();
    int error = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (error < 0) return ErrorCode(error);
    Input context(raw);

    error = avformat_find_stream_info(context.get(), nullptr);
    if (error < 0) return ErrorCode(error);
    const int streamIndex = av_find_best_stream(context.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (streamIndex < 0) return kNoAudioStream;

    const AVStream* stream = context->streams[streamIndex];
    if (context->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
            seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
            return 0;
        }
        if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
            seconds = static_cast<double>(context->duration) / AV_TIME_BASE;
            return 0;
        }
    }
    seconds = CountPackets(context.get(), streamIndex);
    return 0;
}

}  // namespace AudioMovie
