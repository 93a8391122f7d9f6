// Measures a program's start from outside: the time from starting it to the X server mapping its
// first top-level window, then closes that window as the close box would and waits for the program
// to end.
//
//   start_watch COMMAND [ARGS...]
//
// Prints the time in milliseconds on standard output; exits non-zero when no window appears within
// 20 s or the program does not end within 10 s of being closed.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the next event, at most until deadline.
bool NextEvent(Display* pDisplay, XEvent* pEvent, Clock::time_point deadline) {
  while (XPending(pDisplay) == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      return false;
    }
    pollfd fd{ConnectionNumber(pDisplay), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(left.count()));
  }
  XNextEvent(pDisplay, pEvent);
  return true;
}

// Asks the window to close through the window manager's protocol, as its close box does.
void CloseWindow(Display* pDisplay, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(pDisplay, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(pDisplay, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(pDisplay, window, False, NoEventMask, &event);
  XFlush(pDisplay);
}

// Waits for the child to end; stops it and its own children by id when it does not.
int Reap(pid_t child, Clock::time_point deadline) {
  int status = 0;
  while (Clock::now() < deadline) {
    if (::waitpid(child, &status, WNOHANG) == child) {
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream children("/proc/" + std::to_string(child) + "/task/" + std::to_string(child) + "/children");
  for (pid_t grandchild = 0; children >> grandchild;) {
    ::kill(grandchild, SIGTERM);
  }
  ::kill(child, SIGTERM);
  ::waitpid(child, &status, 0);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: start_watch COMMAND [ARGS...]\n");
    return 2;
  }
  Display* pDisplay = XOpenDisplay(nullptr);
  if (pDisplay == nullptr) {
    std::fprintf(stderr, "start_watch: cannot open the display\n");
    return 2;
  }
  // Top-level windows are the root's children: their mapping is reported to us before we start.
  XSelectInput(pDisplay, DefaultRootWindow(pDisplay), SubstructureNotifyMask);
  XSync(pDisplay, False);

  const auto start = Clock::now();
  const pid_t child = ::fork();
  if (child < 0) {
    std::perror("start_watch: fork");
    return 2;
  }
  if (child == 0) {
    ::close(ConnectionNumber(pDisplay));
    ::execvp(argv[1], argv + 1);
    std::perror("start_watch: exec");
    ::_exit(127);
  }

  Window window = 0;
  XEvent event;
  const auto mapDeadline = start + std::chrono::seconds(20);
  while (window == 0 && NextEvent(pDisplay, &event, mapDeadline)) {
    // Menus and tooltips set override-redirect; the main window does not.
    if (event.type == MapNotify && event.xmap.override_redirect == False) {
      window = event.xmap.window;
    }
  }
  const auto shown = Clock::now();
  if (window == 0) {
    std::fprintf(stderr, "start_watch: no window appeared within 20 s\n");
    Reap(child, Clock::now());
    return 1;
  }
  std::printf("%.1f\n", std::chrono::duration<double, std::milli>(shown - start).count());
  std::fflush(stdout);

  CloseWindow(pDisplay, window);
  const int status = Reap(child, Clock::now() + std::chrono::seconds(10));
  XCloseDisplay(pDisplay);
  if (status == -1 || !WIFEXITED(status)) {
    std::fprintf(stderr, "start_watch: the program did not end when its window was closed\n");
    return 1;
  }
  return 0;
}
