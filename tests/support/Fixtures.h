#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }
  // The path of name inside the directory, as the program's 8-bit (UTF-8) text.
  [[nodiscard]] std::string operator/(const std::string& name) const;

private:
  std::filesystem::path m_path;
};

// Writes bytes to path (replacing what is there) and returns the path.
std::string WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::string WriteFile(const std::string& path, const std::string& bytes);
// n bytes counting 0, 1, ... 255, 0, ... so that every byte tells its offset modulo 256.
[[nodiscard]] std::vector<std::uint8_t> CountingBytes(std::size_t n);
// The whole content of a file.
[[nodiscard]] std::vector<std::uint8_t> ReadFile(const std::string& path);
