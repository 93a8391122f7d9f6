#include "file_choice.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
constexpr int kPage = 5000;
constexpr int kPollMs = 5;
}  // namespace

bool MakeSampleFile(const std::string& path, long long nLength) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    return false;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(std::min<long long>(nLength, kPage)));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<unsigned char>(i);
  }
  bool ok = ::ftruncate(fd, nLength) == 0;
  ok = ok && ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && ok;
}

FileDialogAnswer::FileDialogAnswer(QString strName, int nDelayMs)
    : m_strName(std::move(strName)), m_nDelayMs(nDelayMs) {
  m_poll.setInterval(kPollMs);
  connect(&m_poll, &QTimer::timeout, this, &FileDialogAnswer::Poll);
  m_poll.start();
}

void FileDialogAnswer::Poll() {
  if (m_pShown.isNull()) {
    // A file dialog, the program's or Qt's, by its name box, once it has the keyboard: shown before
    // that, it is not yet where the keys go, and the window under it takes none while it is modal.
    auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (pDialog == nullptr || pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) == nullptr ||
        !pDialog->isVisible() || pDialog->windowHandle() == nullptr ||
        !pDialog->windowHandle()->isExposed() || QApplication::activeWindow() != pDialog) {
      return;
    }
    m_pShown = pDialog;
    m_sinceShown.start();
  }
  if (m_sinceShown.elapsed() < m_nDelayMs) {
    return;
  }
  m_poll.stop();
  auto* pEdit = m_pShown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (pEdit == nullptr) {
    m_pShown->reject();
    return;
  }
  pEdit->setFocus();
  // Each key goes where the keyboard's would: to the completer's list while it is shown, else to the
  // dialog's focus.
  const auto press = [this, pEdit](int nKey, const QString& text) {
    QWidget* pTarget = QApplication::activePopupWidget();
    if (pTarget == nullptr) {
      pTarget = m_pShown != nullptr && m_pShown->focusWidget() != nullptr ? m_pShown->focusWidget() : pEdit;
    }
    QKeyEvent down(QEvent::KeyPress, nKey, Qt::NoModifier, text);
    QApplication::sendEvent(pTarget, &down);
    QKeyEvent up(QEvent::KeyRelease, nKey, Qt::NoModifier, text);
    QApplication::sendEvent(pTarget, &up);
    QApplication::processEvents();
  };
  for (const QChar c : m_strName) {
    press(0, QString(c));
  }
  // Enter in the name box goes on to the dialog, which opens what the box names.
  press(Qt::Key_Return, QStringLiteral("\r"));
  m_bAnswered = !m_pShown->isVisible() && m_pShown->result() == QDialog::Accepted;
  if (m_pShown->isVisible()) {
    m_pShown->reject();
  }
}
