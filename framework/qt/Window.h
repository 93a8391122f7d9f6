#pragma once

// Private to the layer: how window objects meet their widgets. Included only by the layer's .cpp
// files and by tests.

#include "framework/AfxTypes.h"
#include "framework/Resources.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMenu;
class CWnd;
class QTimer;

namespace qtport {

// What kind of control a widget is, as its template item's class names it; a window of the layer's
// own is a dialog, any other a plain window.
enum class WindowKind { Window, Dialog, Button, Static, Edit, ListBox, Progress };

// What the layer knows of one widget: made when the layer makes the widget, or first meets one it
// did not make, and dropped with the widget. Record() and FindRecord() are the one way to it.
struct WindowRecord {
  CWnd* pWnd = nullptr;              // the window object bound to the widget, if any
  std::unique_ptr<CWnd> pTemporary;  // pWnd when it is a wrapper made by CWnd::FromHandle
  WindowKind kind = WindowKind::Window;
  int nID = 0;  // the control id
  DWORD dwStyle = 0;
  // The extended style, a field of its own: its bits mean other things than the style's.
  DWORD dwExStyle = 0;
  UINT nCodePage = CP_UTF8;  // how the widget's texts are decoded for display

  // What the window owns: its timers by id (children of the widget), its system menu, and the icons
  // it was given (ICON_SMALL, ICON_BIG), each kept so the previous one can be returned.
  std::map<UINT_PTR, QTimer*> timers;
  std::unique_ptr<CMenu> pSystemMenu;
  HICON hIcons[2] = {};
};

// The record of pWidget, made now if the layer has none.
[[nodiscard]] WindowRecord& Record(QWidget* pWidget);

// The records found last, in front of the map of all: a page load asks for the list's and the bar's
// in turns, five thousand times each. A record stays where it is until its widget goes, which
// clears its entry here.
struct RecentRecord {
  const QWidget* pWidget = nullptr;
  WindowRecord* pRecord = nullptr;
};
extern constinit RecentRecord g_recentRecords[2];
[[nodiscard]] WindowRecord* FindRecordInMap(const QWidget* pWidget);

// The record of pWidget, or nullptr for a widget the layer has not met (and for nullptr).
[[nodiscard]] inline WindowRecord* FindRecord(const QWidget* pWidget) {
  for (const RecentRecord& recent : g_recentRecords) {
    if (recent.pWidget == pWidget && pWidget != nullptr) {
      return recent.pRecord;
    }
  }
  return FindRecordInMap(pWidget);
}

// Makes the record of a widget made from a template item.
void RecordDlgItem(QWidget* pWidget, const AFX_DLGITEM& item);
// What the record says, or 0 (CP_UTF8 for the code page) where there is none.
[[nodiscard]] int ControlId(const QWidget* pWidget);
[[nodiscard]] DWORD WindowStyle(const QWidget* pWidget);
[[nodiscard]] DWORD WindowExStyle(const QWidget* pWidget);
[[nodiscard]] UINT CodePage(const QWidget* pWidget);

// Every entry from the toolkit into a window object runs through here: an exception that leaves the
// handler is reported in a message box (a CUserException, given up on purpose, is not) and the
// program goes on. Never lets an exception through.
// pWindow is the widget whose handler runs, or nullptr: while it runs, DestroyWindow leaves that
// widget, and any widget it lies in, to be deleted once control is back in the event loop.
LRESULT CallGuarded(QWidget* pWindow, const std::function<LRESULT()>& fn);
// Whether a handler of pWidget, or of a widget inside it, runs under CallGuarded now: deleting the
// widget would pull it out from under that handler.
[[nodiscard]] bool IsHandling(const QWidget* pWidget);
// The window whose handler runs innermost now, or nullptr outside every handler.
[[nodiscard]] QWidget* HandledWindow();
// Makes calls that may wait on the system (framework/Wait.h) wait on a thread of their own while the
// windows go on answering (qt/Wait.cpp).
void InstallWaiter();

// The kind of each of the layer's widgets.
class DialogWidget;
class EditWidget;
class ListBoxView;
class ProgressBar;
template <class TWidget>
inline constexpr WindowKind kKindOf = WindowKind::Window;
template <>
inline constexpr WindowKind kKindOf<DialogWidget> = WindowKind::Dialog;
template <>
inline constexpr WindowKind kKindOf<EditWidget> = WindowKind::Edit;
template <>
inline constexpr WindowKind kKindOf<ListBoxView> = WindowKind::ListBox;
template <>
inline constexpr WindowKind kKindOf<ProgressBar> = WindowKind::Progress;

// The layer's widget behind a control object, as its record says it is; a control bound to another
// kind of window is a programmer error.
// Always inline: a page load asks for the list and the bar ten thousand times.
template <class TWidget>
[[nodiscard, gnu::always_inline]] inline TWidget* ControlWidget(HWND hWnd) {
  const WindowRecord* pRecord = FindRecord(hWnd);
  ASSERT(pRecord != nullptr && pRecord->kind == kKindOf<TWidget>);
  return static_cast<TWidget*>(hWnd);
}

// What an HDROP points to while WM_DROPFILES is handled: each dropped item as DragQueryFile gives it.
struct DropData {
  std::vector<std::string> files;
};

// Sends WM_COMMAND with the control's id and nCode to the window object of its parent.
void NotifyParent(QWidget* pControl, UINT nCode);
// Sends WM_NOTIFY to the window object of its parent with the header filled in from the control;
// the parent's answer, 0 when nothing handles it.
LRESULT NotifyParent(QWidget* pControl, NMHDR& header);

}  // namespace qtport
