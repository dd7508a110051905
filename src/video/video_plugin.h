// The interface between the program and its video plugin, which holds every
// use of FFmpeg's libraries, so a program that records no video never loads
// them. Plain C types only: the plugin is loaded at run time.
#pragma once

#include <cstdint>

extern "C" {

struct MoveplateVideo;  // an encoder writing one file

// Why a call failed: one of the plugin's own reasons, or FFmpeg's words.
enum { kMoveplateVideoFFmpegWords = 0, kMoveplateVideoNoEncoder = 1, kMoveplateVideoOutOfMemory = 2,
       kMoveplateVideoCannotConvert = 3 };
struct MoveplateVideoWhy {
  int code;
  char words[512];  // FFmpeg's, for kMoveplateVideoFFmpegWords
};

struct MoveplateVideoApi {
  int version;  // kMoveplateVideoApiVersion
  // Starts a video at path, which must be writable and seekable. Null with
  // the reason in why on failure.
  MoveplateVideo* (*open)(const char* path, int width, int height, int framesPerSecond, MoveplateVideoWhy* why);
  // One picture of width x height 0xFFRRGGBB pixels; 0 on failure with why.
  int (*add)(MoveplateVideo* video, const std::uint32_t* pixels, MoveplateVideoWhy* why);
  // Writes what the encoder holds and closes the file; the video is freed
  // either way. 0 on failure with why.
  int (*close)(MoveplateVideo* video, MoveplateVideoWhy* why);
  // Frees the video without finishing it.
  void (*discard)(MoveplateVideo* video);
  // The encoder's name ("libx264", "mpeg4").
  const char* (*encoder)(const MoveplateVideo* video);
};

// The one symbol the plugin exports.
const MoveplateVideoApi* moveplate_video_api();
}

inline constexpr int kMoveplateVideoApiVersion = 2;
inline constexpr const char* kMoveplateVideoPluginName = "moveplate-video.so";
