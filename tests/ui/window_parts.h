// A main window's parts, found as a user's tools find them: by type and
// object name (the window keeps its widgets private). For the window's
// tests and benchmarks.
#pragma once

#include <QAction>
#include <QWidget>

#include "plate_window.h"
#include "plot_panel.h"

inline PlateWindow* PlateOf(const QWidget& main) { return main.findChild<PlateWindow*>(); }
inline PlotPanel* PanelOf(const QWidget& main) { return main.findChild<PlotPanel*>(); }
inline QAction* ActionOf(const QWidget& main, const char* name) {
  QAction* action = main.findChild<QAction*>(name);
  if (!action) qFatal("no action named %s", name);
  return action;
}

