/*
 * Makes a uniquely named directory on construction and deletes its tree on destruction, with an
 * empty m_path standing for failure.
 */
#include "support/ScratchDir.h"

#include <stdlib.h>

#include <system_error>

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vemo-scratch-XXXXXX").string();
  // mkdtemp writes the final name over the X's in pattern, so it is copied only after success.
  if (mkdtemp(pattern.data()) != nullptr) {
    m_path = pattern;
  }
}

ScratchDir::~ScratchDir() {
  if (m_path.empty()) {
    return;
  }
  // Error codes replace exceptions, which must not leave a destructor.
  std::error_code ec;
  // A test may leave read-only entries behind; make them removable first.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, ec)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(m_path, ec);
}

std::string ScratchDir::operator/(const std::string& name) const {
  return (m_path / name).string();
}
