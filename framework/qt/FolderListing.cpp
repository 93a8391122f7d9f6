#include "framework/qt/FolderListing.h"

#include <QCoreApplication>
#include <QEvent>

#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <new>
#include <thread>
#include <utility>

namespace qtport {

namespace {

// Lookups of entries' kinds. A lookup that never returns keeps its thread; the rest go on on the
// others. The pool lives as long as the process and is never waited for.
class LookupPool {
public:
  static LookupPool& Instance() {
    static auto* pPool = new LookupPool;  // never destroyed: its threads may still be in a lookup at exit
    return *pPool;
  }

  void Submit(std::function<void()> job) {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    if (m_nIdle == 0 && m_nThreads < kMaxThreads) {
      ++m_nThreads;
      std::thread([this] { Work(); }).detach();
    } else {
      m_ready.notify_one();
    }
  }

private:
  static constexpr int kMaxThreads = 8;

  void Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      ++m_nIdle;
      m_ready.wait(lock, [this] { return !m_jobs.empty(); });
      --m_nIdle;
      std::function<void()> job = std::move(m_jobs.front());
      m_jobs.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<std::function<void()>> m_jobs;
  int m_nThreads = 0;
  int m_nIdle = 0;
};

EntryKind KindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISREG(mode) || S_ISBLK(mode)) return EntryKind::File;
  return EntryKind::Other;
}

EntryKind KindOfType(unsigned char type) {
  switch (type) {
    case DT_DIR:
      return EntryKind::Folder;
    case DT_REG:
    case DT_BLK:
      return EntryKind::File;
    case DT_CHR:
    case DT_FIFO:
    case DT_SOCK:
      return EntryKind::Other;
    default:
      return EntryKind::Pending;
  }
}

EntryKind LookUpKind(const std::string& path) {
  struct stat st = {};
  if (::stat(path.c_str(), &st) == 0) return KindOfMode(st.st_mode);
  return errno == ENOENT || errno == ELOOP ? EntryKind::Broken : EntryKind::Other;
}

// How long a listing waits for the kinds of its links before it is shown without them.
constexpr auto kLookupGrace = std::chrono::milliseconds(100);

// What a listing's lookups share with it.
struct Lookups {
  std::mutex mutex;
  std::condition_variable done;
  int nOutstanding = 0;
  bool bListed = false;  // the listing is posted; later answers go one by one
  std::vector<LateKind> answers;
};

bool IsFolder(const FolderEntry& e) {
  return e.kind == EntryKind::Folder;
}

}  // namespace

template <typename T>
T* SystemPages<T>::allocate(std::size_t n) {
  void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    throw std::bad_alloc();
  }
  return static_cast<T*>(p);
}

template <typename T>
void SystemPages<T>::deallocate(T* p, std::size_t n) {
  ::munmap(p, n * sizeof(T));
}

template struct SystemPages<char>;
template struct SystemPages<FolderEntry>;

namespace {

// A result on its way to the user-interface thread.
class CallEvent final : public QEvent {
public:
  static QEvent::Type Kind() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  explicit CallEvent(std::function<void()> f) : QEvent(Kind()), m_f(std::move(f)) {}
  void Call() const { m_f(); }

private:
  std::function<void()> m_f;
};

}  // namespace

bool Mailbox::Inbox::event(QEvent* pEvent) {
  if (pEvent->type() == CallEvent::Kind()) {
    static_cast<CallEvent*>(pEvent)->Call();
    return true;
  }
  return QObject::event(pEvent);
}

Mailbox::Mailbox(QObject* pReceiver) : m_pInbox(new Inbox(pReceiver)) {}

void Mailbox::Post(std::function<void()> f) {
  // A plain posted event: the poster's thread stays unknown to the toolkit, which would otherwise
  // keep a record of each thread that ever posted.
  std::lock_guard lock(m_mutex);
  if (m_pInbox != nullptr) {
    QCoreApplication::postEvent(m_pInbox, new CallEvent(std::move(f)));
  }
}

void Mailbox::Close() {
  std::lock_guard lock(m_mutex);
  m_pInbox = nullptr;  // deleted with its receiver, and with it what was posted to it
}

void RunDetached(std::function<void()> f) {
  std::thread(std::move(f)).detach();
}

int CompareNames(std::string_view a, std::string_view b) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      std::size_t si = i;
      std::size_t sj = j;
      while (si < a.size() && a[si] == '0') ++si;
      while (sj < b.size() && b[sj] == '0') ++sj;
      std::size_t ei = si;
      std::size_t ej = sj;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      if (const int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj)); c != 0) return c;
      i = ei;
      j = ej;
      continue;
    }
    const auto ca = static_cast<unsigned char>(lower(a[i]));
    const auto cb = static_cast<unsigned char>(lower(b[j]));
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return a.compare(b);
}

std::shared_ptr<std::atomic<bool>> ReadFolderInBackground(
    const std::string& folder, const std::shared_ptr<Mailbox>& pMailbox,
    std::function<void(std::unique_ptr<FolderListing>)> onListing, std::function<void(LateKind)> onLate) {
  auto pStop = std::make_shared<std::atomic<bool>>(false);
  RunDetached([folder, pMailbox, onListing = std::move(onListing), onLate = std::move(onLate),
               pStop]() mutable {
    auto pListing = std::make_unique<FolderListing>();
    pListing->folder = folder;
    DIR* pDir = ::opendir(folder.c_str());
    if (pDir == nullptr) {
      pListing->nError = errno;
    } else {
      errno = 0;
      while (const dirent* pEntry = ::readdir(pDir)) {
        if (pStop->load()) break;
        const std::string_view name(pEntry->d_name);
        if (name.empty() || name.front() == '.' || name.size() > NAME_MAX) continue;  // hidden, "." and ".."
        pListing->entries.push_back({static_cast<std::uint32_t>(pListing->names.size()),
                                     static_cast<std::uint16_t>(name.size()), KindOfType(pEntry->d_type)});
        pListing->names.append(name);
      }
      ::closedir(pDir);
    }
    if (pStop->load()) return;

    // Kinds the listing did not give, each looked up once, in parallel.
    auto pLookups = std::make_shared<Lookups>();
    for (const FolderEntry& entry : pListing->entries) {
      if (entry.kind != EntryKind::Pending) continue;
      ++pLookups->nOutstanding;
      std::string path = folder + (folder == "/" ? "" : "/");
      path.append(pListing->Name(entry));
      LookupPool::Instance().Submit(
          [pLookups, pStop, pMailbox, onLate, path = std::move(path), at = entry.nNameAt] {
            const EntryKind kind = pStop->load() ? EntryKind::Pending : LookUpKind(path);
            std::lock_guard lock(pLookups->mutex);
            --pLookups->nOutstanding;
            if (!pLookups->bListed) {
              pLookups->answers.push_back({at, kind});
              pLookups->done.notify_one();
            } else if (!pStop->load()) {
              pMailbox->Post([onLate, at, kind] { onLate({at, kind}); });
            }
          });
    }
    {
      std::unique_lock lock(pLookups->mutex);
      pLookups->done.wait_for(lock, kLookupGrace, [&] { return pLookups->nOutstanding == 0; });
      pLookups->bListed = true;
      // Still in the order read, so by where their names begin.
      auto& entries = pListing->entries;
      for (const LateKind& answer : pLookups->answers) {
        const auto it =
            std::lower_bound(entries.begin(), entries.end(), answer.nNameAt,
                             [](const FolderEntry& e, std::uint32_t at) { return e.nNameAt < at; });
        if (it != entries.end() && it->nNameAt == answer.nNameAt) it->kind = answer.kind;
      }
    }
    const FolderListing& listing = *pListing;
    std::sort(pListing->entries.begin(), pListing->entries.end(),
              [&](const FolderEntry& a, const FolderEntry& b) {
                if (IsFolder(a) != IsFolder(b)) return IsFolder(a);
                return CompareNames(listing.Name(a), listing.Name(b)) < 0;
              });
    if (pStop->load()) return;
    auto pShared = std::make_shared<std::unique_ptr<FolderListing>>(std::move(pListing));
    pMailbox->Post([onListing, pShared] { onListing(std::move(*pShared)); });
  });
  return pStop;
}

namespace {

ResolvedPath ResolveAsTyped(const std::string& strBase, const std::string& strTyped) {
  ResolvedPath result;
  if (strTyped.empty()) return result;
  std::string path = strTyped.front() == '/' ? strTyped : strBase + (strBase == "/" ? "" : "/") + strTyped;
  const auto real = [](const std::string& p) -> std::string {
    char* pszReal = ::realpath(p.c_str(), nullptr);
    if (pszReal == nullptr) return {};
    std::string s(pszReal);
    std::free(pszReal);
    return s;
  };
  struct stat st = {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    result.path = real(path);
    result.kind = result.path.empty() ? ResolvedPath::Invalid : ResolvedPath::Folder;
    return result;
  }
  const std::size_t slash = path.rfind('/');
  const std::string name = path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return result;  // a folder that is not there
  // The parent as the kernel walks to it, ".." after a link included; the name stays as typed, so
  // that a link is shown by its own name.
  const std::string parent = real(slash == 0 ? "/" : path.substr(0, slash));
  result.kind = ResolvedPath::File;
  result.folder = parent;
  // A parent that cannot be walked leaves the path for the open to report why.
  result.path = parent.empty() ? path : parent + (parent == "/" ? "" : "/") + name;
  return result;
}

bool Names(const ResolvedPath& resolved) {
  struct stat st = {};
  return resolved.kind == ResolvedPath::Folder ||
         (resolved.kind == ResolvedPath::File && ::lstat(resolved.path.c_str(), &st) == 0);
}

}  // namespace

ResolvedPath ResolvePath(const std::string& strBase, const std::string& strTyped) {
  ResolvedPath resolved = ResolveAsTyped(strBase, strTyped);
  const std::size_t first = strTyped.find_first_not_of(' ');
  const std::size_t last = strTyped.find_last_not_of(' ');
  if (first == std::string::npos || (first == 0 && last + 1 == strTyped.size()) || Names(resolved)) {
    return resolved;
  }
  // Spaces around a name that exists only without them came with it when it was copied.
  ResolvedPath trimmed = ResolveAsTyped(strBase, strTyped.substr(first, last + 1 - first));
  return Names(trimmed) ? trimmed : resolved;
}

}  // namespace qtport
