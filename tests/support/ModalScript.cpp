/*
 * Matches queued answers to modal widgets as they appear. A timer calls Poll() from whatever event
 * loop is running, including the one inside a dialog's exec(), while Wait() drives the same Poll()
 * for callers that are not blocked. Poll() takes the front answer and runs it under
 * AnsweringModal, so that the guard does not close the window meanwhile. After a timeout m_bFailed
 * stops polling and keeps the destructor from reporting the leftover answers again.
 */
#include "support/ModalScript.h"

#include "support/ModalGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
constexpr int kPollMs = 10;
}

ModalScript::ModalScript(Answer answer, int nTimeoutMs) : m_nTimeoutMs(nTimeoutMs), m_pTimer(new QTimer) {
  // The default null answer is not queued, so a script can start empty and get its answers from
  // Then().
  if (answer) {
    m_answers.push_back(std::move(answer));
  }
  m_pTimer->setInterval(kPollMs);
  QObject::connect(m_pTimer, &QTimer::timeout, [this] { Poll(); });
  m_pTimer->start();
  m_waiting.start();
}

ModalScript::~ModalScript() {
  // The timer goes first, so no poll can run on a script that is being destroyed.
  delete m_pTimer;
  if (!m_answers.empty() && !m_bFailed) {
    ADD_FAILURE() << "ModalScript: " << m_answers.size() << " modal dialog(s) expected but never shown";
  }
}

ModalScript& ModalScript::Then(Answer answer) {
  m_answers.push_back(std::move(answer));
  return *this;
}

bool ModalScript::Wait() {
  while (!m_answers.empty() && !m_bFailed) {
    QApplication::processEvents(QEventLoop::AllEvents, kPollMs);
    Poll();
  }
  return !m_bFailed;
}

void ModalScript::Poll() {
  if (m_answers.empty() || m_bFailed) {
    return;
  }
  QWidget* pModal = QApplication::activeModalWidget();
  // A dialog stays the active modal widget until its exec() returns; answer each one once.
  if (pModal == nullptr || !pModal->isVisible() || pModal == m_pLastAnswered) {
    // The time also runs while an already answered dialog stays open, since that one cannot take
    // the next answer.
    if (m_waiting.elapsed() > m_nTimeoutMs) {
      m_bFailed = true;
      ADD_FAILURE() << "ModalScript: no modal dialog appeared within " << m_nTimeoutMs << " ms";
      // Let a blocked caller go on rather than hang the test.
      if (pModal != nullptr && pModal->isVisible()) {
        ForceClose(pModal);
      }
    }
    return;
  }
  // The queue, m_pLastAnswered and the clock are updated before the answer runs, because an answer
  // may spin the event loop and re-enter Poll(). The nested call then neither repeats this answer
  // nor spends the next one on the same dialog.
  Answer answer = std::move(m_answers.front());
  m_answers.pop_front();
  m_pLastAnswered = pModal;
  m_waiting.restart();
  ++m_nAnswered;
  const AnsweringModal answering(pModal);
  answer(pModal);
}

ModalScript::Answer ClickButton(const QString& strText) {
  return [strText](QWidget* pModal) {
    for (QAbstractButton* pButton : pModal->findChildren<QAbstractButton*>()) {
      // A button labelled "&OK" matches "OK"; text() returns a copy, so the label itself keeps its
      // mnemonic.
      if (pButton->text().remove(QLatin1Char('&')) == strText) {
        pButton->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << strText.toStdString() << " in the modal dialog";
    // Rejecting after the failure lets exec() return, so the test can go on.
    if (auto* pDialog = qobject_cast<QDialog*>(pModal)) {
      pDialog->reject();
    }
  };
}

ModalScript::Answer Reject() {
  return [](QWidget* pModal) {
    auto* pDialog = qobject_cast<QDialog*>(pModal);
    // In a lambda, ASSERT leaves only the lambda, not the test.
    ASSERT_NE(pDialog, nullptr) << "the modal widget is no dialog";
    pDialog->reject();
  };
}

ModalScript::Answer ChooseFile(const QString& strPath) {
  return [strPath](QWidget* pModal) {
    auto* pDialog = qobject_cast<QDialog*>(pModal);
    auto* pEdit = pModal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (pDialog == nullptr || pEdit == nullptr) {
      ADD_FAILURE() << "the modal widget is no Qt file dialog";
      if (pDialog != nullptr) {
        pDialog->reject();
      }
      return;
    }
    pEdit->setText(strPath);
    // Called through QDialog, where accept() is public; the file dialog's override reads the name
    // just set.
    pDialog->accept();
  };
}

// The answer keeps the pointer, so *pText must outlive the script.
ModalScript::Answer ReadMessageBox(QString* pText) {
  return [pText](QWidget* pModal) {
    auto* pBox = qobject_cast<QMessageBox*>(pModal);
    if (pBox == nullptr) {
      ADD_FAILURE() << "the modal widget is no message box";
      if (auto* pDialog = qobject_cast<QDialog*>(pModal)) {
        pDialog->reject();
      }
      return;
    }
    *pText = pBox->text();
    const QList<QAbstractButton*> buttons = pBox->buttons();
    if (buttons.isEmpty()) {
      pBox->reject();
    } else {
      buttons.front()->click();
    }
  };
}
