// The video plugin: H.264 in MP4 where FFmpeg has an H.264 encoder, MPEG-4
// Part 2 in MP4 otherwise. Built as a module of its own (see video_plugin.h).
#include "video/video_plugin.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// One recording, from Open to Close or Discard. The format context owns the stream, so the
// destructor doesn't free it separately; width and height are the caller's picture size, while the
// codec carries the padded one. frames counts the pictures accepted and doubles as the next
// picture's timestamp.
struct MoveplateVideo {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scale = nullptr;
  int width = 0, height = 0;
  std::int64_t frames = 0;
  std::string encoder;

  // Also cleans up after an Open that stopped halfway: fields not reached are still null, which
  // the FFmpeg free calls accept. The output file is closed before the context that holds its pb
  // pointer goes.
  ~MoveplateVideo() {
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

// A null why means the caller wants no reason. Words too long for the field are cut by snprintf
// and stay terminated.
void Tell(MoveplateVideoWhy* why, int code, const std::string& words = {}) {
  if (!why) return;
  why->code = code;
  std::snprintf(why->words, sizeof why->words, "%s", words.c_str());
}

std::string Reason(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

// Sends a frame (or the end, with none) and writes every packet that comes out.
int Drain(MoveplateVideo& s, const AVFrame* frame) {
  // One frame in may yield no packet or several. EAGAIN means the encoder wants more input, EOF
  // that a flush has emptied it; both end the loop as success.
  int result = avcodec_send_frame(s.codec, frame);
  while (result >= 0) {
    result = avcodec_receive_packet(s.codec, s.packet);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
    if (result < 0) return result;
    // Packets come out timed in the codec's time base, but the muxer may choose its own when the
    // header is written. Picture 3 at 25 per second, in a stream of 1/12800 s, becomes 3 * 512 =
    // 1536.
    av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
    s.packet->stream_index = s.stream->index;
    result = av_interleaved_write_frame(s.format, s.packet);
  }
  return result;
}

MoveplateVideo* Open(const char* path, int width, int height, int framesPerSecond, MoveplateVideoWhy* why) {
  av_log_set_level(AV_LOG_ERROR);  // the encoders' chatter stays off the terminal
  auto s = std::make_unique<MoveplateVideo>();
  const auto fail = [&](const std::string& words, int code = kMoveplateVideoFFmpegWords) -> MoveplateVideo* {
    Tell(why, code, words);
    return nullptr;
  };
  // H.264 needs even sides: the picture is padded by its last column or row.
  s->width = width;
  s->height = height;
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return fail({}, kMoveplateVideoNoEncoder);
  s->encoder = codec->name;
  int result = avformat_alloc_output_context2(&s->format, nullptr, "mp4", path);
  if (result < 0 || !s->format) return fail(Reason(result));
  s->stream = avformat_new_stream(s->format, nullptr);
  s->codec = avcodec_alloc_context3(codec);
  s->frame = av_frame_alloc();
  s->packet = av_packet_alloc();
  if (!s->stream || !s->codec || !s->frame || !s->packet) return fail({}, kMoveplateVideoOutOfMemory);
  // Rounds up to even: 641 becomes 642 and 640 stays.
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
  // Must be set before avcodec_open2: it makes the encoder put its parameter sets in extradata,
  // which the copy into codecpar below hands to the muxer for the header.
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
  if (!s->scale) return fail({}, kMoveplateVideoCannotConvert);
  // "file:" so a name with a colon is never taken for another protocol.
  if ((result = avio_open(&s->format->pb, (std::string("file:") + path).c_str(), AVIO_FLAG_WRITE)) < 0)
    return fail(Reason(result));
  // Without an edit list the last picture keeps its full duration, and every
  // player and prober counts every picture.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "use_editlist", "0", 0);
  result = avformat_write_header(s->format, &options);
  av_dict_free(&options);
  if (result < 0) return fail(Reason(result));
  return s.release();
}

int Add(MoveplateVideo* video, const std::uint32_t* pixels, MoveplateVideoWhy* why) {
  MoveplateVideo& s = *video;
  // The picture, padded to the encoder's even size.
  const int w = s.codec->width, h = s.codec->height;
  std::vector<std::uint32_t> padded(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    // Clamping the indices repeats the last row and column: with width 5 padded to 6, column 5
    // reads min(5, 4) = 4. The caller's rows must lie packed, s.width pixels each.
    const std::uint32_t* row = pixels + static_cast<std::size_t>(std::min(y, s.height - 1)) * static_cast<std::size_t>(s.width);
    for (int x = 0; x < w; ++x) padded[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = row[std::min(x, s.width - 1)];
  }
  // The encoder may still hold a reference to the previous picture's buffer; in that case this
  // gives the frame a buffer of its own, so scaling doesn't overwrite the old one.
  int result = av_frame_make_writable(s.frame);
  if (result >= 0) {
    const std::uint8_t* source[1] = {reinterpret_cast<const std::uint8_t*>(padded.data())};
    const int stride[1] = {4 * w};
    sws_scale(s.scale, source, stride, 0, h, s.frame->data, s.frame->linesize);
    s.frame->pts = s.frames;
    result = Drain(s, s.frame);
  }
  if (result < 0) {
    Tell(why, kMoveplateVideoFFmpegWords, Reason(result));
    return 0;
  }
  ++s.frames;
  return 1;
}

// Takes ownership, so video is gone afterwards even on failure. The order matters: flush the
// encoder's remaining packets, write the trailer that completes the file, then close it.
// avio_closep nulls pb, so the destructor doesn't close it twice, and its result can reveal a
// failed final write.
int Close(MoveplateVideo* video, MoveplateVideoWhy* why) {
  std::unique_ptr<MoveplateVideo> s(video);
  int result = Drain(*s, nullptr);
  if (result >= 0) result = av_write_trailer(s->format);
  if (result >= 0 && s->format->pb) result = avio_closep(&s->format->pb);
  if (result < 0) Tell(why, kMoveplateVideoFFmpegWords, Reason(result));
  return result >= 0;
}

// Ends a recording without a flush or a trailer, so the file on disk stays unfinished.
void Discard(MoveplateVideo* video) { delete video; }

const char* Encoder(const MoveplateVideo* video) { return video->encoder.c_str(); }

const MoveplateVideoApi kApi = {kMoveplateVideoApiVersion, Open, Add, Close, Discard, Encoder};

}  // namespace

// Unmangled and exported, so a loader can look it up by name.
extern "C" __attribute__((visibility("default"))) const MoveplateVideoApi* moveplate_video_api() { return &kApi; }
