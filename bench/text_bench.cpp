// The free-format reader and the edit-descriptor reader on a control-file
// line, the work done for every line of a control file; and the test of a
// file an earlier run wrote under an output's name, done for every output
// of a run in a folder of earlier outputs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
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

// An earlier run's listing of 4 MB under the listing's name: told by its
// banner lines, which are all that is read of it.
void BM_Keep_User_File_Earlier_Listing(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("quorvane_bench_listing_" + std::to_string(::getpid()) + ".out");
  const std::string stars = "        " + std::string(58, '*');
  {
    std::ofstream out(file, std::ios::binary);
    out << stars << "\n        ** PROGRAM Quorvane **\n" << stars << '\n';
    const std::string row = "    1    0   2   1    2   12.3456   1234.5   1200.0     35.2    0.0123\n";
    for (std::size_t n = 0; n < (std::size_t{4} << 20) / row.size(); ++n) out << row;
  }
  const Own_Output_Test listing = Whole_Lines_Test({stars}, 4);
  for (auto _ : state) {
    const Kept_File k = Keep_User_File(file.string(), listing);
    benchmark::DoNotOptimize(k.action);
  }
  std::error_code ec;
  fs::remove(file, ec);
}
BENCHMARK(BM_Keep_User_File_Earlier_Listing)->Unit(benchmark::kMicrosecond);

}  // namespace
