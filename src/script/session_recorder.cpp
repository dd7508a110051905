#include "script/session_recorder.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "plate/plate.h"
#include "plate/state_file.h"
#include "script/scenario_run.h"
#include "script/trace_lines.h"

namespace mp {

namespace {

// The commands that take a fresh plate to the settings of this one.
std::vector<Command> SettingsOf(const Plate& p) {
  std::vector<Command> commands;
  if (p.Seed() != 0) commands.push_back(Command::SeedTo(p.Seed()));
  for (const SettingInfo& s : Settings())
    if (p.Get(s.id).value != s.start.value) commands.push_back(Command::Set(s.id, p.Get(s.id).value));
  if (p.FieldOn() != kDefaultFieldOn) commands.push_back(Command::Cells(p.FieldOn()));
  if (p.ForceSign() != kDefaultForceSign) commands.push_back(Command::Of(Op::AttractRepel));
  if (p.MouseX() != 0 || p.MouseY() != 0) commands.push_back(Command::MouseAt(p.MouseX(), p.MouseY()));
  // Steps on an empty plate only count.
  if (p.Agents().Count() == 0 && p.Stats().steps > 0 && p.Stats().steps <= 2147483647)
    commands.push_back(Command::Steps(static_cast<std::int32_t>(p.Stats().steps)));
  if (p.Paused()) commands.push_back(Command::Of(Op::Pause));
  return commands;
}

// Whether the commands bring a fresh plate exactly to this one.
bool Reaches(const std::vector<Command>& commands, Plate& plate) {
  Plate fresh;
  fresh.Start();
  std::ostringstream trace;
  Reason problem;
  if (RunScenario(commands, fresh, trace, problem) != RunEnd::Finished) return false;
  // Both with their pictures in use, so only what the plate is can differ.
  fresh.Image();
  plate.Image();
  return EncodeState(fresh) == EncodeState(plate);
}

}  // namespace

bool SessionRecorder::Open(const std::string& path, Plate& plate, Reason& why) {
  if (IsOpen()) return false;
  path_ = path;
  std::vector<Command> commands = SettingsOf(plate);
  if (!Reaches(commands, plate)) {
    // A plate with agents or a history: its state goes beside the session.
    const std::string state = Beside("start");
    if (!IsOneWord(state)) {
      why = Reason(ReasonCode::SessionFolderName);
      return false;
    }
    if (!SaveState(plate, state, why)) return false;
    // By its name alone: found beside the session wherever the two go.
    commands = {Command::WithFile(Op::Load, std::filesystem::path(state).filename().string())};
  }
  std::string start;
  for (const Command& c : commands) start += FormatCommand(c) + "\n";
  if (!file_.Open(path, why)) return false;
  problem_ = {};
  lines_.Clear();
  copies_ = 0;
  Write("# MovePlate: eine Sitzung im Fenster\n" + start);
  if (!problem_.Empty()) {
    why = problem_;
    return false;
  }
  return true;
}

void SessionRecorder::Record(const Command& command) {
  if (IsOpen()) lines_.Record(command);
}

void SessionRecorder::Stepped() {
  if (IsOpen()) lines_.Stepped();
}

void SessionRecorder::Mouse(std::int32_t x, std::int32_t y) {
  if (IsOpen()) lines_.Mouse(x, y);
}

std::string SessionRecorder::Beside(const std::string& what) {
  return std::filesystem::absolute(path_).string() + "." + what + ".mpstate";
}

void SessionRecorder::Load(const std::string& file, Plate& plate) {
  if (!IsOpen()) return;
  std::string path = std::filesystem::absolute(file).string();
  if (!IsOneWord(path)) {
    path = Beside("load" + std::to_string(++copies_));
    Reason why;
    if (!IsOneWord(path) || !SaveState(plate, path, why)) {
      problem_ = why.Within(ReasonCode::SessionKeepLoaded);
      file_.Abandon();
      return;
    }
  }
  Record(Command::WithFile(Op::Load, path));
}

bool SessionRecorder::Close(const Plate& plate, Reason& why) {
  if (!IsOpen()) {
    why = problem_;
    return problem_.Empty();
  }
  lines_.Flush();
  Write("# ende: " + StatsLine(plate));
  if (!problem_.Empty()) {
    why = problem_;
    return false;
  }
  return file_.Commit(why);
}

void SessionRecorder::Write(const std::string& text) {
  if (!IsOpen()) return;
  Reason why;
  if (!file_.Write(text.data(), text.size(), why)) {
    problem_ = why;
    file_.Abandon();
  }
}

}  // namespace mp
