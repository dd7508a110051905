// A private X server (Xvfb) for measuring the window on the real xcb
// platform, and pointer clicks sent through it as a user's would arrive.
#pragma once

#include <sys/types.h>

#include <string>

struct _XDisplay;

// Starts Xvfb on a free display number; stops it by process id.
class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  // ":N", or empty when Xvfb could not start.
  const std::string& Display() const { return display_; }
  // The QApplication made after this shows its windows here, on xcb.
  void UseForQt() const;

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Clicks through the XTest extension on a connection of its own, so it may
// be used from a thread other than the window's.
class FakePointer {
 public:
  explicit FakePointer(const std::string& display);
  ~FakePointer();
  FakePointer(const FakePointer&) = delete;
  FakePointer& operator=(const FakePointer&) = delete;
  bool Ok() const { return display_ && motion_ && button_; }
  void Click(int x, int y);

 private:
  _XDisplay* display_ = nullptr;
  void* library_ = nullptr;
  int (*motion_)(_XDisplay*, int, int, int, unsigned long) = nullptr;
  int (*button_)(_XDisplay*, unsigned, int, unsigned long) = nullptr;
};
