#pragma once

// Private to the layer: the toolkit's start where no window can be shown.

namespace qtport {

// While it lives, around the construction of the application object: when the toolkit's platform
// cannot start (no display, a display that does not answer, a platform plugin that cannot load), the
// program ends with one line on stderr in the user's language that says why and what to do, and exit
// status 1, instead of the toolkit's abort and its own report. Whatever the toolkit says meanwhile is
// held back, and passed on once the platform has started. A display that takes the connection and
// never answers (a stopped X server, a dead ssh forwarding) ends the program the same way once the
// toolkit has waited kAnswerSeconds for it.
class PlatformStartGuard {
public:
  static constexpr int kAnswerSeconds = 5;

  explicit PlatformStartGuard(const char* pszProgram);
  PlatformStartGuard(const PlatformStartGuard&) = delete;
  PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
  ~PlatformStartGuard();

private:
  struct Watch;
  Watch* m_pWatch;
};

}  // namespace qtport
