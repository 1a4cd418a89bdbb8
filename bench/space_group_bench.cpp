// Cost of building a space group, the one door every program goes through:
// Set_SpaceGroup over all 612 settings of the table, by Hall symbol and by
// Hermann-Mauguin symbol, and from a whole operator list as a CIF gives it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "orbelin/symmetry/construction.h"
#include "orbelin/tables/settings_table.h"

namespace {

using namespace orbelin::symmetry;
namespace tables = orbelin::tables;

void BM_SetSpaceGroup_AllRows_Hall(benchmark::State& state) {
  tables::Build_Settings_Table();
  std::vector<std::string> symbols;
  for (const auto& row : tables::Settings_Table) symbols.emplace_back(row.Hall_Symbol);
  Spg_Record spg;
  for (auto _ : state) {
    for (const std::string& s : symbols) {
      Set_SpaceGroup(s, spg, {}, -1, "HAL");
      benchmark::DoNotOptimize(spg.Multiplicity);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(symbols.size()));
}
BENCHMARK(BM_SetSpaceGroup_AllRows_Hall)->Unit(benchmark::kMillisecond);

void BM_SetSpaceGroup_AllRows_Symbol(benchmark::State& state) {
  tables::Build_Settings_Table();
  std::vector<std::string> symbols;
  for (const auto& row : tables::Settings_Table) symbols.emplace_back(row.HM_Symbol);
  Spg_Record spg;
  for (auto _ : state) {
    for (const std::string& s : symbols) {
      Set_SpaceGroup(s, spg);
      benchmark::DoNotOptimize(spg.Multiplicity);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(symbols.size()));
}
BENCHMARK(BM_SetSpaceGroup_AllRows_Symbol)->Unit(benchmark::kMillisecond);

// F m -3 m from its 192 operator texts.
void BM_SetSpaceGroup_FullOperatorList(benchmark::State& state) {
  Spg_Record group;
  Set_SpaceGroup("F m -3 m", group);
  const std::vector<std::string> texts = group.Sym_Op_Text;
  Spg_Record spg;
  for (auto _ : state) {
    Set_SpaceGroup("", spg, texts, static_cast<int>(texts.size()), "GEN");
    benchmark::DoNotOptimize(spg.Multiplicity);
  }
}
BENCHMARK(BM_SetSpaceGroup_FullOperatorList)->Unit(benchmark::kMicrosecond);

}  // namespace
