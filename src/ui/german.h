// The window speaks German: the reasons the core and the system give in
// English (load and save faults, file-system errors) said in German.
#pragma once

#include <QString>
#include <string>

QString GermanReason(const std::string& why);

// Qt's own German for the standard dialogs (Debian's qt6-translations-l10n);
// false when its files are missing, and the dialogs stay English.
bool InstallGermanTranslations();

// The texts of "Hilfe": the guide to every control, and "Über" with the
// version, the Qt version and the build date.
QString GuideText();
QString AboutText();
