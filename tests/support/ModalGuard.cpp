/*
 * Keeps a forgotten modal window or menu from hanging the test run: a timer polls the top window
 * during each test, and one left open past the grace period fails the test and is closed. Poll()
 * passes over windows listed in g_answering, which AnsweringModal objects fill and empty. The
 * timer needs a running event loop, such as the one a modal window runs itself.
 */
#include "support/ModalGuard.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

constexpr int kPollMs = 50;
int g_nGraceMs = 3000;
// A window appears once for each live AnsweringModal on it; the pointers are only compared, never
// followed.
std::vector<const QWidget*> g_answering;

// The window that holds the keyboard now: an open popup menu, else the topmost modal window.
QWidget* TopWindow() {
  QWidget* pTop = QApplication::activePopupWidget();
  return pTop != nullptr ? pTop : QApplication::activeModalWidget();
}

class ModalGuardListener final : public ::testing::EmptyTestEventListener {
public:
  void OnTestStart(const ::testing::TestInfo& /*info*/) override {
    if (m_pTimer == nullptr) {
      m_pTimer = std::make_unique<QTimer>();
      m_pTimer->setInterval(kPollMs);
      QObject::connect(m_pTimer.get(), &QTimer::timeout, [this] { Poll(); });
    }
    m_pWatched = nullptr;
    m_pTimer->start();
  }
  void OnTestEnd(const ::testing::TestInfo& /*info*/) override {
    if (m_pTimer != nullptr) {
      m_pTimer->stop();
    }
  }
  // Before the toolkit goes away with the end of main().
  void OnTestProgramEnd(const ::testing::UnitTest& /*test*/) override { m_pTimer.reset(); }

private:
  void Poll() {
    QWidget* pTop = TopWindow();
    if (pTop == nullptr || !pTop->isVisible() ||
        std::find(g_answering.begin(), g_answering.end(), pTop) != g_answering.end()) {
      m_pWatched = nullptr;
      return;
    }
    // The grace period counts from the first poll that finds the window on top, and starts again
    // after another window has covered it.
    if (pTop != m_pWatched) {
      m_pWatched = pTop;
      m_since.start();
      return;
    }
    if (m_since.elapsed() < g_nGraceMs) {
      return;
    }
    // A window that survives the closing gets a full new period before it is reported again.
    m_pWatched = nullptr;
    ADD_FAILURE() << "left open for " << g_nGraceMs
                  << " ms with nothing to answer it: " << DescribeWindow(pTop);
    ForceClose(pTop);
  }

  std::unique_ptr<QTimer> m_pTimer;
  // Becomes null when the widget is deleted, so a new one at the same address is not mistaken for
  // it.
  QPointer<QWidget> m_pWatched;
  QElapsedTimer m_since;
};

}  // namespace

void InstallModalGuard() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ModalGuardListener);
}

void SetModalGraceMs(int nMs) {
  g_nGraceMs = nMs;
}

int ModalGraceMs() {
  return g_nGraceMs;
}

AnsweringModal::AnsweringModal(QWidget* pModal) : m_pModal(pModal) {
  g_answering.push_back(pModal);
}

AnsweringModal::~AnsweringModal() {
  // The search runs backwards to remove only the latest entry, leaving those of outer guards on
  // the same window.
  const auto it = std::find(g_answering.rbegin(), g_answering.rend(), m_pModal);
  if (it != g_answering.rend()) {
    g_answering.erase(std::next(it).base());
  }
}

void ForceClose(QWidget* pWindow) {
  // A dialog's done() ends its run without asking its handlers, which may be what is broken.
  if (auto* pDialog = qobject_cast<QDialog*>(pWindow)) {
    pDialog->done(QDialog::Rejected);
  } else {
    pWindow->hide();
  }
}

std::string DescribeWindow(const QWidget* pWindow) {
  const char* pszMangled = typeid(*pWindow).name();
  int nStatus = 0;
  char* pszClass = abi::__cxa_demangle(pszMangled, nullptr, nullptr, &nStatus);
  std::string named = nStatus == 0 ? pszClass : pszMangled;
  std::free(pszClass);
  named += " \"" + pWindow->windowTitle().toStdString() + "\"";
  named += " (object name \"" + pWindow->objectName().toStdString() + "\")";
  return named;
}
