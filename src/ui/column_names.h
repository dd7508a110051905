// The experiment's CSV columns in the window's words ("largest" is "Größter
// Cluster"); the raw name stays in the tooltip and the exported files.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace experiment {

QString ColumnLabel(const std::string& column);

// "1 Lauf", "3 Läufe"; with dative, "von 1 Lauf", "von 3 Läufen".
QString RunsText(std::int64_t runs, bool dative = false);

}  // namespace experiment
