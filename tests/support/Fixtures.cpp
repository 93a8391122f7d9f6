/*
 * Moves bytes between tests and files unchanged, in binary mode so that no line ending is
 * translated, and makes a predictable byte pattern.
 */
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

std::string WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failure is recorded but does not stop the test, and the path is returned regardless.
  EXPECT_TRUE(out.good()) << "cannot write " << path;
  return path;
}

std::string WriteFile(const std::string& path, const std::string& bytes) {
  return WriteFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<std::uint8_t> CountingBytes(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) {
    bytes[i] = static_cast<std::uint8_t>(i & 0xFF);
  }
  return bytes;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  // A file that cannot be opened yields an empty vector and records no failure.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
