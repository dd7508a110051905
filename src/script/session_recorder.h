// A session in the window written as a scenario for the runner: every
// command as it happened, the idle steps between them counted into `step N`
// lines, mouse moves written when a step or command follows them. It starts
// with the commands that bring a fresh plate to the plate as it stands (or a
// `load` of a state saved beside it) and ends with "# ende: " and the `stats`
// line of the plate at that moment, so the runner can check the replay.
#pragma once

#include <cstdint>
#include <string>

#include "io/output_file.h"
#include "model/reason.h"
#include "script/commands.h"
#include "script/session_lines.h"

namespace mp {


class SessionRecorder {
 public:
  SessionRecorder() = default;
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  bool Open(const std::string& path, Plate& plate, Reason& why);
  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& Path() const { return path_; }

  // A command the user gave, written as the runner reads it.
  void Record(const mp::Command& command);
  // A load through the window: by its file name, or, where the name cannot
  // stand in a scenario (blanks, '#'), by a copy of the loaded state beside.
  void Load(const std::string& file, Plate& plate);
  void Mouse(std::int32_t x, std::int32_t y);
  // One pass of idle processing that stepped (the plate was not paused).
  void Stepped();
  // Ends the session with the plate's stats line and puts the file in place.
  bool Close(const Plate& plate, Reason& why);
  // What went wrong while writing, if anything (the session then stops).
  const Reason& Problem() const { return problem_; }

 private:
  void Write(const std::string& text);
  std::string Beside(const std::string& what);

  OutputFile file_;
  std::string path_;
  Reason problem_;
  SessionLines lines_{[this](const std::string& text) { Write(text); }};
  int copies_ = 0;
};

}  // namespace mp
