#include "session_recorder.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "plate/plate.h"
#include "plate/state_file.h"
#include "scenario.h"

namespace mp {

namespace {

// The commands that take a fresh plate to the settings of this one.
std::string SettingsOf(const Plate& p) {
  std::string s;
  const Plate fresh;
  if (p.Seed() != 0) s += "seed " + std::to_string(p.Seed()) + "\n";
  for (const SettingId id : kSettings)
    if (p.Get(id).Value != fresh.Get(id).Value) s += std::string(SettingWord(id)) + " " + std::to_string(p.Get(id).Value) + "\n";
  if (!p.FieldOn) s += "cells off\n";
  if (p.ForceSign < 0) s += "attract-repel\n";
  if (p.MouseX != 0 || p.MouseY != 0) s += "mouse " + std::to_string(p.MouseX) + " " + std::to_string(p.MouseY) + "\n";
  // Steps on an empty plate only count.
  if (p.Agents.Count() == 0 && p.Stats().Steps > 0 && p.Stats().Steps <= 2147483647)
    s += "step " + std::to_string(p.Stats().Steps) + "\n";
  if (p.Paused) s += "pause\n";
  return s;
}

// Whether the commands bring a fresh plate exactly to this one.
bool Reaches(const std::string& commands, Plate& plate) {
  Plate fresh;
  fresh.Start();
  std::ostringstream trace;
  std::string problem;
  const ParseResult parsed = ParseScenario(commands);
  if (!parsed.ok() || RunScenario(parsed.commands, fresh, trace, problem) != RunEnd::Finished) return false;
  // Both with their pictures in use, so only what the plate is can differ.
  fresh.Image();
  plate.Image();
  return EncodeState(fresh) == EncodeState(plate);
}

}  // namespace

bool SessionRecorder::Open(const std::string& path, Plate& plate, std::string& why) {
  if (IsOpen()) return false;
  path_ = path;
  std::string start = SettingsOf(plate);
  if (!Reaches(start, plate)) {
    // A plate with agents or a history: its state goes beside the session.
    const std::string state = Beside("start");
    if (!IsOneWord(state)) {
      why = "the folder's name holds a blank or '#', which a scenario cannot name";
      return false;
    }
    if (!SaveState(plate, state, why)) return false;
    start = "load " + state + "\n";
  }
  if (!file_.Open(path, why)) return false;
  problem_.clear();
  steps_ = 0;
  mousePending_ = false;
  copies_ = 0;
  Write("# MovePlate: eine Sitzung im Fenster\n" + start);
  if (!problem_.empty()) {
    why = problem_;
    return false;
  }
  return true;
}

void SessionRecorder::Flush() {
  // The runner's step takes a 32-bit count.
  for (; steps_ > 0; steps_ -= std::min<std::int64_t>(steps_, 2147483647))
    Write("step " + std::to_string(std::min<std::int64_t>(steps_, 2147483647)) + "\n");
  if (mousePending_) {
    Write("mouse " + std::to_string(mouseX_) + " " + std::to_string(mouseY_) + "\n");
    mousePending_ = false;
  }
}

void SessionRecorder::Command(const std::string& line) {
  if (!IsOpen()) return;
  Flush();
  Write(line + "\n");
}

void SessionRecorder::Stepped() {
  if (!IsOpen()) return;
  if (mousePending_) Flush();  // the step sees the new position
  ++steps_;
}

void SessionRecorder::Mouse(std::int32_t x, std::int32_t y) {
  if (!IsOpen()) return;
  // Steps taken before the move saw the old position.
  if (steps_ > 0) Flush();
  mousePending_ = true;
  mouseX_ = x;
  mouseY_ = y;
}

std::string SessionRecorder::Beside(const std::string& what) {
  return std::filesystem::absolute(path_).string() + "." + what + ".mpstate";
}

void SessionRecorder::Load(const std::string& file, Plate& plate) {
  if (!IsOpen()) return;
  std::string path = std::filesystem::absolute(file).string();
  if (!IsOneWord(path)) {
    path = Beside("load" + std::to_string(++copies_));
    std::string why;
    if (!IsOneWord(path) || !SaveState(plate, path, why)) {
      problem_ = "cannot keep the loaded state beside the session: " + why;
      file_.Abandon();
      return;
    }
  }
  Command("load " + path);
}

bool SessionRecorder::Close(const Plate& plate, std::string& why) {
  if (!IsOpen()) {
    why = problem_;
    return problem_.empty();
  }
  Flush();
  Write("# ende: " + StatsLine(plate));
  if (!problem_.empty()) {
    why = problem_;
    return false;
  }
  return file_.Commit(why);
}

void SessionRecorder::Write(const std::string& text) {
  if (!IsOpen()) return;
  std::string why;
  if (!file_.Write(text.data(), text.size(), why)) {
    problem_ = why;
    file_.Abandon();
  }
}

}  // namespace mp
