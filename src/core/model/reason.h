// Why something failed, as a value: a code with its arguments (and, for a
// reason that wraps another, the inner one). Its words come from one
// catalogue, in English (the runner, Python) and German (the window), so no
// front end ever takes a text apart again.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

namespace mp {

enum class ReasonCode : std::uint16_t {
  None,
  System,  // {errno}: the system's own words
  Text,    // {text}: words from outside the program (a library's message), shown as they are
  OutOfMemory,
  // Outputs
  NotWritableKind,
  // State files
  NotStateFile,
  HeaderIncomplete,
  Truncated,       // {size, announced}
  NewerFormat,     // {format, newest}
  Damaged,         // (inner)
  FormatZero,
  UnknownFlags,    // {flags}
  DataAfterEnd,
  ImpossibleSize,  // {unpacked, packed}
  ChecksumMismatch,
  NotAPlate,
  NotAPlateBecause,  // (inner)
  MouseRadiusOutside,          // {value, min, max}
  MinDistanceOutside,          // {value, min, max}
  YellowAttachDistanceOutside, // {value, min, max}
  BlueAttachDistanceOutside,   // {value, min, max}
  YesNoField,      // {value}
  ForceSign,       // {value}
  StepCounter,     // {value}
  BondCount,       // {value}
  GridSize,
  AgentKind,       // {agent, kind}
  AgentVelocity,   // {agent}
  AgentBondState,  // {agent, state}
  LongestList,     // {longest}
  KindCounts,
  LinkOutside,     // {agent, position}
  NeighbourBeyond, // {agent, position}
  // Video
  VideoNotInstalled,  // {plugin}
  VideoCannotLoad,    // {library's words}
  VideoNotThisVersion,// {place}
  NoVideoEncoder,
  CannotConvertPictures,
  // Scenarios
  AtLine,          // {line} (inner)
  UnknownCommand,  // {word}
  MissingArgument, // {command}
  ExtraArgument,   // {command}
  CellsOnOff,
  SeedRange,       // {word}
  CountOneOrMore,  // {command, word}
  NotInt32,        // {word}
  StepCount,
  ScenarioTooLarge,  // {MiB}
  CannotWrite,     // {file} (inner)
  CannotSave,      // {file} (inner)
  CannotLoad,      // {file} (inner)
  MemoryRanOutIn,  // {command, agents}
  MemoryRanOutInStep,  // {step, steps, agents}
  SessionFolderName,
  SessionKeepLoaded,   // (inner)
  // Sweeps
  VaryForm,        // {text, the names}
  VaryRange,       // {name, text}
  VaryNoValues,    // {name, text}
  VaryBadValue,    // {name, value}
  VaryOutside,     // {name, min, max, value}
  VaryTwice,       // {name}
  SeedsForm,       // {text}
  StepsCount,
  EveryCount,
  ShardForm,       // {text}
  PlanNotPlan,
  PlanLine,        // {line, text}
  PlanTwice,       // {word}
  PlanMissing,     // {word}
  PlanNoScenario,
  PlanJobs,        // {text}
  PlanWithOptions,
  SweepRun,        // {run, settings, seed} (inner)
  // Limits
  PathHasNul,
  InputSilent,     // {seconds}
  Stopped,
  StepCounterAtEnd,  // {value}
  ThreadsCannotStart,  // {threads} (inner)
  ThreadsLowered,  // {asked, cap, cores}
  ThreadsFellBack,  // {wanted, started} (inner)
  ThreadsNotBuilt,  // {asked}
  // A sweep's placed values and its start
  PlaceholderOutsideSweep,  // {word}
  PlaceholderNotVaried,     // {word}
  SweepStartsPaused,
  VariedChangesNothing,   // {word, steps}
  VariedBeforeCreations,  // {word, steps}
  TooManyRuns,            // {factors, most}
  OutputIsInput,          // {option, path, what}
  PartialNotThisSweep,    // {path}
  // The page
  PageWritesNoFiles,      // {command}
  LinkDamaged,
  LinkLoadsNoState,       // {file}
  SessionNeedsState,      // {file}
  PageStateTooLarge,      // {MB, most MB}
  PageMemoryForState,     // {MB}
  StateLinkTooLong,       // {KiB, most KiB}
  StateLinkDamaged,
  // What a step or command raises (the error box's words in German)
  ListIndexBeyond,        // {index}
  ListTooMany,            // {count}
  InvalidFloatOperation,
  Count_
};

enum class Language { English, German };

struct Reason {
  ReasonCode code = ReasonCode::None;
  std::vector<std::string> args;
  std::vector<Reason> inner;  // at most one: the reason this one wraps

  Reason() = default;
  Reason(ReasonCode c, std::initializer_list<std::string> a = {}) : code(c), args(a) {}
  Reason(ReasonCode c, std::initializer_list<std::string> a, Reason wrapped) : code(c), args(a) {
    inner.push_back(std::move(wrapped));
  }
  static Reason FromErrno(int error) { return Reason(ReasonCode::System, {std::to_string(error)}); }

  bool Empty() const { return code == ReasonCode::None; }
  // Where a wrapper stands around this reason: this one inside it.
  Reason Within(ReasonCode outer, std::initializer_list<std::string> a = {}) const { return Reason(outer, a, *this); }
  std::string English() const;
  std::string German() const;
  std::string In(Language language) const;
};

// In English: what the runner and Python say.
std::ostream& operator<<(std::ostream& out, const Reason& reason);

// The catalogue's words for a code: "{0}".."{9}" stand for the arguments,
// "{r}" for the inner reason. Null for a code without words.
const char* ReasonWords(ReasonCode code, Language language);
// The system's words for an errno in German (glibc's), or null.
const char* GermanSystemWords(int error);

}  // namespace mp
