#pragma once

// What the benchmarks share to take a file as a user does: the sample files, and an answer to Qt's
// file dialog that types the file's name into its name box and presses Enter.

#include "support/ScratchDir.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <string>

// How long a dialog is left on the screen before it is answered in the memory measures: time for it
// to list its directory, as it does while a user looks.
inline constexpr int kFileDialogLookMs = 100;

// A file of nLength bytes, sparse but for its first page of 5000 bytes holding 0, 1, 2, ... 255, 0, ...
bool MakeSampleFile(const std::string& path, long long nLength);

// Answers the next Qt file dialog that comes on the screen: nDelayMs after it is shown and has the
// keyboard, types strName into its name box and presses Enter. Construct it before the call that
// runs the dialog.
class FileDialogAnswer : public QObject {
public:
  FileDialogAnswer(QString strName, int nDelayMs);

  // True once the dialog took the name and closed.
  [[nodiscard]] bool Answered() const { return m_bAnswered; }

private:
  void Poll();

  QString m_strName;
  int m_nDelayMs;
  QPointer<QDialog> m_pShown;
  QElapsedTimer m_sinceShown;
  bool m_bAnswered = false;
  QTimer m_poll;
};
