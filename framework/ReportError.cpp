#include "framework/Exception.h"
#include "framework/WinApp.h"

// Apart from the rest of the exceptions, so that code without windows links without the dialogs.
void CException::ReportError() const {
  AfxMessageBox(GetErrorMessage(), MB_ICONEXCLAMATION);
}
