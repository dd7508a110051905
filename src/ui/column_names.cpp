/*
 * Turns the experiment's column names and run counts into words for the window.
 */
#include "column_names.h"
#include "language.h"

#include <map>

namespace experiment {

QString ColumnLabel(const std::string& column) {
  // Built once, at the first call. It holds the German words, and Tr is applied at each lookup
  // instead of being stored, so no translated text is kept here.
  static const std::map<std::string, const char*> labels = {
      {"run", "Lauf"},
      {"step", "Schritt"},
      {"seed", "Seed"},
      {"agents", "Punkte"},
      {"red", "Rote"},
      {"blue", "Blaue"},
      {"yellow", "Gelbe"},
      {"bonds", "Bindungen"},
      {"bonded_blue", "Gebundene Blaue"},
      {"bonded_yellow", "Gebundene Gelbe"},
      {"mouse_radius", "MausRadius"},
      {"min_dist", "Mindestabstand"},
      {"dist_yellow", "Anlager Dist. Gelb"},
      {"dist_blue", "Anlager Dist. Blau"},
      {"cells", "Zellen markieren"},
      {"paused", "Angehalten"},
      {"force", "Kraft der Maus"},
      {"clusters", "Cluster"},
      {"largest", "Größter Cluster"},
      {"clustered", "Punkte in Clustern"},
      {"set_radius", "MausRadius"},
      {"set_min-dist", "Mindestabstand"},
      {"set_dist-gelb", "Anlager Dist. Gelb"},
      {"set_dist-blau", "Anlager Dist. Blau"},
      {"set_cells", "Zellen markieren"},
  };
  const auto found = labels.find(column);
  // A column without an entry appears under its raw name, so a new column still shows before it
  // gets a label.
  return found != labels.end() ? Tr(found->second) : QString::fromStdString(column);
}

// Only the plural has a dative form of its own: 1 gives "1 Lauf" either way, while 0 and 3 take
// "Läufe" or "Läufen".
QString RunsText(std::int64_t runs, bool dative) {
  if (runs == 1) return Tr("1 Lauf");
  return QString("%1 %2").arg(runs).arg(dative ? Tr("Läufen") : Tr("Läufe"));
}

}  // namespace experiment
