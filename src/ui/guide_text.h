// The texts of "Hilfe": the guide to every control, and "Über" with the
// version, the Qt version and the build date, in the window's language.
#pragma once

#include <QString>

#include "language.h"

QString GuideText();
QString AboutText();
