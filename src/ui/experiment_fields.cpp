/*
 * Translates between the text of a value field and the numbers it stands for. ParseValues first
 * rewrites the runner's range spellings into the worded one, then reads the text as a range and,
 * failing that, as a comma-separated list; the first problem found sets why and ends the parse.
 * ValuesText writes numbers back in a form ParseValues accepts, so a plan can be shown in the
 * fields and read from them again.
 */
#include "experiment_fields.h"
#include "language.h"

#include <QRegularExpression>
#include <QStringList>

namespace experiment {

namespace {

// Fails on anything but a whole number that fits 64 bits, so "1.5" and a number too long are both
// refused as no whole number.
bool Whole(const QString& word, std::int64_t& value) {
  bool ok = false;
  value = word.toLongLong(&ok);
  return ok;
}

QString Quoted(const QString& text) { return Tr("„%1“").arg(text); }

}  // namespace

FieldValues ParseValues(const QString& text, std::int64_t least, std::int64_t most, bool onOff,
                        std::size_t mostValues) {
  FieldValues out;
  const QString typed = text.trimmed();
  if (typed.isEmpty()) {
    out.why = Tr("keine Werte");
    return out;
  }
  // Sets the refusal itself, so callers only return; word is passed along to quote what was typed.
  const auto inRange = [&](std::int64_t value, const QString& word) {
    if (value >= least && value <= most) return true;
    out.why = Tr("%1 liegt außerhalb von %2 bis %3").arg(Quoted(word)).arg(least).arg(most);
    return false;
  };
  // "FROM bis TO" with ", Schritt STEP" after it, or not; in English words
  // too ("FROM to TO, step STEP"), whichever language the window speaks.
  static const QRegularExpression range(
      QString::fromUtf8(R"(^(\S+)\s+(?:bis|to)\s+(\S+?)\s*(?:,\s*(?:Schritt|step)\s+(\S+))?$)"),
                                        QRegularExpression::CaseInsensitiveOption);
  // The runner's forms too: "A..B" and "FROM:TO:STEP", read as "A bis B" and
  // "FROM bis TO, Schritt STEP".
  static const QRegularExpression dots(R"(^(\S+?)\s*\.\.\s*(\S+)$)");
  // Exactly three parts are needed: "10:90:10" becomes "10 bis 90, Schritt 10", while "10:90"
  // matches nothing and is refused further down as a single list word.
  static const QRegularExpression colons(R"(^([^:\s]+):([^:\s]+):([^:\s]+)$)");
  QString spelled = typed;
  if (const QRegularExpressionMatch m = dots.match(typed); m.hasMatch())
    spelled = m.captured(1) + " bis " + m.captured(2);
  else if (const QRegularExpressionMatch c = colons.match(typed); c.hasMatch() && !onOff)
    spelled = c.captured(1) + " bis " + c.captured(2) + ", Schritt " + c.captured(3);
  const QRegularExpressionMatch match = range.match(spelled);
  if (match.hasMatch() && !onOff) {
    std::int64_t from = 0, to = 0, step = 1;
    // A range without a step leaves the third group empty and keeps the step at 1.
    for (const auto& [k, value] : {std::pair<int, std::int64_t*>{1, &from}, {2, &to}, {3, &step}}) {
      if (match.captured(k).isEmpty()) continue;
      if (!Whole(match.captured(k), *value)) {
        out.why = Tr("%1 ist keine ganze Zahl").arg(Quoted(match.captured(k)));
        return out;
      }
    }
    // A step of 0 or less would keep the filling loop below from ever reaching the end.
    if (step <= 0) {
      out.why = Tr("der Schritt muss größer als 0 sein, nicht %1").arg(Quoted(match.captured(3)));
      return out;
    }
    if (to < from) {
      out.why = Tr("%1: der Anfang liegt hinter dem Ende").arg(Quoted(typed));  // as typed
      return out;
    }
    if (!inRange(from, match.captured(1)) || !inRange(to, match.captured(2))) return out;
    // The range holds (to - from) / step + 1 values, hence >=: "10 bis 90, Schritt 10" gives 8
    // here and 9 values. Testing before the loop keeps a huge range from filling memory.
    if (static_cast<std::size_t>((to - from) / step) >= mostValues) {
      out.why = Tr("%1 sind mehr als %2 Werte").arg(Quoted(typed)).arg(mostValues);
      return out;
    }
    // The end is included only if a step lands on it: "10 bis 95, Schritt 10" stops at 90.
    for (std::int64_t v = from; v <= to; v += step) out.values.push_back(v);
    return out;
  }
  const QStringList words = typed.split(',');
  if (words.size() > static_cast<qsizetype>(mostValues)) {
    out.why = Tr("mehr als %1 Werte").arg(mostValues);
    return out;
  }
  for (const QString& raw : words) {
    const QString word = raw.trimmed();
    std::int64_t value = 0;
    // Catches "10,,30" and a comma at either end. Repeated values are kept as typed.
    if (word.isEmpty()) {
      out.why = Tr("%1: ein Wert fehlt zwischen den Kommas").arg(Quoted(typed));
      return out;
    }
    if (onOff) {
      const QString lower = word.toLower();
      const bool on = lower == "an" || lower == "on";
      if (!on && lower != "aus" && lower != "off") {
        out.why = Tr("%1: hier gilt „an“ oder „aus“").arg(Quoted(word));
        return out;
      }
      out.values.push_back(on ? 1 : 0);
      continue;
    }
    if (!Whole(word, value)) {
      out.why = Tr("%1 ist keine ganze Zahl").arg(Quoted(word));
      return out;
    }
    if (!inRange(value, word)) return out;
    out.values.push_back(value);
  }
  return out;
}

QString ValuesText(const std::vector<std::int64_t>& values, bool onOff) {
  if (onOff) {
    QStringList words;
    for (const std::int64_t v : values) words << (v ? Tr("an") : Tr("aus"));
    return words.join(", ");
  }
  // Only three or more rising values become a range: 10, 30, 50 turn into "10 bis 50, Schritt 20".
  // Falling ones stay a list, since ParseValues refuses a range that runs backwards.
  bool even = values.size() >= 3 && values[1] > values[0];
  for (std::size_t k = 1; even && k < values.size(); ++k) even = values[k] - values[k - 1] == values[1] - values[0];
  if (even)
    return Tr("%1 bis %2, Schritt %3").arg(values.front()).arg(values.back()).arg(values[1] - values[0]);
  QStringList words;
  for (const std::int64_t v : values) words << QString::number(v);
  return words.join(", ");
}

}  // namespace experiment
