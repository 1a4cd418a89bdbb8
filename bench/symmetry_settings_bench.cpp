// Cost of what programs do with a built group: the report every listing
// prints, the exact change to another convention and back, and the binary
// record of the map files written and read.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "orbelin/symmetry/binary_storage.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/group_report.h"
#include "orbelin/symmetry/setting_change.h"

namespace {

using namespace orbelin::symmetry;

void BM_Report_Full_Fd3m(benchmark::State& state) {
  Spg_Record g;
  Set_SpaceGroup("F d -3 m", g);
  for (auto _ : state) {
    std::ostringstream out;
    Report_SpaceGroup(g, out, true);
    benchmark::DoNotOptimize(out.str().size());
  }
}
BENCHMARK(BM_Report_Full_Fd3m)->Unit(benchmark::kMicrosecond);

void BM_Setting_Change_BC_And_Back_Fd3m(benchmark::State& state) {
  Spg_Record base;
  Set_SpaceGroup("227", base, {}, -1, "ITC");
  std::string t1, t2;
  for (auto _ : state) {
    Spg_Record g = base;
    Setting_Change_Conv("IT", "BC", g, t1, t2);
    Setting_Change_Conv("BC", "IT", g, t1, t2);
    benchmark::DoNotOptimize(g.Multiplicity);
  }
}
BENCHMARK(BM_Setting_Change_BC_And_Back_Fd3m)->Unit(benchmark::kMicrosecond);

void BM_Spg_Record_Bin_Round_Trip_Fd3m(benchmark::State& state) {
  Spg_Record g;
  Set_SpaceGroup("F d -3 m", g);
  for (auto _ : state) {
    std::stringstream io(std::ios::in | std::ios::out | std::ios::binary);
    Write_Spg_Record_Bin(g, io);
    Spg_Record r;
    bool ok = false;
    Read_Spg_Record_Bin(r, io, ok);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_Spg_Record_Bin_Round_Trip_Fd3m)->Unit(benchmark::kMicrosecond);

}  // namespace
