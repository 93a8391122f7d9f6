/*
 * Reads a typed address and accepts it only if a byte of the file lies there. ParseGoToAddress
 * settles the notation and ParseDigits the value; OnOK then checks the range, and either stores
 * the address and closes the box or calls Refuse and leaves it open.
 */
#include "viewer/GoToDlg.h"

#include <limits>

namespace {

bool IsSpace(char ch) {
  return ch == ' ' || ch == '\t';
}

// Digits of radix nRadix and nothing else, of a value that fits an address.
std::optional<LONGLONG> ParseDigits(std::string_view digits, int nRadix) {
  // Catches blank input as well as a lone "#" or "0x".
  if (digits.empty()) {
    return std::nullopt;
  }
  constexpr LONGLONG kMax = std::numeric_limits<LONGLONG>::max();
  LONGLONG nValue = 0;
  for (const char ch : digits) {
    int nDigit = 0;
    if (ch >= '0' && ch <= '9') {
      nDigit = ch - '0';
    } else if (nRadix == 16 && ch >= 'a' && ch <= 'f') {
      nDigit = ch - 'a' + 10;
    } else if (nRadix == 16 && ch >= 'A' && ch <= 'F') {
      nDigit = ch - 'A' + 10;
    } else {
      return std::nullopt;
    }
    // Tested before multiplying, since signed overflow is undefined. In decimal,
    // 922337203685477580 may still take a 7, which gives the maximum, but not an 8.
    if (nValue > (kMax - nDigit) / nRadix) {
      return std::nullopt;
    }
    nValue = nValue * nRadix + nDigit;
  }
  return nValue;
}

}  // namespace

std::optional<LONGLONG> ParseGoToAddress(std::string_view text, LONGLONG nFileLength) {
  while (!text.empty() && IsSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsSpace(text.back())) {
    text.remove_suffix(1);
  }
  if (text == "先頭" || text == "start") {
    return 0;
  }
  if (text == "末尾" || text == "end") {
    return nFileLength - 1;
  }
  // The prefix picks the radix: "#100" is 100, while "100" and "0x100" are both 256.
  if (text.starts_with('#')) {
    return ParseDigits(text.substr(1), 10);
  }
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
  }
  return ParseDigits(text, 16);
}

CGoToDlg::CGoToDlg(const CString& strAddress, LONGLONG nFileLength, CWnd* pParent)
    : CDialog(CGoToDlg::IDD, pParent), m_strAddress(strAddress), m_nFileLength(nFileLength) {}

void CGoToDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_GOTO_ADDRESS, m_editAddress);
}

BOOL CGoToDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_editAddress.SetWindowText(m_strAddress);
  // Selected, so that typing replaces it.
  m_editAddress.SetSel(0, -1);
  return TRUE;
}

void CGoToDlg::OnOK() {
  // Must precede the parsing: for an empty file "end" gives -1, which the check against the length
  // would let through.
  if (m_nFileLength <= 0) {
    Refuse(IDS_GOTO_EMPTY_FILE);
    return;
  }
  const std::optional<LONGLONG> nAddress =
      ParseGoToAddress(m_editAddress.GetWindowText().GetString(), m_nFileLength);
  if (!nAddress) {
    Refuse(IDS_GOTO_NOT_A_NUMBER);
    return;
  }
  // The last valid address is the length less one: in a 256-byte file "ff" passes and "100" is
  // refused. No lower bound is needed, as a minus sign is not a digit.
  if (*nAddress >= m_nFileLength) {
    Refuse(IDS_GOTO_PAST_THE_END);
    return;
  }
  m_nAddress = *nAddress;
  CDialog::OnOK();
}

// The box stays, with the reason shown and spoken, and the address selected for another try.
void CGoToDlg::Refuse(UINT nIDText) {
  CString strText;
  strText.LoadString(nIDText);
  CWnd* pMessage = GetDlgItem(IDC_GOTO_MESSAGE);
  pMessage->SetWindowText(strText);
  pMessage->RaiseAccNotification(strText);
  m_editAddress.SetFocus();
  m_editAddress.SetSel(0, -1);
}
