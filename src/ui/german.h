// The window speaks German: every reason in the catalogue's German words.
#pragma once

#include <QString>
#include <string>

#include "model/reason.h"

QString GermanReason(const mp::Reason& why);

// Qt's own German for the standard dialogs (Debian's qt6-translations-l10n);
// false when its files are missing, and the dialogs stay English.
bool InstallGermanTranslations();

// The texts of "Hilfe": the guide to every control, and "Über" with the
// version, the Qt version and the build date.
QString GuideText();
QString AboutText();
