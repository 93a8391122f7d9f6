#include "framework/Exception.h"
#include "framework/WinApp.h"

// The port's side of an exception: the message box. The rest of the class needs no window.
void CException::ReportError() const {
  AfxMessageBox(GetErrorMessage(), MB_ICONEXCLAMATION);
}
