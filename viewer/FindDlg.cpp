/*
 * Turns typed hexadecimal or text into a byte sequence and looks for it in a file on a worker
 * thread, so the dialog keeps answering. Start checks the input and launches the thread;
 * FindInFile posts percentages and the thread posts the result, both tagged with the search's
 * number. The handlers run on the dialog's thread and drop messages whose number is not current.
 * Apart from m_error the thread works on copies, and m_error is read only after Stop has joined
 * it.
 */
#include "viewer/FindDlg.h"

#include "framework/File.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// What one read brings in; a search keeps the needle's length less one of the bytes before, so a
// hit across two reads is found.
constexpr std::size_t kChunk = 4U << 20;

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

// nHigh holds a first digit waiting for its partner, or -1 between bytes: "82" gives 8 * 16 + 2 =
// 130. Blank input yields an empty string rather than nullopt, which lets Start tell "nothing
// typed" from "not hexadecimal".
std::optional<std::string> ParseHexBytes(std::string_view text) {
  std::string bytes;
  int nHigh = -1;
  for (const char ch : text) {
    if (ch == ' ' || ch == '\t') {
      if (nHigh >= 0) return std::nullopt;  // a byte is two digits together
      continue;
    }
    const int nDigit = HexDigit(ch);
    if (nDigit < 0) return std::nullopt;
    if (nHigh < 0) {
      nHigh = nDigit;
    } else {
      bytes += static_cast<char>(nHigh * 16 + nDigit);
      nHigh = -1;
    }
  }
  if (nHigh >= 0) return std::nullopt;
  return bytes;
}

LONGLONG FindInFile(const CString& strPath, LONGLONG nStart, LONGLONG nEnd, const std::string& needle,
                    const std::stop_token& stop, HWND hWndNotify, WPARAM nSearch) {
  // Also guarantees that nEnd - nStart is above zero, as the percentage below divides by it.
  if (needle.empty() || nStart < 0 || nEnd - nStart < static_cast<LONGLONG>(needle.size())) {
    return -1;
  }
  CFile file;
  CFileException error;
  if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary, &error)) {
    throw error;
  }
  // With a 3-byte needle 2 bytes are carried over: after a full first read from 0, buffer[0]
  // stands for offset 4194302. The carried bytes are too few to hold a whole needle, so no hit is
  // examined twice.
  const std::size_t nKeep = needle.size() - 1;
  std::vector<char> buffer(kChunk + nKeep);
  std::size_t nHeld = 0;      // bytes of the last read kept at the buffer's start
  LONGLONG nHeldAt = nStart;  // the file offset of buffer[0]
  LONGLONG nNext = nStart;    // the next byte to read
  int nPercent = 0;
  file.Seek(nStart, CFile::begin);
  while (nNext < nEnd && !stop.stop_requested()) {
    // Capped at nEnd, so a hit must lie wholly before it.
    const auto nWant = static_cast<UINT>(std::min<LONGLONG>(static_cast<LONGLONG>(kChunk), nEnd - nNext));
    const UINT nRead = file.Read(buffer.data() + nHeld, nWant);
    if (nRead == 0) break;  // the file shrank
    nNext += nRead;
    const std::size_t nHave = nHeld + nRead;
    if (const void* pHit = ::memmem(buffer.data(), nHave, needle.data(), needle.size())) {
      return nHeldAt + (static_cast<const char*>(pHit) - buffer.data());
    }
    // A short read may leave fewer than nKeep bytes in hand; then all of them stay and nHeldAt
    // does not move.
    const std::size_t nNewHeld = std::min(nKeep, nHave);
    std::memmove(buffer.data(), buffer.data() + nHave - nNewHeld, nNewHeld);
    nHeldAt += static_cast<LONGLONG>(nHave - nNewHeld);
    nHeld = nNewHeld;
    const int nNow = static_cast<int>((nNext - nStart) * 100 / (nEnd - nStart));
    // Posting on a change alone keeps the queue to at most 100 progress messages a search.
    if (nNow != nPercent) {
      nPercent = nNow;
      PostMessage(hWndNotify, WM_FIND_PROGRESS, nSearch, nPercent);
    }
  }
  return -1;
}

CFindDlg::CFindDlg(const CString& strPath, LONGLONG nStart, LONGLONG nFileLength, CProgressCtrl& progress,
                   CWnd* pParent)
    : CDialog(CFindDlg::IDD, pParent),
      m_strPath(strPath),
      m_nStart(nStart),
      m_nFileLength(nFileLength),
      m_progress(progress) {}

// The join must come before the members go: m_error is declared after m_worker, so it is destroyed
// first, while a running thread could still write to it.
CFindDlg::~CFindDlg() {
  Stop();
}

BEGIN_MESSAGE_MAP(CFindDlg, CDialog)
  // clang-format off
  OnCommand(BN_CLICKED, IDC_FIND_AS_TEXT, &CFindDlg::OnFindAsText),
  OnAppMessage(WM_FIND_PROGRESS, &CFindDlg::OnFindProgress),
  OnAppMessage(WM_FIND_DONE, &CFindDlg::OnFindDone),
  // clang-format on
END_MESSAGE_MAP()

void CFindDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FIND_WHAT, m_editWhat);
}

BOOL CFindDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_editWhat.SetWindowText(m_strWhat);
  m_editWhat.SetSel(0, -1);
  // Start reads the edit control, not m_strWhat, so the text has to be set by now.
  if (m_bSearchAtOnce) {
    Start(m_bAsText);
  }
  return TRUE;
}

// The base OnOK is not called, so the box stays open while the search runs; OnFindDone closes it
// on a hit.
void CFindDlg::OnOK() {
  Start(FALSE);
}

void CFindDlg::OnFindAsText() {
  Start(TRUE);
}

// The box's one way out while a search runs: the search stops first, and the bar is emptied.
void CFindDlg::OnCancel() {
  Stop();
  m_progress.SetPos(0);
  CDialog::OnCancel();
}

void CFindDlg::Start(BOOL bAsText) {
  if (m_bSearching) {
    return;
  }
  const CString strWhat = m_editWhat.GetWindowText();
  std::string needle;
  if (bAsText) {
    CString strBytes;
    if (!AfxTextToCodePage(strWhat, CP_SJIS, strBytes)) {
      Say(IDS_FIND_NOT_SJIS);
      return;
    }
    needle = strBytes.GetString();
  } else {
    const std::optional<std::string> bytes = ParseHexBytes(strWhat.GetString());
    if (!bytes) {
      Say(IDS_FIND_NOT_HEX);
      return;
    }
    needle = *bytes;
  }
  if (needle.empty()) {
    Say(IDS_FIND_EMPTY);
    return;
  }
  // Stored only once the input has proved usable, so a refused entry leaves the last search as it
  // was.
  m_strWhat = strWhat;
  m_bAsText = bAsText;
  Say(IDS_FIND_SEARCHING);
  m_progress.SetPos(0);
  m_bSearching = true;
  m_error = nullptr;
  const WPARAM nSearch = ++m_nSearch;
  HWND hWnd = GetSafeHwnd();
  m_worker = std::jthread([this, hWnd, nSearch, needle, strPath = m_strPath, nStart = m_nStart,
                           nEnd = m_nFileLength](const std::stop_token& stop) {
    LONGLONG nFound = -1;
    try {
      nFound = FindInFile(strPath, nStart, nEnd, needle, stop, hWnd, nSearch);
    } catch (...) {
      m_error = std::current_exception();
    }
    if (!stop.stop_requested()) {
      // Posted, not sent: Stop blocks the dialog's thread in join, and a sent message would wait
      // for that same thread forever.
      PostMessage(hWnd, WM_FIND_DONE, nSearch, static_cast<LPARAM>(nFound));
    }
  });
}

void CFindDlg::Stop() {
  if (m_worker.joinable()) {
    m_worker.request_stop();
    m_worker.join();
  }
  m_bSearching = false;
}

LRESULT CFindDlg::OnFindProgress(WPARAM wParam, LPARAM lParam) {
  // A percentage still queued when the search ends would otherwise refill the emptied bar.
  if (wParam == m_nSearch && m_bSearching) {
    m_progress.SetPos(static_cast<int>(lParam));
  }
  return 0;
}

LRESULT CFindDlg::OnFindDone(WPARAM wParam, LPARAM lParam) {
  if (wParam != m_nSearch || !m_bSearching) {
    return 0;
  }
  // Joins the thread before m_error is read, and clears m_bSearching so that Start accepts another
  // try.
  Stop();
  if (m_error) {
    // Reported as every file error is, once the box is gone.
    m_progress.SetPos(0);
    EndDialog(IDCANCEL);
    std::rethrow_exception(std::exchange(m_error, nullptr));
  }
  // Offset 0 is a valid hit; only -1 means none.
  if (lParam >= 0) {
    m_nFound = lParam;
    EndDialog(IDOK);
    return 0;
  }
  m_progress.SetPos(0);
  Say(IDS_FIND_NOT_FOUND);
  return 0;
}

// The line under what to find, shown and spoken; what to find stays selected for another try.
void CFindDlg::Say(UINT nIDText) {
  CString strText;
  strText.LoadString(nIDText);
  CWnd* pMessage = GetDlgItem(IDC_FIND_MESSAGE);
  pMessage->SetWindowText(strText);
  pMessage->RaiseAccNotification(strText);
  m_editWhat.SetFocus();
  m_editWhat.SetSel(0, -1);
}
