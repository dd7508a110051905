// Small builders for the window's controls, so every label and scroll bar is
// made the same way.
#pragma once

#include <QFont>
#include <QLabel>
#include <QScrollBar>

// "Tahoma" at the given pixel height; where it is missing, a narrow sans
// serif keeps the captions in their boxes.
QFont Tahoma(int pixels);

// White text on the window's colour.
void MakeWhite(QWidget* widget);

// A white label in the labels' font, absolutely placed.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry);

// A horizontal scroll bar with small steps of 1, absolutely placed.
QScrollBar* MakeScrollBar(QWidget* parent, const char* name, int min, int max, int value, int page, QPoint at);
