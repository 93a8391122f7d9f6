#pragma once

#include "support/ScratchDir.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes bytes to path (replacing what is there) and returns the path.
std::string WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::string WriteFile(const std::string& path, const std::string& bytes);
// n bytes counting 0, 1, ... 255, 0, ... so that every byte tells its offset modulo 256.
[[nodiscard]] std::vector<std::uint8_t> CountingBytes(std::size_t n);
// The whole content of a file.
[[nodiscard]] std::vector<std::uint8_t> ReadFile(const std::string& path);
