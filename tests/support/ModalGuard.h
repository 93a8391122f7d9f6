#pragma once

#include <string>

class QWidget;

// Every in-process test runs under this guard (TestMain installs it): a modal window or a popup menu
// that stays up for a few seconds with nothing answering it fails the running test, which names the
// window, and is closed so that the test goes on to its end instead of waiting for the test runner
// to kill it.
void InstallModalGuard();
// How long a window may stay up unanswered; tests of the guard itself shorten it.
void SetModalGraceMs(int nMs);
[[nodiscard]] int ModalGraceMs();

// While it lives, the guard leaves pModal alone: an answer is at work on it.
class AnsweringModal {
public:
  explicit AnsweringModal(QWidget* pModal);
  AnsweringModal(const AnsweringModal&) = delete;
  AnsweringModal& operator=(const AnsweringModal&) = delete;
  ~AnsweringModal();

private:
  QWidget* m_pModal;
};

// Ends a modal window's run, or closes a popup, whatever its own handlers do with Escape or a close.
void ForceClose(QWidget* pWindow);
// The window's class, title and object name, as a failure names it.
[[nodiscard]] std::string DescribeWindow(const QWidget* pWindow);
