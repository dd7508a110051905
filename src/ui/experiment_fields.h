// The experiment dialog's value fields, in the window's words: a list
// ("10, 30, 50"), a range ("10 bis 90, Schritt 10"; the runner's "1..3" and
// "10:90:10" too), "an"/"aus" for the field switch. Empty means fixed. Refusals say why in German, quoting what
// was typed.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace experiment {

struct FieldValues {
  std::vector<std::int64_t> values;  // in the order typed (a range: from its start)
  QString why;                       // empty when the text holds
  bool ok() const { return why.isEmpty(); }
};

// Values between least and most; onOff: the words "an" and "aus" (1 and 0).
// At most `most values` values.
FieldValues ParseValues(const QString& text, std::int64_t least, std::int64_t most, bool onOff = false,
                        std::size_t mostValues = 100000);

// The values written back as the field takes them: a range where evenly spaced.
QString ValuesText(const std::vector<std::int64_t>& values, bool onOff = false);

}  // namespace experiment
