// A session in the window written as a scenario for the runner: every
// command as it happened, the idle steps between them counted into `step N`
// lines, mouse moves written when a step or command follows them. It starts
// with the commands that bring a fresh plate to the plate as it stands (or a
// `load` of a state saved beside it) and ends with "# ende: " and the `stats`
// line of the plate at that moment, so the runner can check the replay.
#pragma once

#include <cstdint>
#include <string>

#include "raster/output_file.h"

namespace mp {

class Plate;

class SessionRecorder {
 public:
  SessionRecorder() = default;
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  bool Open(const std::string& path, Plate& plate, std::string& why);
  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& Path() const { return path_; }

  // A command line as the runner reads it ("create-pts", "radius 40", …).
  void Command(const std::string& line);
  // A load through the window: by its file name, or, where the name cannot
  // stand in a scenario (blanks, '#'), by a copy of the loaded state beside.
  void Load(const std::string& file, Plate& plate);
  void Mouse(std::int32_t x, std::int32_t y);
  // One pass of idle processing that stepped (the plate was not paused).
  void Stepped();
  // Ends the session with the plate's stats line and puts the file in place.
  bool Close(const Plate& plate, std::string& why);
  // What went wrong while writing, if anything (the session then stops).
  const std::string& Problem() const { return problem_; }

 private:
  void Flush();
  void Write(const std::string& text);
  std::string Beside(const std::string& what);

  OutputFile file_;
  std::string path_, problem_;
  std::int64_t steps_ = 0;
  bool mousePending_ = false;
  std::int32_t mouseX_ = 0, mouseY_ = 0;
  int copies_ = 0;
};

}  // namespace mp
