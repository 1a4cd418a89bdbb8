// The free-format reader and the edit-descriptor reader on a control-file
// line, the work done for every line of a control file.
#include <benchmark/benchmark.h>

#include <string>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/parsers.h"

namespace {

using namespace orbelin::text;

void BM_FindFMT_And_Read(benchmark::State& state) {
  const std::string data = "Fe1    Fe  0.12500  0.25000  0.35500  0.50000  1.00000  0  0  0  0";
  for (auto _ : state) {
    std::string line = data, format;
    Init_Free_Format_Reader();
    FindFMT(nullptr, line, "42fffffiiii", format);
    std::string label, element;
    float x, y, z, b, occ;
    int c1, c2, c3, c4;
    bool ok = Read_Formatted(line, format,
                             {&label, &element, &x, &y, &z, &b, &occ, &c1, &c2, &c3, &c4});
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_FindFMT_And_Read);

void BM_Values_Sigma_From_Line(benchmark::State& state) {
  const std::string line = "5.4321(3) 5.4321(3) 13.7065(12) 90 90 120.000(5)";
  std::array<float, 8> v{}, s{};
  int n = 0;
  for (auto _ : state) {
    Values_Sigma_From_Line(line, v, s, n);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_Values_Sigma_From_Line);

}  // namespace
