#pragma once
// The inputs and reference outputs of the transform tests: the integer hash
// that makes every input (tools/gen/transform_fixtures.py makes the same
// values) and the reader of transform_reference.txt.
#include <complex>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fourier::transform::testing {

// Values in [-1, 1) with 24 significant bits, exact in single precision.
inline float Hashed(std::uint64_t j, std::uint64_t seed) {
  const std::uint64_t h = (j * 2654435761ULL + seed * 40503ULL + 12345ULL) % 4294967296ULL;
  return static_cast<float>(static_cast<double>(h >> 8) / 8388608.0 - 1.0);
}

inline std::vector<std::complex<float>> Complex_Input(std::size_t count, std::uint64_t seed) {
  std::vector<std::complex<float>> x(count);
  for (std::size_t j = 0; j < count; ++j) x[j] = {Hashed(j, 2 * seed), Hashed(j, 2 * seed + 1)};
  return x;
}

struct Sample {
  std::vector<long> index;  // 3 indices for a grid, 1 for a line
  std::complex<double> value;
};

// One block of the fixture: its head words and its sample or value lines.
struct Case {
  std::string kind;               // grid3, line or mixed
  std::vector<std::string> head;  // the words after the kind
  std::vector<Sample> samples;    // "s" lines
  std::vector<std::complex<double>> values;  // "v" lines
  double rms = 0.0;
};

inline std::vector<Case> Read_Reference(const std::string& path) {
  std::vector<Case> cases;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "s") {
      Sample smp;
      std::vector<double> numbers;
      double v;
      while (s >> v) numbers.push_back(v);
      for (std::size_t i = 0; i + 2 < numbers.size(); ++i) smp.index.push_back(static_cast<long>(numbers[i]));
      smp.value = {numbers[numbers.size() - 2], numbers.back()};
      cases.back().samples.push_back(smp);
    } else if (word == "v") {
      double re, im;
      s >> re >> im;
      cases.back().values.emplace_back(re, im);
    } else if (word == "rms") {
      s >> cases.back().rms;
    } else {
      Case c;
      c.kind = word;
      while (s >> word) c.head.push_back(word);
      cases.push_back(std::move(c));
    }
  }
  return cases;
}

}  // namespace fourier::transform::testing
