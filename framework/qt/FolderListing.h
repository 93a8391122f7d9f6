#pragma once

// Private to the layer: reading folders and looking up paths off the user-interface thread, for the
// file dialog. Nothing here waits for a file system on the caller's thread, and nothing that goes
// away waits for a file system either: work in flight is left to finish on its own, and its result,
// if it still has a taker, arrives as an event.

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qtport {

// What an entry is, as far as it is known.
enum class EntryKind : std::uint8_t {
  File,
  Folder,
  Other,    // a device, a FIFO, a socket
  Pending,  // a symbolic link, or a file system that does not say: being looked up
  Broken,   // a symbolic link to nothing
};

struct FolderEntry {
  std::uint32_t nNameAt;      // where the name begins in FolderListing::names
  std::uint16_t nNameLength;  // a name is at most 255 bytes
  EntryKind kind;
};

// Storage taken from the system and given back to it whole. A folder is read on a thread of its own,
// whose heap the C library hardly ever gives back: malloc_trim trims the main thread's alone, and a
// thread's shrinks only past a threshold raised as big blocks are freed. A big folder's listing would
// stay with the process.
template <typename T>
struct SystemPages {
  using value_type = T;
  SystemPages() = default;
  template <typename U>
  SystemPages(const SystemPages<U>& /*other*/) {}  // NOLINT: converts as allocators do
  [[nodiscard]] T* allocate(std::size_t n);
  void deallocate(T* p, std::size_t n);
  bool operator==(const SystemPages& /*other*/) const { return true; }
};

// One reading of a folder: its entries' names and kinds as the folder lists them, without hidden
// ones, folders first, then by name as people sort (case aside, numbers by value).
struct FolderListing {
  std::string folder;  // absolute, as the kernel resolves it
  std::basic_string<char, std::char_traits<char>, SystemPages<char>> names;  // one after another
  std::vector<FolderEntry, SystemPages<FolderEntry>> entries;
  int nError = 0;  // the system's reason when the folder could not be read

  [[nodiscard]] std::string_view Name(const FolderEntry& entry) const {
    return std::string_view(names).substr(entry.nNameAt, entry.nNameLength);
  }
};

// The way back from the background to an object on the user-interface thread, which may be gone by
// the time a result is ready: Post runs f on the receiver's thread while the receiver lives, and
// drops it once Close has been called (the receiver's destructor does so first).
class Mailbox {
public:
  // Call on the receiver's thread.
  explicit Mailbox(QObject* pReceiver);
  void Post(std::function<void()> f);
  void Close();

private:
  class Inbox final : public QObject {
  public:
    using QObject::QObject;
    bool event(QEvent* pEvent) override;
  };

  std::mutex m_mutex;
  Inbox* m_pInbox;  // a child of the receiver
};

// Runs f on a thread of its own that no one waits for.
void RunDetached(std::function<void()> f);

// Reads folder in the background and posts the listing to pMailbox. Entries whose kind the listing
// does not give (symbolic links, file systems that do not say) are looked up, each once, in a pool
// of threads, so that one that never answers holds up no other: those that answer within a short
// while are sorted by their kind, later ones are posted one by one to onLate (the entry's nNameAt and
// its kind), and those that never answer stay Pending.
// Returns a flag that stops whatever of the work has not started yet when set.
struct LateKind {
  std::uint32_t nNameAt;
  EntryKind kind;
};
std::shared_ptr<std::atomic<bool>> ReadFolderInBackground(
    const std::string& folder, const std::shared_ptr<Mailbox>& pMailbox,
    std::function<void(std::unique_ptr<FolderListing>)> onListing, std::function<void(LateKind)> onLate);

// How a typed path resolves, as the kernel takes it.
struct ResolvedPath {
  enum Kind { Folder, File, Invalid } kind = Invalid;
  std::string path;    // a folder: its real path; a file: its parent's real path and its own name
  std::string folder;  // a file's parent's real path, or empty where the parent cannot be walked
};
// strBase is the folder a relative path starts from; strTyped has "~" already expanded. A path with
// spaces before or after it that names nothing is taken without them where that names an entry; a
// name that is new keeps the spaces it was typed with.
[[nodiscard]] ResolvedPath ResolvePath(const std::string& strBase, const std::string& strTyped);

// Natural order of names: ASCII letters without case, digit runs by their value, then byte order.
[[nodiscard]] int CompareNames(std::string_view a, std::string_view b);

}  // namespace qtport
