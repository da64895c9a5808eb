// SPDX-License-Identifier: MIT
// Microbenchmarks of the inner loops: the reader's raster forms and the
// encoder's packing at each depth.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "byte_source.h"
#include "facesaver_encoder.h"
#include "pnm_reader.h"

namespace {

// Times the reader on images built in memory and the encoder on samples made beforehand, so input
// preparation stays outside the timed loops. The three read benchmarks share read() and differ
// only in the magic they pass. BM_Pack points stdout at a null sink, because the encoder's calls
// take no stream. Samples depend on their index alone, so each run works on the same data.
constexpr uint32_t kSide = 2048;  // 4 megapixels

// Pseudo-random samples (splitmix64 of the index): a regular pattern would let
// the branch predictor learn the plain scanner's digit counts.
uint32_t pattern(size_t i) {
  // The added constant keeps index 0 from starting at zero, which the shifts and multiplications
  // below would leave at zero.
  uint64_t z = i * 0x9E3779B97F4A7C15u + 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return static_cast<uint32_t>(z ^ (z >> 31));
}

std::string graymap(const char* magic) {
  const std::string form = magic;
  std::string text = form + "\n" + std::to_string(kSide) + " " + std::to_string(kSide) + "\n";
  if (form == "P4") {
    // Eight pixels a byte: 2048 * 2048 / 8 = 524288 bytes. The side is a multiple of 8, so no row
    // needs padding bits.
    for (size_t i = 0; i < size_t{kSide} * kSide / 8; ++i) text += static_cast<char>(pattern(i));
    return text;
  }
  text += "255\n";
  for (size_t i = 0; i < size_t{kSide} * kSide; ++i) {
    const uint8_t sample = static_cast<uint8_t>(pattern(i));
    if (form == "P5") {
      text += static_cast<char>(sample);
    } else {
      text += std::to_string(sample) + (i % kSide == kSide - 1 ? "\n" : " ");
    }
  }
  return text;
}

void read(benchmark::State& state, const char* magic) {
  const std::string input = graymap(magic);
  for (auto _ : state) {
    // Source and image are made anew each pass, so their setup and release count in the measured
    // time.
    lumaro::ByteSource in(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    lumaro::Graymap image;
    const lumaro::ReadStatus status = lumaro::read_graymap(in, image);
    if (!status.ok()) state.SkipWithError(status.error.c_str());
    benchmark::DoNotOptimize(image.samples.row(0));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}

void BM_ReadRawGraymap(benchmark::State& state) { read(state, "P5"); }
void BM_ReadPlainGraymap(benchmark::State& state) { read(state, "P2"); }
void BM_ReadRawBitmap(benchmark::State& state) { read(state, "P4"); }
BENCHMARK(BM_ReadRawGraymap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlainGraymap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRawBitmap)->Unit(benchmark::kMillisecond);

// Packs 4 megapixels at 1, 2, 4 or 8 bits; the text goes to /dev/null.
void BM_Pack(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  std::vector<uint32_t> samples(size_t{kSide} * kSide);
  // The mask keeps samples within the depth: 4 bits give 16 - 1 = 15.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = pattern(i) & ((1u << bits) - 1);
  FILE* sink = std::fopen("/dev/null", "wb");
  if (sink == nullptr) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  static char buffer[1 << 18];
  std::setvbuf(sink, buffer, _IOFBF, sizeof buffer);
  FILE* const real_stdout = stdout;
  stdout = sink;
  for (auto _ : state) {
    write_header(static_cast<int>(kSide), static_cast<int>(kSide), bits);
    for (uint32_t sample : samples) pack_sample(sample);
    flush_samples();
  }
  // Put back before the sink is closed, or stdout would be left pointing at a closed stream.
  stdout = real_stdout;
  std::fclose(sink);
  // Counts packed bytes, not characters of text. Multiplying first matters: bits / 8 alone would
  // be 0 below 8 bits.
  const auto output_bytes = samples.size() * static_cast<size_t>(bits) / 8;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(output_bytes));
}
BENCHMARK(BM_Pack)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
