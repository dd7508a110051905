/*
 * Drives one plate and keeps a session text of what was done to it: commands run through run_,
 * steps and loads act on plate_, and lines_ appends the matching scenario lines to session_. A
 * replay starts in Begin, which checks the whole text before resetting the plate, and goes on in
 * Advance, called until it returns 0 or -1. States a replay loads must be offered before it
 * begins. Refusals leave their reason in why_, while errors the plate raises go to shown_.
 */
#include "page_plate.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "plate/state_file.h"
#include "plate/stepping.h"
#include "script/parse.h"
#include "script/scenario_link.h"
#include "script/script_input.h"

namespace mp {

namespace {

// Whether the command writes a file: the page has no folder to write to.
bool WritesFile(const mp::Command& c) {
  // Load takes a file name but only reads, and a command with an optional file counts only when
  // one is given.
  switch (InfoOf(c).args) {
    case Args::File: return c.op != Op::Load;
    case Args::FileEvery: return true;
    case Args::OptionalFile: return !c.file.empty();
    default: return false;
  }
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

PagePlate::PagePlate(std::uint32_t seed) {
  plate_.SetSeed(seed);
  run_.OnError([this](const std::string& shown) { shown_ = shown; });
}

int PagePlate::Refuse(const Reason& why) {
  why_ = why.German();
  return -1;
}

std::string PagePlate::OneWordName(std::string_view name) {
  // An empty name becomes "_", so the recorded load line still has its word; "a b#1" becomes
  // "a_b_1".
  std::string word(name.empty() ? std::string_view("_") : name);
  for (char& c : word)
    if (IsBlank(c) || c == '\n' || c == '#') c = '_';
  return word;
}

int PagePlate::Run(const mp::Command& command) {
  if (run_.One(command) == RunEnd::Finished) return 1;
  return Refuse(problem_);
}

int PagePlate::Command(std::string_view line) {
  const ParseResult parsed = ParseScenario(line);
  if (!parsed.ok()) return Refuse(parsed.error);
  for (const mp::Command& c : parsed.commands) {
    // Checked command by command, so those before a refused one have already run and stay
    // recorded.
    if (WritesFile(c) || c.op == Op::Load) return Refuse(Reason(ReasonCode::PageWritesNoFiles, {WordOf(c)}));
    if (c.op == Op::Mouse)
      lines_.Mouse(c.x, c.y);
    else
      lines_.Record(c);
    if (Run(c) < 0) return -1;
  }
  return 1;
}

int PagePlate::Step(bool evenPaused) {
  StepOutcome outcome = evenPaused ? TakeStep(plate_) : TakeIdleStep(plate_);
  if (outcome.kind == StepOutcome::Paused) return 0;
  // A failed step is still recorded and returns 1; its text waits for TakeShown.
  if (outcome.kind == StepOutcome::Failed) shown_ = std::move(outcome.shown);
  lines_.Stepped();
  return 1;
}

int PagePlate::Load(std::string_view name, const std::uint8_t* bytes, std::size_t size) {
  Reason why;
  if (!LoadStateFromBytes(plate_, bytes, size, why)) return Refuse(why);
  // Recorded only once the bytes have loaded, so a refused state leaves no line in the session.
  lines_.Record(mp::Command::WithFile(Op::Load, OneWordName(name)));
  return 1;
}

std::string PagePlate::Session() {
  lines_.Flush();
  return session_;
}

std::string PagePlate::Link() { return ScenarioToLink(Session()); }

void PagePlate::OfferState(std::string_view name, const std::uint8_t* bytes, std::size_t size) {
  offered_[std::string(name)].assign(bytes, bytes + size);
}

int PagePlate::BeginLink(std::string_view fragment) {
  std::string text;
  Reason why;
  if (!ScenarioFromLink(fragment, text, why)) return Refuse(why);
  return Begin(text, true);
}

int PagePlate::BeginReplay(std::string_view text) { return Begin(text, false); }

int PagePlate::StateLink(std::string& fragment) {
  const std::vector<std::uint8_t> state = EncodeState(plate_);
  fragment = BytesToLink(std::string_view(reinterpret_cast<const char*>(state.data()), state.size()));
  if (fragment.size() <= kMostStateLink) return 1;
  // Rounded up, so a fragment one character over the limit reads as 1025 against 1024.
  const std::size_t kib = (fragment.size() + 1023) / 1024;
  fragment.clear();
  return Refuse(Reason(ReasonCode::StateLinkTooLong, {std::to_string(kib), std::to_string(kMostStateLink / 1024)}));
}

int PagePlate::OpenStateLink(std::string_view fragment) {
  std::string bytes;
  Reason why;
  const std::string most = std::to_string(kMostStateBytes >> 20);
  const Reason tooLarge(ReasonCode::PageStateTooLarge, {"> " + most, most});
  if (!BytesFromLink(fragment, static_cast<std::size_t>(kMostStateBytes), tooLarge, bytes, why))
    return Refuse(why.code == ReasonCode::LinkDamaged ? Reason(ReasonCode::StateLinkDamaged) : why);
  return Load("link.mpstate", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Any running replay ends at once, but the plate and session stay untouched until every command
// has passed.
int PagePlate::Begin(std::string_view text, bool fromLink) {
  replaying_ = false;
  replay_.clear();
  // A refused replay keeps none of the states offered for it.
  const auto Refuse = [this](const Reason& why) {
    offered_.clear();
    // The lambda hides the member of the same name, hence this->.
    return this->Refuse(why);
  };
  if (text.size() > kMaxScenarioBytes)
    return Refuse(Reason(ReasonCode::ScenarioTooLarge, {std::to_string(kMaxScenarioBytes >> 20)}));
  ParseResult parsed = ParseScenario(text);
  if (!parsed.ok()) return Refuse(parsed.error);
  std::int64_t total = 0;
  for (mp::Command& c : parsed.commands) {
    if (WritesFile(c))
      return Refuse(Reason(ReasonCode::PageWritesNoFiles, {WordOf(c)}).Within(ReasonCode::AtLine, {std::to_string(c.line)}));
    if (c.op == Op::Load) {
      if (fromLink) return Refuse(Reason(ReasonCode::LinkLoadsNoState, {c.file}));
      // Chosen by its name, or by the name the page recorded for it.
      const std::string name = FileName(c.file);
      const auto found = std::find_if(offered_.begin(), offered_.end(), [&](const auto& state) {
        // A state offered as "my run" is found by the line "load my_run".
        return state.first == name || OneWordName(state.first) == name;
      });
      if (found == offered_.end()) return Refuse(Reason(ReasonCode::SessionNeedsState, {c.file}));
      // Advance looks up by the line's file name alone, so the state must also stand under that
      // key.
      if (found->first != name) offered_[name] = found->second;
    }
    // "Step 100" adds 100 and a load adds 1, the same measure Advance uses for done_.
    total += c.op == Op::Step ? c.count : 1;
  }
  replay_ = std::move(parsed.commands);
  plate_.StartAfresh();
  session_.clear();
  lines_.Clear();
  shown_.clear();
  total_ = total;
  done_ = 0;
  next_ = 0;
  // -1 means the next command's step count has not been taken yet; 0 would mean none are left.
  stepsLeft_ = -1;
  replaying_ = true;
  return 1;
}

int PagePlate::Advance(std::int64_t mostSteps) {
  if (!replaying_) return 0;
  // At least 1, so a call with 0 or less still moves the replay on.
  std::int64_t budget = std::max<std::int64_t>(mostSteps, 1);
  while (budget > 0 && next_ < replay_.size()) {
    const mp::Command& c = replay_[next_];
    if (c.op == Op::Step) {
      if (stepsLeft_ < 0) stepsLeft_ = c.count;
      // On a plate with no agents one step stands for the rest: they would
      // change nothing but the counter, which moves on by their number.
      std::int64_t piece = std::min(stepsLeft_, budget), cost = piece;
      // With 1000 steps left, one is run and CountEmptySteps is asked for the other 999; if it
      // agrees, piece is 1000 at a cost of 1, otherwise only the one step counts.
      if (stepsLeft_ > 1 && plate_.Agents().Count() == 0 && !plate_.Paused()) {
        if (Run(mp::Command::Steps(1)) < 0) return Fail();
        piece = plate_.CountEmptySteps(stepsLeft_ - 1) ? stepsLeft_ : 1;
        cost = 1;
      } else if (piece > 0 && Run(mp::Command::Steps(static_cast<std::int32_t>(piece))) < 0) {
        return Fail();
      }
      lines_.Stepped(piece);
      stepsLeft_ -= piece;
      done_ += piece;
      // A step command with count 0 still costs 1, as other commands do.
      budget -= std::max<std::int64_t>(cost, 1);
      // Stays on the same command, even across calls: 500 steps with a budget of 200 go as 200,
      // 200 and 100.
      if (stepsLeft_ > 0) continue;
    } else if (c.op == Op::Load) {
      // Begin has made sure that this key exists.
      const std::vector<std::uint8_t>& bytes = offered_[FileName(c.file)];
      Reason why;
      if (!LoadStateFromBytes(plate_, bytes.data(), bytes.size(), why)) {
        // The reason is built before Fail, whose EndReplay clears replay_ and with it c.
        Refuse(why.Within(ReasonCode::CannotLoad, {c.file}));
        return Fail();
      }
      lines_.Record(c);
      ++done_, --budget;
    } else {
      c.op == Op::Mouse ? lines_.Mouse(c.x, c.y) : lines_.Record(c);
      if (Run(c) < 0) return Fail();
      ++done_, --budget;
    }
    ++next_;
    stepsLeft_ = -1;
  }
  if (next_ < replay_.size()) return 1;
  EndReplay();
  return 0;
}

int PagePlate::Fail() {
  EndReplay();
  return -1;
}

// total_ and done_ are kept, so progress can still be read afterwards.
void PagePlate::EndReplay() {
  replaying_ = false;
  replay_.clear();
  offered_.clear();
}

std::string PagePlate::TakeShown() { return std::exchange(shown_, {}); }

}  // namespace mp
