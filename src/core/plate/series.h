// The recorded time series: a CSV row (RFC 4180, one header line) of the
// plate's counters and settings after every so many steps. The runner's
// `record` and the window's export write the same rows.
#pragma once

#include <cstdint>
#include <string>

#include "io/output_file.h"

namespace mp {

class Plate;
struct ClusterSummary;

// Attachers attached to a red node (bond state 1), by kind.
struct Attached {
  std::int64_t blue = 0, yellow = 0;
};
Attached CountAttached(const Plate& plate);

// The header line, and the row of the plate as it stands, each with its "\r\n".
std::string SeriesHeader();
std::string SeriesRow(const Plate& plate);
// The same, with the plate's clusters already found.
std::string SeriesRow(const Plate& plate, const ClusterSummary& clusters);

// Writes a series through the safe output: a file at the target is replaced
// when the series is closed, so it holds whole rows only.
class SeriesRecorder {
 public:
  SeriesRecorder() = default;
  SeriesRecorder(const SeriesRecorder&) = delete;
  SeriesRecorder& operator=(const SeriesRecorder&) = delete;
  ~SeriesRecorder();  // an unclosed series is closed

  // Starts a series with its header; a row after every every-th step from now.
  bool Open(const std::string& path, std::int64_t every, Reason& why);
  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& Path() const { return path_; }
  // After each completed step.
  bool AfterStep(const Plate& plate, Reason& why);
  // Puts the series in place.
  bool Close(Reason& why);

 private:
  bool Write(const std::string& text, Reason& why);

  OutputFile file_;
  std::string path_;
  std::int64_t every_ = 1, steps_ = 0;
};

}  // namespace mp
