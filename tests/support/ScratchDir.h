#pragma once

// The scratch folder of a test or a benchmark: its fixture files live there and go with it.

#include <filesystem>
#include <string>

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDir {
public:
  ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();

  // False when no directory could be made; the paths then name nothing.
  [[nodiscard]] bool IsValid() const { return !m_path.empty(); }
  [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }
  // The path of name inside the directory, as the program's 8-bit (UTF-8) text.
  [[nodiscard]] std::string operator/(const std::string& name) const;

private:
  std::filesystem::path m_path;
};
