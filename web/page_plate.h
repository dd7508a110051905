// The plate as the page drives it, in the core's own language: the page's
// controls as scenario lines (parsed as the runner parses them), the idle
// loop's steps, the session the runner replays, links, and the replay of a
// link or a session in pieces the page can show and cancel. Every reason is
// the catalogue's German: the page speaks the window's language.
//
// Each call that can fail returns 1 when done and -1 when not, with Why();
// a step returns 0 when the plate is paused. An error the plate raises (the
// window's error box) is not a failure: TakeShown() hands out its text.
#pragma once

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/reason.h"
#include "plate/plate.h"
#include "script/commands.h"
#include "script/scenario_run.h"
#include "script/session_lines.h"

namespace mp {

class PagePlate {
 public:
  // A link that replays more steps than this asks first.
  static constexpr std::int64_t kStepsToAskAbove = 200000;
  // The largest state the page takes: its memory holds 2 GiB, and a state
  // is held as bytes and as a plate while it loads.
  static constexpr std::int64_t kMostStateBytes = std::int64_t{512} << 20;

  explicit PagePlate(std::uint32_t seed = 0);
  PagePlate(const PagePlate&) = delete;
  PagePlate& operator=(const PagePlate&) = delete;

  Plate& plate() { return plate_; }
  const std::string& Why() const { return why_; }

  // A control's command, one scenario line that writes no file.
  int Command(std::string_view line);
  // A pass of the idle loop (evenPaused: the Step button's single step).
  int Step(bool evenPaused);
  // A state the user chose, recorded as `load NAME` with NAME made one word.
  int Load(std::string_view name, const std::uint8_t* bytes, std::size_t size);
  // What is recorded since the page opened (or since a replay began).
  std::string Session();
  // The session as a link's fragment.
  std::string Link();
  // The plate as it is now as a link's fragment (its state, deflated): 1,
  // or -1 (why) when that is longer than kMostStateLink characters.
  static constexpr std::size_t kMostStateLink = std::size_t{1} << 20;
  int StateLink(std::string& fragment);
  // Opens such a fragment: the plate it holds, loaded as "link.mpstate".
  int OpenStateLink(std::string_view fragment);

  // A session file's text: its `load` lines take the states offered before.
  void OfferState(std::string_view name, const std::uint8_t* bytes, std::size_t size);
  int BeginReplay(std::string_view text);
  // A link's fragment: it holds no `load`.
  int BeginLink(std::string_view fragment);
  // Replays up to mostSteps steps (a command counts as one): 1 when more is
  // left, 0 when the replay has ended, -1 when it failed.
  int Advance(std::int64_t mostSteps);
  // Ends the replay where it is (the plate and its session stay so).
  void EndReplay();
  bool Replaying() const { return replaying_; }
  std::int64_t ReplayTotal() const { return total_; }
  std::int64_t ReplayDone() const { return done_; }

  // The last error box text since asked, or empty.
  std::string TakeShown();

  // A name as a scenario line can hold it: blanks, '#' and line breaks become '_'.
  static std::string OneWordName(std::string_view name);

 private:
  int Refuse(const Reason& why);
  int Begin(std::string_view text, bool fromLink);
  int Run(const mp::Command& command);
  int Fail();

  Plate plate_{Plate::Headless};
  std::ostringstream trace_;  // what the commands print (the page shows none of it)
  Reason problem_;
  ScenarioRun run_{plate_, trace_, problem_};
  std::string session_;
  SessionLines lines_{[this](const std::string& text) { session_ += text; }};
  std::string why_, shown_;

  std::vector<mp::Command> replay_;
  std::map<std::string, std::vector<std::uint8_t>> offered_;
  std::size_t next_ = 0;
  std::int64_t stepsLeft_ = 0, total_ = 0, done_ = 0;
  bool replaying_ = false;
};

}  // namespace mp
