// Measures a program's start from outside: the time from starting it to the X server mapping its
// first top-level window, and to the window's first full paint (the program has drawn every pixel
// of it since it mapped, as the X server's damage reports say); then closes that window as the close
// box would and waits for the program to end.
//
//   start_watch COMMAND [ARGS...]
//
// Prints the two times in milliseconds on one line of standard output, to the map and to the first
// full paint; exits non-zero when no window appears and is painted within 20 s or the program does
// not end within 10 s of being closed.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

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

// Which pixels of a window have been drawn since it mapped.
class Coverage {
public:
  void Start(int cx, int cy) {
    m_cx = cx;
    m_cy = cy;
    m_left = static_cast<long>(cx) * cy;
    m_drawn.assign(static_cast<std::size_t>(m_left), 0);
  }
  void Add(int x, int y, int cx, int cy) {
    for (int row = std::max(0, y); row < std::min(m_cy, y + cy); ++row) {
      for (int col = std::max(0, x); col < std::min(m_cx, x + cx); ++col) {
        unsigned char& drawn = m_drawn[static_cast<std::size_t>(row) * m_cx + col];
        m_left -= drawn == 0 ? 1 : 0;
        drawn = 1;
      }
    }
  }
  [[nodiscard]] bool Started() const { return !m_drawn.empty(); }
  [[nodiscard]] bool Full() const { return Started() && m_left == 0; }

private:
  int m_cx = 0;
  int m_cy = 0;
  long m_left = 0;
  std::vector<unsigned char> m_drawn;
};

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
  int nDamageEvent = 0;
  int nDamageError = 0;
  if (XDamageQueryExtension(pDisplay, &nDamageEvent, &nDamageError) == False) {
    std::fprintf(stderr, "start_watch: the X server reports no damage\n");
    return 2;
  }
  // Top-level windows are the root's children: their creation and mapping are reported to us
  // before we start. Each one's drawing is watched from its creation, before anything can draw it.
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
  Coverage drawn;
  XEvent event;
  Clock::time_point shown;
  const auto deadline = start + std::chrono::seconds(20);
  while (!drawn.Full() && NextEvent(pDisplay, &event, deadline)) {
    // Menus and tooltips set override-redirect; the main window does not.
    if (event.type == CreateNotify && event.xcreatewindow.override_redirect == False) {
      XDamageCreate(pDisplay, event.xcreatewindow.window, XDamageReportRawRectangles);
    } else if (event.type == MapNotify && event.xmap.override_redirect == False && window == 0) {
      shown = Clock::now();
      window = event.xmap.window;
      XWindowAttributes attributes{};
      XGetWindowAttributes(pDisplay, window, &attributes);
      drawn.Start(attributes.width, attributes.height);
    } else if (event.type == nDamageEvent + XDamageNotify) {
      const auto* pDamage = reinterpret_cast<const XDamageNotifyEvent*>(&event);
      if (pDamage->drawable == window && drawn.Started()) {
        drawn.Add(pDamage->area.x, pDamage->area.y, pDamage->area.width, pDamage->area.height);
      }
    }
  }
  const auto painted = Clock::now();
  if (!drawn.Full()) {
    std::fprintf(stderr, "start_watch: no window appeared and was painted within 20 s\n");
    Reap(child, Clock::now());
    return 1;
  }
  std::printf("%.1f %.1f\n", std::chrono::duration<double, std::milli>(shown - start).count(),
              std::chrono::duration<double, std::milli>(painted - start).count());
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
