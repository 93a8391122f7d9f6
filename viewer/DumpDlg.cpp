#include "viewer/DumpDlg.h"

#include "app/AboutDlg.h"
#include "framework/FileDialog.h"
#include "framework/Menu.h"
#include "framework/PaintDC.h"
#include "framework/Runtime.h"
#include "framework/WinApp.h"

#include <string>
#include "viewer/FindDlg.h"
#include "viewer/GoToDlg.h"

namespace {

// Addresses past 4 GiB keep all their digits. The one negative address, -1 on the empty page at 0,
// reads as its 32-bit pattern "ffffffff".
CString AddressText(LONGLONG nAddress) {
  char szText[65];
  if (nAddress < 0) {
    _itoa(static_cast<int>(nAddress), szText, 16);
  } else {
    _i64toa(nAddress, szText, 16);
  }
  return szText;
}

CString DecimalText(LONGLONG nValue) {
  char szText[65];
  _i64toa(nValue, szText, 10);
  return szText;
}

}  // namespace

CDumpDlg::CDumpDlg(CWnd* pParent) : CDialog(CDumpDlg::IDD, pParent) {
  m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

void CDumpDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CHARS, m_editChars);
  DDX_Control(pDX, IDC_PROGRESS, m_progress);
  DDX_Control(pDX, IDC_DUMP, m_listDump);
  DDX_Control(pDX, IDC_ADDRESS, m_editAddress);
}

BEGIN_MESSAGE_MAP(CDumpDlg, CDialog)
  // clang-format off
  OnMessage<WM_SYSCOMMAND>(&CDumpDlg::OnSysCommand),
  OnMessage<WM_DESTROY>(&CDumpDlg::OnDestroy),
  OnMessage<WM_PAINT>(&CDumpDlg::OnPaint),
  OnMessage<WM_QUERYDRAGICON>(&CDumpDlg::OnQueryDragIcon),
  OnCommand(LBN_SELCHANGE, IDC_DUMP, &CDumpDlg::OnSelchangeDump),
  OnNotify(LBN_GETACCNAME, IDC_DUMP, &CDumpDlg::OnGetAccNameDump),
  OnMessage<WM_TIMER>(&CDumpDlg::OnTimer),
  OnMessage<WM_DROPFILES>(&CDumpDlg::OnDropFiles),
  OnCommand(BN_CLICKED, IDC_PREV, &CDumpDlg::OnPrevPage),
  OnCommand(BN_CLICKED, IDC_NEXT, &CDumpDlg::OnNextPage),
  OnCommand(BN_CLICKED, IDC_SELECT_FILE, &CDumpDlg::OnSelectFile),
  // clang-format on
END_MESSAGE_MAP()

BOOL CDumpDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  CMenu* pSysMenu = GetSystemMenu(FALSE);
  CString strAboutMenu;
  strAboutMenu.LoadString(IDS_ABOUTBOX);
  if (!strAboutMenu.IsEmpty()) {
    pSysMenu->AppendMenu(MF_SEPARATOR);
    pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
  }

  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  DragAcceptFiles(TRUE);

  m_bLoadDone = 1;
  m_bLoaded = 0;
  if (!m_strOpenPath.IsEmpty()) {
    ChooseFromOutside(m_strOpenPath);
  }
  SetTimer(DUMP_TIMER_ID, DUMP_TIMER_MS, nullptr);
  return TRUE;
}

// The window's keys beyond its controls' own. The page keys act in the list only, where Home, End
// and the arrows move within the page.
BOOL CDumpDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    const bool bCtrl = GetKeyState(VK_CONTROL) < 0;
    const bool bPlain = GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0;
    const bool bInList = pMsg->hwnd == m_listDump.GetSafeHwnd();
    if (bCtrl && bPlain && pMsg->wParam == 'G') {
      OnGoTo();
      return TRUE;
    }
    if (bCtrl && bPlain && pMsg->wParam == 'F') {
      OnFind(FALSE);
      return TRUE;
    }
    if (!bCtrl && bPlain && pMsg->wParam == VK_F3) {
      OnFind(TRUE);
      return TRUE;
    }
    if (bCtrl && GetKeyState(VK_MENU) >= 0 && bInList && pMsg->wParam == 'C') {
      if (GetKeyState(VK_SHIFT) < 0) {
        OnCopyPage();
      } else {
        OnCopyByte();
      }
      return TRUE;
    }
    if (bCtrl && bPlain && bInList) {
      switch (pMsg->wParam) {
        case VK_HOME:
          GoTo(0);
          return TRUE;
        case VK_END:
          GoTo(m_nFileLength - 1);
          return TRUE;
        case VK_NEXT:
          OnNextPage();
          return TRUE;
        case VK_PRIOR:
          OnPrevPage();
          return TRUE;
        default:
          break;
      }
    }
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CDumpDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
  } else {
    CDialog::OnSysCommand(nID, lParam);
  }
}

void CDumpDlg::OnDestroy() {
  WinHelp(0L, HELP_QUIT);
  CDialog::OnDestroy();
}

void CDumpDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    const int x = (rect.right - rect.left - cxIcon + 1) / 2;
    const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
  } else {
    CDialog::OnPaint();
  }
}

HCURSOR CDumpDlg::OnQueryDragIcon() {
  return m_hIcon;
}

void CDumpDlg::LoadPage() {
  m_listDump.ResetContent();

  const LONGLONG nRest = m_nFileLength - m_nPageStart;
  int count = nRest > DUMP_PAGE_SIZE ? DUMP_PAGE_SIZE : static_cast<int>(nRest);
  if (count < 0) {
    count = 0;
  }

  try {
    m_file.Seek(m_nPageStart, CFile::begin);
    // A file that shrank since it was opened gives fewer bytes; list only those, so nothing of an
    // earlier page is shown as this one's.
    count = static_cast<int>(m_file.Read(m_byPage, static_cast<UINT>(count)));
  } catch (const CFileException&) {
    // As after a failed open: the file is closed and nothing of it stays on the screen while the
    // framework reports the error.
    m_file.Close();
    ShowNoFile();
    throw;
  }

  for (int i = 0; i < count; i++) {
    m_szPageText[i] = static_cast<char>(m_byPage[i]);
  }
  for (int i = 0; i < count; i++) {
    if (m_szPageText[i] == 0) {
      m_szPageText[i] = ' ';
    }
  }
  m_szPageText[count] = 0;
  m_strPageText.Empty();
  m_strPageText = m_szPageText;

  m_progress.SetPos(0);
  for (int i = 0; i < count; i++) {
    char szHex[33];
    _itoa(m_byPage[i], szHex, 16);
    CString strItem = szHex;
    if (strItem.GetLength() < 2) {
      strItem = CString("0") + strItem;
    }
    m_listDump.AddString(strItem);
    m_progress.SetPos((i + 1) * 100 / count);
  }

  // Setting the selection from code sends no notification, so the readout is called here.
  m_listDump.SetCurSel(0);
  OnSelchangeDump();
  m_listDump.SetFocus();
}

void CDumpDlg::OnSelchangeDump() {
  const int sel = m_listDump.GetCurSel();
  const LONGLONG nAddress = sel + m_nPageStart;

  m_editAddress.SetSel(0, -1);
  m_editAddress.ReplaceSel(AddressText(nAddress));

  CString strChars = "  ";
  strChars += m_strPageText.Mid(static_cast<int>(nAddress - m_nPageStart), DUMP_EXCERPT_LEN);
  m_editChars.SetSel(0, -1);
  m_editChars.ReplaceSel(strChars);
}

// A screen reader follows the focus, which stays in the list, so an item reads as the window shows
// it while the item is selected: first its byte, its address and its character, so that the next
// move cuts the rest short; then, for the selected item, the rest of the readout: the two boxes and
// where the page lies in the file. The words are the window's own captions.
void CDumpDlg::OnGetAccNameDump(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* pInfo = static_cast<NMLBACCNAME*>(pNMHDR);
  const int nItem = pInfo->iItem;
  const LONGLONG nAddress = nItem + m_nPageStart;
  // The page's bytes are Shift-JIS text; the words around them are ASCII, which reads the same.
  pInfo->nCodePage = CP_SJIS;
  pInfo->strText = m_listDump.GetText(nItem) + ", address " + AddressText(nAddress);
  const int nCharLen = CharacterLength(nItem);
  if (nCharLen > 0) {
    pInfo->strText += ", character " + m_strPageText.Mid(nItem, nCharLen);
  }
  if (nItem == m_listDump.GetCurSel()) {
    CString strChars = m_strPageText.Mid(nItem, DUMP_EXCERPT_LEN);
    // The box draws control characters as spaces; a reader need not hear them.
    for (int i = 0; i < strChars.GetLength(); i++) {
      if (static_cast<unsigned char>(strChars[i]) < 0x20) {
        strChars.SetAt(i, ' ');
      }
    }
    strChars.TrimRight();
    pInfo->strDescription = CString("Address ") + AddressText(nAddress) + ", Character " + strChars +
                            ", page " + DecimalText(m_nPageStart / DUMP_PAGE_SIZE + 1) + " of " +
                            DecimalText(m_nFileLength / DUMP_PAGE_SIZE + 1) + ", last address " +
                            AddressText(m_nFileLength - 1);
  }
  *pResult = 0;
}

// How many bytes of the page, from nItem on, make the character that the excerpt starting there
// begins with, when that character is one to speak: a printable ASCII character, a katakana of one
// byte, or a lead byte with its trail byte in the page; 0 otherwise. The lead bytes f0 to f9 begin
// the user-defined characters, which have no standard reading.
int CDumpDlg::CharacterLength(int nItem) const {
  if (nItem < 0 || nItem >= m_strPageText.GetLength()) {
    return 0;
  }
  const auto by = static_cast<unsigned char>(m_strPageText[nItem]);
  if ((by > ' ' && by < 0x7F) || (by >= 0xA1 && by <= 0xDF)) {
    return 1;
  }
  const bool bLead = (by >= 0x81 && by <= 0x9F) || (by >= 0xE0 && by <= 0xEF) || (by >= 0xFA && by <= 0xFC);
  if (bLead && nItem + 1 < m_strPageText.GetLength()) {
    const auto byTrail = static_cast<unsigned char>(m_strPageText[nItem + 1]);
    if ((byTrail >= 0x40 && byTrail <= 0x7E) || (byTrail >= 0x80 && byTrail <= 0xFC)) {
      return 2;
    }
  }
  return 0;
}

void CDumpDlg::OnSelectFile() {
  CFileDialog dlg(TRUE, "", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "すべてのﾌｧｲﾙ (*.*)|*.*||");
  dlg.DoModal();

  const CString strPath = dlg.GetPathName();
  if (strPath.IsEmpty()) {
    return;
  }
  if (m_bLoaded == 1) {
    m_file.Close();
  }
  m_strPath.Empty();
  m_strPath = strPath;
  GetDlgItem(IDC_PATH)->SetWindowText(m_strPath);
  m_bLoadDone = 0;
  m_bMayCreate = 1;
}

// As a choice in the file dialog, for a path that no one typed there.
void CDumpDlg::ChooseFromOutside(const CString& strPath) {
  if (m_bLoaded == 1) {
    m_file.Close();
  }
  m_strPath = strPath;
  GetDlgItem(IDC_PATH)->SetWindowText(m_strPath);
  m_bLoadDone = 0;
  m_bMayCreate = 0;
}

void CDumpDlg::OnTimer(UINT nIDEvent) {
  if (m_bLoadDone != 0) {
    return;
  }
  m_bLoadDone = 1;
  m_bLoaded = 1;

  CFileException fileError;
  UINT nOpenFlags = CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary;
  if (m_bMayCreate != 0) {
    nOpenFlags |= CFile::modeCreate | CFile::modeNoTruncate;
  }
  if (!m_file.Open(m_strPath, nOpenFlags, &fileError)) {
    // Nothing is open any more: show the empty window of the start, not a page of the file that
    // was closed, and say why once. The open is not retried.
    ShowNoFile();
    fileError.ReportError();
    return;
  }
  try {
    m_nFileLength = static_cast<LONGLONG>(m_file.GetLength());
  } catch (const CFileException&) {
    // A length that cannot be taken leaves nothing to show, as a failed read does (LoadPage).
    m_file.Close();
    ShowNoFile();
    throw;
  }
  GetDlgItem(IDC_LAST_ADDRESS)->SetWindowText(CString("/ ") + AddressText(m_nFileLength - 1));
  m_listDump.SetColumnWidth(DUMP_COLUMN_WIDTH);
  m_nPageStart = 0;
  LoadPage();

  CDialog::OnTimer(nIDEvent);
}

void CDumpDlg::OnPrevPage() {
  // With no file open (a new choice waiting for its tick) there is nothing to page through.
  if (m_bLoaded == 0 || m_file.m_hFile == CFile::hFileNull) {
    return;
  }
  if (m_nPageStart == 0) {
    // Nothing happens; a screen reader says why.
    GetDlgItem(IDC_PREV)->RaiseAccNotification("first page");
    return;
  }
  m_nPageStart -= DUMP_PAGE_SIZE;
  LoadPage();
}

void CDumpDlg::OnNextPage() {
  if (m_bLoaded == 0 || m_file.m_hFile == CFile::hFileNull) {
    return;
  }
  if (m_nPageStart + DUMP_PAGE_SIZE <= m_nFileLength) {
    m_nPageStart += DUMP_PAGE_SIZE;
    LoadPage();
  } else {
    GetDlgItem(IDC_NEXT)->RaiseAccNotification("last page");
  }
}

void CDumpDlg::OnGoTo() {
  if (m_bLoaded == 0 || m_file.m_hFile == CFile::hFileNull) {
    return;
  }
  const int nSel = m_listDump.GetCurSel();
  CGoToDlg dlg(AddressText(m_nPageStart + (nSel < 0 ? -1 : nSel)), m_nFileLength, this);
  if (dlg.DoModal() == IDOK) {
    GoTo(dlg.m_nAddress);
  }
}

// The find box, from the byte after the selection (from the page's start when nothing is selected);
// bNext runs the last search again at once.
void CDumpDlg::OnFind(BOOL bNext) {
  if (m_bLoaded == 0 || m_file.m_hFile == CFile::hFileNull) {
    return;
  }
  const int nSel = m_listDump.GetCurSel();
  CFindDlg dlg(m_strPath, m_nPageStart + (nSel < 0 ? 0 : nSel + 1), m_nFileLength, m_progress, this);
  dlg.m_strWhat = m_strFindWhat;
  dlg.m_bAsText = m_bFindAsText;
  dlg.m_bSearchAtOnce = bNext && !m_strFindWhat.IsEmpty();
  const INT_PTR nResult = dlg.DoModal();
  m_strFindWhat = dlg.m_strWhat;
  m_bFindAsText = dlg.m_bAsText;
  if (nResult == IDOK) {
    GoTo(dlg.m_nFound);
  }
}

// Opens the page that holds the byte at nAddress, as paging does, and selects the byte. An address
// outside the file (the last byte of an empty one) changes nothing.
void CDumpDlg::GoTo(LONGLONG nAddress) {
  if (m_bLoaded == 0 || m_file.m_hFile == CFile::hFileNull || nAddress < 0 || nAddress >= m_nFileLength) {
    return;
  }
  m_nPageStart = nAddress - nAddress % DUMP_PAGE_SIZE;
  LoadPage();
  const int nItem = static_cast<int>(nAddress - m_nPageStart);
  if (nItem != m_listDump.GetCurSel() && nItem < m_listDump.GetCount()) {
    m_listDump.SetCurSel(nItem);
    OnSelchangeDump();
  }
}

void CDumpDlg::OnCopyByte() {
  const int nSel = m_listDump.GetCurSel();
  if (nSel >= 0) {
    AfxSetClipboardText(m_listDump.GetText(nSel));
  }
}

// The page as the list shows it, in the usual form of a hex dump: a line for every sixteen bytes
// from the page's start, with its address (eight digits at least), the bytes in pairs, and the
// bytes as ASCII text, '.' for any other.
void CDumpDlg::OnCopyPage() {
  const int nCount = m_listDump.GetCount();
  if (nCount <= 0) {
    return;
  }
  std::string text;
  for (int nLine = 0; nLine < nCount; nLine += 16) {
    char szAddress[65];
    _i64toa(m_nPageStart + nLine, szAddress, 16);
    const std::string address = szAddress;
    std::string hex;
    std::string chars;
    for (int i = nLine; i < nLine + 16 && i < nCount; i++) {
      const CString strItem = m_listDump.GetText(i);
      hex += strItem.GetString();
      if ((i - nLine) % 2 == 1 && i - nLine < 15) {
        hex += ' ';
      }
      const auto by = static_cast<unsigned char>(std::stoi(strItem.GetString(), nullptr, 16));
      chars += by >= 0x20 && by < 0x7F ? static_cast<char>(by) : '.';
    }
    hex.resize(39, ' ');
    text += std::string(address.size() < 8 ? 8 - address.size() : 0, '0') + address + ": " + hex + "  " +
            chars + "\n";
  }
  AfxSetClipboardText(text.c_str());
}

// A dropped file opens as one named on the command line; of several, the first. What is no file
// here (a folder, a link to another machine) gets the refusal that its open gives.
void CDumpDlg::OnDropFiles(HDROP hDropInfo) {
  if (DragQueryFile(hDropInfo, 0xFFFFFFFFU, nullptr, 0) == 0) {
    return;
  }
  std::string path(DragQueryFile(hDropInfo, 0, nullptr, 0), '\0');
  DragQueryFile(hDropInfo, 0, path.data(), static_cast<UINT>(path.size() + 1));
  ChooseFromOutside(CString(path));
}

void CDumpDlg::OnCancel() {
  if (m_bLoaded == 1) {
    m_file.Close();
  }
  CDialog::OnCancel();
}

void CDumpDlg::ShowNoFile() {
  m_bLoaded = 0;
  m_listDump.ResetContent();
  m_progress.SetPos(0);
  m_editAddress.SetSel(0, -1);
  m_editAddress.ReplaceSel("");
  m_editChars.SetSel(0, -1);
  m_editChars.ReplaceSel("");
  GetDlgItem(IDC_PATH)->SetWindowText("");
  GetDlgItem(IDC_LAST_ADDRESS)->SetWindowText("");
}
