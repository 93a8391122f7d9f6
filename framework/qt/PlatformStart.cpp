/*
 * Turns a toolkit start that fails or hangs into one line on stderr and exit status 1. The guard's
 * constructor installs a message handler and starts a watching thread; the handler queues
 * non-fatal messages, and a fatal one ends the process with a reason built from the environment
 * and the queued texts. The thread ends it likewise when the destructor has not signalled in time.
 * The destructor stops the thread, puts the former handler back and replays the queue. Handler,
 * thread and guard share file-wide globals, so only one guard may live at a time.
 */
#include "framework/qt/PlatformStart.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace {

// The message's context is not kept, so a replayed message carries no source file, line or
// category.
struct HeldMessage {
  QtMsgType type;
  QString text;
};

QtMessageHandler g_previous = nullptr;
std::string g_program;
// Set only while a guard lives. The handler appends to it without a null check, so it must exist
// before the handler is installed and go only after the handler is removed.
QList<HeldMessage>* g_pHeld = nullptr;

// An unset variable and an empty one both come back as "", so callers need only test for empty.
std::string Env(const char* pszName) {
  const char* pszValue = std::getenv(pszName);
  return pszValue != nullptr ? pszValue : "";
}

// As the C library picks the language of messages: LC_ALL, LC_MESSAGES, LANG, and LANGUAGE before
// them unless the locale is the plain C one.
bool UserReadsJapanese() {
  std::string locale;
  for (const char* pszName : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = Env(pszName);
    // The first variable with a value decides, even against a later one: LC_ALL=C with
    // LANG=ja_JP.UTF-8 gives English.
    if (!locale.empty()) {
      break;
    }
  }
  // rfind from position 0 can match only at the start, so this is a prefix test: "C.UTF-8" counts
  // as the plain C locale too.
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) {
    return false;
  }
  const std::string language = Env("LANGUAGE");
  const std::string& first = language.empty() ? locale : language;
  // LANGUAGE may be a colon-separated list, and only its start counts: "ja:en" gives Japanese,
  // "en:ja" English even under LANG=ja_JP.UTF-8.
  return first.rfind("ja", 0) == 0;
}

// Matches the toolkit's own wording, so the strings passed here must stay as the toolkit writes
// them. The fatal message itself is never in the queue, only what came before it.
bool HeldSays(const char* pszText) {
  for (const HeldMessage& message : *g_pHeld) {
    if (message.text.contains(QLatin1String(pszText))) {
      return true;
    }
  }
  return false;
}

// Why no window can be shown, and what to do, as one line.
std::string Explanation() {
  const bool bJapanese = UserReadsJapanese();
  const std::string& prog = g_program;
  const std::string platform = Env("QT_QPA_PLATFORM");
  const std::string display = Env("DISPLAY");
  const std::string wayland = Env("WAYLAND_DISPLAY");
  const std::string virtualDisplay = "xvfb-run -a " + prog;
  // The variable is blamed only when it names something other than X11 or Wayland. These are
  // prefix tests, so "wayland-egl" goes on to the display checks below.
  if (!platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0) {
    return bJapanese ? "Qt のプラットフォーム「" + platform +
                           "」(QT_QPA_PLATFORM で指定) を開始できません。QT_QPA_PLATFORM を外して、DISPLAY "
                           "の示すディスプレイで起動してください"
                     : "cannot start Qt's platform \"" + platform +
                           "\" named by QT_QPA_PLATFORM; unset QT_QPA_PLATFORM to show the window on the "
                           "display that DISPLAY names";
  }
  if (display.empty() && wayland.empty()) {
    return bJapanese
               ? "ウィンドウを表示するディスプレイがありません (DISPLAY が設定されていません)。デスクトップの"
                 "セッションで起動するか、ssh なら X の転送 (ssh -X) を使うか、仮想ディスプレイ上で起動して"
                 "ください: " +
                     virtualDisplay
               : "no display to show the window on: DISPLAY is not set; start it in a desktop session, "
                 "over ssh with X forwarding (ssh -X), or on a virtual display: " +
                     virtualDisplay;
  }
  // At least one display variable is set from here on, so an empty DISPLAY means that
  // WAYLAND_DISPLAY has a value to quote.
  if (display.empty()) {
    // The plugin is there when the toolkit found it and only the connection failed.
    if (HeldSays("Could not find the Qt platform plugin \"wayland\"")) {
      return bJapanese
                 ? "Wayland のディスプレイ「" + wayland +
                       "」(WAYLAND_DISPLAY) にウィンドウを表示できず、DISPLAY も設定されていません。Qt の "
                       "Wayland プラットフォーム (qt6-wayland) をインストールするか、DISPLAY "
                       "にデスクトップの "
                       "X サーバー (Xwayland) を設定してください"
                 : "cannot show the window on the Wayland display \"" + wayland +
                       "\" (WAYLAND_DISPLAY), and DISPLAY is not set; install Qt's Wayland platform "
                       "(qt6-wayland), or set DISPLAY to the desktop's X server (Xwayland)";
    }
    return bJapanese ? "Wayland のディスプレイ「" + wayland +
                           "」(WAYLAND_DISPLAY) で応答するコンポジターがなく、DISPLAY も設定されていません。"
                           "デスクトップのセッションで起動するか、WAYLAND_DISPLAY (と XDG_RUNTIME_DIR) "
                           "をコンポジターのソケットに合わせるか、DISPLAY にデスクトップの X サーバー "
                           "(Xwayland) を設定してください"
                     : "no Wayland compositor answers on \"" + wayland +
                           "\" (WAYLAND_DISPLAY), and DISPLAY is not set; start it in the desktop session, "
                           "set WAYLAND_DISPLAY (and XDG_RUNTIME_DIR) to the compositor's socket, or set "
                           "DISPLAY to the desktop's X server (Xwayland)";
  }
  // The toolkit also says that it could not load the plugin when the plugin was found but its
  // connection failed. The plugin is therefore blamed only when no failed connection was held.
  if (!HeldSays("could not connect to display") && HeldSays("Could not load the Qt platform plugin")) {
    return bJapanese ? "Qt の X11 プラットフォーム (xcb) を読み込めません (DISPLAY=" + display +
                           ")。qt6-qpa-plugins とその依存ライブラリを入れ直してください"
                     : "cannot load Qt's X11 platform plugin (xcb) for DISPLAY=" + display +
                           "; reinstall qt6-qpa-plugins and the libraries it needs";
  }
  return bJapanese
             ? "ディスプレイ「" + display +
                   "」(DISPLAY) に接続できません。X サーバーが動いていないか、このユーザーを受け付けません。"
                   "DISPLAY (と XAUTHORITY) を確かめるか、仮想ディスプレイ上で起動してください: " +
                   virtualDisplay
             : "cannot connect to the display \"" + display +
                   "\" (DISPLAY): no X server answers there, or it refuses this user; check DISPLAY "
                   "(and XAUTHORITY), or start it on a virtual display: " +
                   virtualDisplay;
}

// The display took the connection and has not answered: which one, and what to do.
std::string Unanswered() {
  // Runs on the watching thread, so it uses the environment and the program name but not the
  // queue, which the starting thread may still be filling.
  const bool bJapanese = UserReadsJapanese();
  const std::string platform = Env("QT_QPA_PLATFORM");
  const std::string display = Env("DISPLAY");
  // Picks the variable to name: QT_QPA_PLATFORM=wayland gives WAYLAND_DISPLAY even with
  // DISPLAY=:0, while with no platform named a set DISPLAY is the one reported.
  const bool bWayland = platform.rfind("wayland", 0) == 0 || display.empty();
  const std::string variable = bWayland ? "WAYLAND_DISPLAY" : "DISPLAY";
  const std::string name = Env(variable.c_str());
  const std::string seconds = std::to_string(qtport::PlatformStartGuard::kAnswerSeconds);
  return bJapanese
             ? "ディスプレイ「" + name + "」(" + variable + ") は接続を受け付けましたが、" + seconds +
                   " 秒待っても応答しません。サーバーが止まっているか、ssh の X の転送が切れています。" +
                   variable + " を確かめるか、仮想ディスプレイ上で起動してください: xvfb-run -a " + g_program
             : "the display \"" + name + "\" (" + variable +
                   ") took the connection but has not answered in " + seconds +
                   " seconds: its server is stopped, or an ssh X forwarding is dead; check " + variable +
                   ", or start it on a virtual display: xvfb-run -a " + g_program;
}

// Does not return. It may run inside the toolkit's handler or while another thread is stuck in the
// toolkit, so _exit skips exit handlers and static destructors, which could wait on that state.
void WriteLineAndEnd(const std::string& strWhy) {
  const std::string line = g_program + ": " + strWhy + "\n";
  (void)!::write(STDERR_FILENO, line.data(), line.size());
  ::_exit(1);
}

void HoldOrExplain(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  (void)context;
  if (type != QtFatalMsg) {
    // Queued rather than dropped because HeldSays searches these texts if a fatal message follows.
    g_pHeld->append({type, text});
    return;
  }
  // The toolkit would abort next, with a report that reads like a crash.
  WriteLineAndEnd(Explanation());
}

}  // namespace

namespace qtport {

// Ends the program when the toolkit's start has not come back in time: the toolkit waits for a
// display's answer without a bound.
struct PlatformStartGuard::Watch {
  std::mutex mutex;
  std::condition_variable started;
  // Guarded by the mutex. As the wait's condition it keeps a spurious wake from counting as a
  // start, and lets a start that finished before the thread began to wait still be seen.
  bool bStarted = false;
  std::thread thread;
};

PlatformStartGuard::PlatformStartGuard(const char* pszProgram) : m_pWatch(new Watch) {
  const char* pszSlash = pszProgram != nullptr ? std::strrchr(pszProgram, '/') : nullptr;
  // "/usr/bin/prog" gives "prog", a name without a slash is used whole, and null gives the
  // fallback. This and the queue come before the handler and the thread, which use them.
  g_program = pszSlash != nullptr ? pszSlash + 1 : (pszProgram != nullptr ? pszProgram : "vemo");
  g_pHeld = new QList<HeldMessage>;
  g_previous = qInstallMessageHandler(HoldOrExplain);
  // The thread gets the Watch pointer by value and never touches the guard itself.
  m_pWatch->thread = std::thread([pWatch = m_pWatch] {
    std::unique_lock lock(pWatch->mutex);
    // Gives false only when the time is up and bStarted is still unset. The mutex is held again by
    // then, so a destructor arriving late blocks on it until the process ends.
    if (!pWatch->started.wait_for(lock, std::chrono::seconds(kAnswerSeconds),
                                  [pWatch] { return pWatch->bStarted; }))
      WriteLineAndEnd(Unanswered());
  });
}

PlatformStartGuard::~PlatformStartGuard() {
  {
    // The lock ends with this block: joining while holding it would deadlock, since the thread
    // needs the mutex to return from its wait.
    const std::lock_guard lock(m_pWatch->mutex);
    m_pWatch->bStarted = true;
  }
  m_pWatch->started.notify_all();
  // The thread uses the Watch until it ends, so the join must come before the delete.
  m_pWatch->thread.join();
  delete m_pWatch;
  // Comes before the replay, which goes through the installed handler: with HoldOrExplain still in
  // place, each message would be appended to the list being walked.
  qInstallMessageHandler(g_previous);
  QList<HeldMessage>* pHeld = std::exchange(g_pHeld, nullptr);
  for (const HeldMessage& message : *pHeld) {
    qt_message_output(message.type, QMessageLogContext(), message.text);
  }
  delete pHeld;
}

}  // namespace qtport
