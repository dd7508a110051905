#include "x_session.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <cstdlib>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::XvfbServer() {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // The display number and a newline, once it listens; Xvfb may write them
  // apart and gives up if the pipe is closed in between.
  std::string number;
  char c = 0;
  while (pid_ > 0 && number.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty() && c == '\n') display_ = ":" + number;
}

void XvfbServer::UseForQt() const {
  setenv("DISPLAY", display_.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

FakePointer::FakePointer(const std::string& display) {
  display_ = XOpenDisplay(display.c_str());
  // The XTest library is there at run time (libxtst6) even where its
  // development files are not.
  library_ = dlopen("libXtst.so.6", RTLD_NOW);
  if (!library_) return;
  motion_ = reinterpret_cast<decltype(motion_)>(dlsym(library_, "XTestFakeMotionEvent"));
  button_ = reinterpret_cast<decltype(button_)>(dlsym(library_, "XTestFakeButtonEvent"));
}

FakePointer::~FakePointer() {
  if (display_) XCloseDisplay(display_);
  if (library_) dlclose(library_);
}

void FakePointer::Click(int x, int y) {
  if (!Ok()) return;
  motion_(display_, -1, x, y, CurrentTime);
  button_(display_, 1, True, CurrentTime);
  button_(display_, 1, False, CurrentTime);
  XFlush(display_);
}
