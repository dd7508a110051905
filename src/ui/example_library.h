// The prepared scenarios of the "Beispiele" menu (examples/library): each a
// scenario with its text in German and English, and the Tempo it is left at.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "language.h"

struct ExampleText {
  QString title, shows, look, settings;
  QStringList tries;
};

struct Example {
  QString file;     // the scenario's name in the library, e.g. "field_gate.mps"
  int tempo = 0;    // steps a second once it has played; 0: as fast as possible
  ExampleText german, english;
  const ExampleText& In(Language language) const { return language == Language::English ? english : german; }
  // The scenario's text; empty when the library lacks it.
  QString Scenario() const;
  // What it shows, what to look for, what to try, which settings matter.
  QString Html(Language language) const;
};

// The library built into the program, in its order.
const std::vector<Example>& Examples();
