#include "video/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace mp {

struct VideoWriter::State {
  std::string path, temp;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scale = nullptr;
  int width = 0, height = 0;
  std::int64_t frames = 0;
  std::string encoder;

  ~State() {
    sws_freeContext(scale);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
};

namespace {

std::string Reason(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

// Sends a frame (or the end, with none) and writes every packet that comes out.
int Drain(VideoWriter::State& s, const AVFrame* frame) {
  int result = avcodec_send_frame(s.codec, frame);
  while (result >= 0) {
    result = avcodec_receive_packet(s.codec, s.packet);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
    if (result < 0) return result;
    av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
    s.packet->stream_index = s.stream->index;
    result = av_interleaved_write_frame(s.format, s.packet);
  }
  return result;
}

}  // namespace

VideoWriter::VideoWriter() = default;

VideoWriter::~VideoWriter() {
  std::string why;
  if (IsOpen()) Close(why);
}

bool VideoWriter::IsOpen() const { return state_ != nullptr; }
const std::string& VideoWriter::Path() const {
  static const std::string none;
  return state_ ? state_->path : none;
}
std::int64_t VideoWriter::Frames() const { return state_ ? state_->frames : 0; }
std::string VideoWriter::Encoder() const { return state_ ? state_->encoder : std::string(); }

bool VideoWriter::Open(const std::string& path, int width, int height, int framesPerSecond, std::string& why) {
  if (IsOpen() && !Close(why)) return false;
  av_log_set_level(AV_LOG_ERROR);  // the encoders' chatter stays off the terminal
  auto s = std::make_unique<State>();
  s->path = path;
  const std::size_t slash = path.rfind('/');
  s->temp = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/.moveplate-video-XXXXXX";
  const int fd = ::mkstemp(s->temp.data());
  if (fd < 0) {
    why = "cannot create a file beside it";
    return false;
  }
  ::close(fd);
  const auto fail = [&](const std::string& reason) {
    why = reason;
    const std::string temp = s->temp;
    s.reset();
    std::remove(temp.c_str());
    return false;
  };
  // H.264 needs even sides: the picture is padded by its last column or row.
  s->width = width;
  s->height = height;
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return fail("no video encoder in this FFmpeg build");
  s->encoder = codec->name;
  int result = avformat_alloc_output_context2(&s->format, nullptr, "mp4", s->temp.c_str());
  if (result < 0 || !s->format) return fail(Reason(result));
  s->stream = avformat_new_stream(s->format, nullptr);
  s->codec = avcodec_alloc_context3(codec);
  s->frame = av_frame_alloc();
  s->packet = av_packet_alloc();
  if (!s->stream || !s->codec || !s->frame || !s->packet) return fail("out of memory");
  s->codec->width = (width + 1) & ~1;
  s->codec->height = (height + 1) & ~1;
  s->codec->pix_fmt = AV_PIX_FMT_YUV420P;
  s->codec->time_base = AVRational{1, framesPerSecond};
  s->codec->framerate = AVRational{framesPerSecond, 1};
  s->codec->gop_size = framesPerSecond;
  s->codec->max_b_frames = 0;  // every picture decodes in order, and every one is counted
  if (s->encoder == "libx264") {
    av_opt_set(s->codec->priv_data, "preset", "veryfast", 0);
    av_opt_set(s->codec->priv_data, "crf", "18", 0);
  } else {
    s->codec->bit_rate = 4000000;
  }
  if (s->format->oformat->flags & AVFMT_GLOBALHEADER) s->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((result = avcodec_open2(s->codec, codec, nullptr)) < 0) return fail(Reason(result));
  if ((result = avcodec_parameters_from_context(s->stream->codecpar, s->codec)) < 0) return fail(Reason(result));
  s->stream->time_base = s->codec->time_base;
  s->frame->format = s->codec->pix_fmt;
  s->frame->width = s->codec->width;
  s->frame->height = s->codec->height;
  if ((result = av_frame_get_buffer(s->frame, 0)) < 0) return fail(Reason(result));
  s->scale = sws_getContext(s->codec->width, s->codec->height, AV_PIX_FMT_BGRA, s->codec->width, s->codec->height,
                            AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s->scale) return fail("cannot convert the pictures");
  if ((result = avio_open(&s->format->pb, s->temp.c_str(), AVIO_FLAG_WRITE)) < 0) return fail(Reason(result));
  // Without an edit list the last picture keeps its full duration, and every
  // player and prober counts every picture.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "use_editlist", "0", 0);
  result = avformat_write_header(s->format, &options);
  av_dict_free(&options);
  if (result < 0) return fail(Reason(result));
  state_ = std::move(s);
  return true;
}

bool VideoWriter::Add(const std::uint32_t* pixels, std::string& why) {
  State& s = *state_;
  // The picture, padded to the encoder's even size.
  const int w = s.codec->width, h = s.codec->height;
  std::vector<std::uint32_t> padded(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::size_t>(std::min(y, s.height - 1)) * static_cast<std::size_t>(s.width);
    for (int x = 0; x < w; ++x) padded[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = row[std::min(x, s.width - 1)];
  }
  int result = av_frame_make_writable(s.frame);
  if (result >= 0) {
    const std::uint8_t* source[1] = {reinterpret_cast<const std::uint8_t*>(padded.data())};
    const int stride[1] = {4 * w};
    sws_scale(s.scale, source, stride, 0, h, s.frame->data, s.frame->linesize);
    s.frame->pts = s.frames;
    result = Drain(s, s.frame);
  }
  if (result < 0) {
    why = Reason(result);
    const std::string temp = s.temp;
    state_.reset();
    std::remove(temp.c_str());
    return false;
  }
  ++s.frames;
  return true;
}

bool VideoWriter::Close(std::string& why) {
  if (!state_) return true;
  State& s = *state_;
  int result = Drain(s, nullptr);
  if (result >= 0) result = av_write_trailer(s.format);
  if (result >= 0 && s.format->pb) result = avio_closep(&s.format->pb);
  const std::string temp = s.temp, path = s.path;
  state_.reset();
  if (result < 0) {
    why = Reason(result);
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    why = "cannot put the video in place";
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace mp
