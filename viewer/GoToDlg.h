#pragma once

#include "framework/Dialog.h"
#include "framework/Edit.h"
#include "res/resource.h"

#include <optional>
#include <string_view>

// How the go-to box reads what is typed: hexadecimal as the window writes addresses (an optional
// "0x"), decimal after a "#", or the words for the first and the last byte ("先頭", "末尾", and
// "start", "end" for a keyboard without Japanese input), with spaces around ignored. nullopt for
// anything else, a value too big for an address included; the address may still lie past the end.
[[nodiscard]] std::optional<LONGLONG> ParseGoToAddress(std::string_view text, LONGLONG nFileLength);

// The go-to box: an address of the file, prefilled with the selected one. It ends with OK only on an
// address of a byte of the file, in m_nAddress; anything else is refused with a line in the box.
class CGoToDlg : public CDialog {
public:
  CGoToDlg(const CString& strAddress, LONGLONG nFileLength, CWnd* pParent = nullptr);

  enum { IDD = IDD_GOTO };

  LONGLONG m_nAddress = 0;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  void Refuse(UINT nIDText);

  CString m_strAddress;
  LONGLONG m_nFileLength;
  CEdit m_editAddress;
};
