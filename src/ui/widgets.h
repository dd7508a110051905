// Small builders for the window's controls, so every label and scroll bar is
// made the same way.
#pragma once

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

// "Tahoma" at the given pixel height; where it is missing, a narrow sans
// serif keeps the captions in their boxes.
QFont Tahoma(int pixels);

// White text on the window's colour.
void MakeWhite(QWidget* widget);
// The plate form's look for a whole widget and its children: black ground,
// white text, the labels' font; fields dark with white text.
void TakePlateLook(QWidget* widget);

// A yellow mark around the control inside container that has the keyboard
// (the controls' own focus rings are faint on black), but for except; for
// the container's paintEvent. WatchFocus repaints it when the focus moves.
void PaintFocusMark(QWidget* container, QPainter& painter, const QWidget* except = nullptr);
void WatchFocus(QWidget* container);

// A white label in the labels' font, absolutely placed; its text follows
// the window's language.
QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QRect geometry);
// The same for a label that shows a value ("0000", a count): its text is
// not translated.
QLabel* MakeValueLabel(QWidget* parent, const char* name, const QString& text, QRect geometry);

// Sets the label's text and widens it to show the whole text; it never gets
// narrower than its laid-out width.
void SetFittingText(QLabel* label, const QString& text);

// A label laid out by MakeLabel, with the form at the given scale: its
// laid-out width grows with it.
void ScaleFittingText(QLabel* label, double scale);

// A horizontal scroll bar with small steps of 1, absolutely placed. Right and
// Down raise it by one, Left and Up lower it; Page Down raises it by a page,
// Page Up lowers it; Home and End go to its ends.
QScrollBar* MakeScrollBar(QWidget* parent, const char* name, int min, int max, int value, int page, QPoint at);

// Opens a window of its own (a guide, the experiment) beside main where the
// screen has room, else at the screen's right edge, frame and all within
// the screen; no larger than wanted, nor than the screen.
void PlaceBeside(QWidget* window, const QWidget* main, QSize wanted);
