// How long a real click on "Pause" waits before the window takes it.
#pragma once

#include <vector>

class FakePointer;
class MainWindow;

// Milliseconds from a real click on "Pause", sent by another thread at a
// random moment of the run, to the button's press in the window; the plate
// is set running again after each.
std::vector<double> PauseLatencies(MainWindow& w, FakePointer& pointer, int clicks);
