// The reference for the start measure: the least a Qt Widgets program does to show a dialog.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("minimal"));
  auto* pLayout = new QVBoxLayout(&dialog);
  pLayout->addWidget(new QLabel(QStringLiteral("minimal dialog"), &dialog));
  dialog.show();
  return dialog.exec() == QDialog::Rejected ? 0 : 1;
}
