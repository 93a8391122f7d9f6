// The references of the start and memory measures: the least a Qt Widgets program does to show a
// dialog, and to take a file through Qt's own file dialog.
//
//   minimal_dialog           shows one dialog with one label until it is closed
//   minimal_dialog --choose  also makes a 5000-byte file in a fresh temporary directory, takes it
//                            through the file dialog as a user does, reads it and ends

#include "file_choice.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool bChoose = argc == 2 && std::strcmp(argv[1], "--choose") == 0;
  if (argc > 1 && !bChoose) {
    std::fprintf(stderr, "usage: minimal_dialog [--choose]\n");
    return 2;
  }
  QApplication app(argc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("minimal"));
  auto* pLayout = new QVBoxLayout(&dialog);
  auto* pLabel = new QLabel(QStringLiteral("minimal dialog"), &dialog);
  pLayout->addWidget(pLabel);
  dialog.show();
  if (!bChoose) {
    return dialog.exec() == QDialog::Rejected ? 0 : 1;
  }

  const ScratchDir dir;
  if (!dir.IsValid() || !MakeSampleFile(dir / "file", 5000) ||
      !QDir::setCurrent(QString::fromStdString(dir.Path()))) {
    std::fprintf(stderr, "minimal_dialog: cannot make the file\n");
    return 2;
  }
  qint64 nRead = -1;
  QTimer::singleShot(0, &dialog, [&] {
    const FileDialogAnswer answer(QStringLiteral("file"), kFileDialogLookMs);
    QFileDialog chooser(&dialog);
    chooser.setOption(QFileDialog::DontUseNativeDialog, true);
    chooser.setDirectory(QDir::currentPath());
    if (chooser.exec() == QDialog::Accepted && answer.Answered() && !chooser.selectedFiles().isEmpty()) {
      QFile file(chooser.selectedFiles().first());
      if (file.open(QIODevice::ReadOnly)) {
        nRead = file.readAll().size();
        pLabel->setText(QString::number(nRead));
      }
    }
    dialog.accept();
  });
  dialog.exec();
  if (nRead != 5000) {
    std::fprintf(stderr, "minimal_dialog: the file dialog did not give the file\n");
    return 1;
  }
  return 0;
}
