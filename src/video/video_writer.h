// Recording the plate's pictures as a video through FFmpeg's libraries:
// H.264 in MP4 where the build has an H.264 encoder, MPEG-4 Part 2 in MP4
// otherwise. The file is written under a temporary name and renamed into
// place when the recording ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace mp {

class VideoWriter {
 public:
  VideoWriter();
  ~VideoWriter();  // an open recording is finished
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Starts a video of width x height pictures at the given frames a second.
  bool Open(const std::string& path, int width, int height, int framesPerSecond, std::string& why);
  bool IsOpen() const;
  const std::string& Path() const;
  // One picture: rows of 0xFFRRGGBB pixels.
  bool Add(const std::uint32_t* pixels, std::string& why);
  std::int64_t Frames() const;
  // Writes what the encoder still holds and puts the file in place.
  bool Close(std::string& why);
  // The encoder in use ("libx264", "mpeg4"), once open.
  std::string Encoder() const;

  struct State;  // FFmpeg's objects, kept out of this header

 private:
  std::unique_ptr<State> state_;
};

}  // namespace mp
