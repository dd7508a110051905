// Recording the plate's pictures as a video (MP4). The encoding is done by
// the video plugin, loaded on first use, so the programs start without
// FFmpeg's libraries; the file goes through the safe output, put in place
// when the recording ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/reason.h"

namespace mp {

class VideoWriter {
 public:
  VideoWriter();
  ~VideoWriter();  // an open recording is finished
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Starts a video of width x height pictures at the given frames a second.
  bool Open(const std::string& path, int width, int height, int framesPerSecond, Reason& why);
  bool IsOpen() const;
  const std::string& Path() const;
  // One picture: rows of 0xFFRRGGBB pixels.
  bool Add(const std::uint32_t* pixels, Reason& why);
  std::int64_t Frames() const;
  // Writes what the encoder still holds and puts the file in place.
  bool Close(Reason& why);
  // The encoder in use ("libx264", "mpeg4"), once open.
  std::string Encoder() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Where the plugin was found, or why it cannot be loaded.
bool LoadVideoPlugin(std::string& path, Reason& why);

}  // namespace mp
