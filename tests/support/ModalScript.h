#pragma once

#include <QElapsedTimer>
#include <QString>

#include <deque>
#include <functional>

class QTimer;
class QWidget;

// Answers the modal dialogs that the code under test opens, in order. Construct it before the call
// that runs the dialog: it polls for the application's active modal widget and runs the next answer
// on each new one. An answer that is never used fails the test, when Wait() gives up or at the
// latest when the script is destroyed.
//
//   ModalScript script(ClickButton("OK"));
//   dialog.DoModal();
class ModalScript {
public:
  using Answer = std::function<void(QWidget* pModal)>;

  explicit ModalScript(Answer answer = nullptr, int nTimeoutMs = 5000);
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;
  ~ModalScript();

  // Queues an answer for the modal dialog that opens after the previous one was answered.
  ModalScript& Then(Answer answer);
  // Runs the event loop until every answer has been used; false (and a test failure) on timeout.
  bool Wait();
  [[nodiscard]] int Answered() const { return m_nAnswered; }
  [[nodiscard]] bool Done() const { return m_answers.empty(); }

private:
  void Poll();

  std::deque<Answer> m_answers;
  int m_nTimeoutMs;
  int m_nAnswered = 0;
  QElapsedTimer m_waiting;  // since the script started or last answered
  const QWidget* m_pLastAnswered = nullptr;
  bool m_bFailed = false;
  QTimer* m_pTimer;
};

// Common answers.
// Clicks the dialog's button (any QAbstractButton child) whose text, with mnemonics removed, is
// strText; fails the test when there is none.
[[nodiscard]] ModalScript::Answer ClickButton(const QString& strText);
// Ends the dialog as the Escape key would (QDialog::reject).
[[nodiscard]] ModalScript::Answer Reject();
// Types strPath into a Qt file dialog's name box and accepts it.
[[nodiscard]] ModalScript::Answer ChooseFile(const QString& strPath);
// Records the text of a message box in *pText and closes it with its first button.
[[nodiscard]] ModalScript::Answer ReadMessageBox(QString* pText);
