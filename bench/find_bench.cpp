// The find box's search against its floors, over one 1 GiB file in the page cache: bytes searched
// a second by the search itself (its own file, 4 MiB reads, the overlap kept between them), by
// memmem over the same bytes already in one buffer (the floor: no reads at all), and by
// "grep -c -F" of the same bytes. The needle is not in the file, so every search reads to the end.

#include "support/ScratchDir.h"
#include "viewer/FindDlg.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stop_token>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLength = 1U << 30;
// "テスト" in Shift-JIS; the file's bytes count 0 to 255 over and over, so 83 is always followed by
// 84 and the needle never matches past its first byte.
const std::string kNeedle = "\x83\x65\x83\x58\x83\x67";

struct Sample {
  ScratchDir dir;
  std::string path = dir / "1GiB";
  std::vector<char> bytes;
  Sample() : bytes(kLength) {
    for (std::size_t i = 0; i < kLength; ++i) bytes[i] = static_cast<char>(i & 0xFF);
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    for (std::size_t n = 0; n < kLength;) {
      const ssize_t w = ::write(fd, bytes.data() + n, kLength - n);
      if (w <= 0) std::abort();
      n += static_cast<std::size_t>(w);
    }
    ::fsync(fd);
    ::close(fd);
  }
};

Sample& TheSample() {
  static Sample sample;
  return sample;
}

void BM_FindInFile(benchmark::State& state) {
  Sample& sample = TheSample();
  const std::stop_source stop;
  for (auto _ : state) {
    const LONGLONG nFound = FindInFile(sample.path.c_str(), 0, static_cast<LONGLONG>(kLength), kNeedle,
                                       stop.get_token(), nullptr, 0);
    if (nFound != -1) state.SkipWithError("found what is not there");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLength));
}

void BM_MemmemFloor(benchmark::State& state) {
  Sample& sample = TheSample();
  for (auto _ : state) {
    const void* pHit = ::memmem(sample.bytes.data(), kLength, kNeedle.data(), kNeedle.size());
    benchmark::DoNotOptimize(pHit);
    if (pHit != nullptr) state.SkipWithError("found what is not there");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLength));
}

void BM_GrepCountFixed(benchmark::State& state) {
  Sample& sample = TheSample();
  const std::string command = "LC_ALL=C grep -c -F -e '" + kNeedle + "' '" + sample.path + "' >/dev/null";
  for (auto _ : state) {
    // grep answers 1 when nothing matched.
    if (std::system(command.c_str()) != 256) state.SkipWithError("grep found what is not there");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLength));
}

}  // namespace

BENCHMARK(BM_FindInFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemmemFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepCountFixed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
