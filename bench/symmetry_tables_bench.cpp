// The construction of every space group builds the settings and Wyckoff
// tables (views of constant data: the builds after the first do nothing);
// these measure that cost, and the look-up of standard generators.
#include <benchmark/benchmark.h>

#include <string>

#include "orbelin/tables/settings_table.h"
#include "orbelin/tables/standard_generators.h"
#include "orbelin/tables/wyckoff_table.h"

namespace {

void BM_Build_Settings_Table(benchmark::State& state) {
  for (auto _ : state) {
    orbelin::tables::Build_Settings_Table();
    benchmark::DoNotOptimize(orbelin::tables::Settings_Table.data());
  }
}
BENCHMARK(BM_Build_Settings_Table);

void BM_Build_Wyckoff_Table(benchmark::State& state) {
  for (auto _ : state) {
    orbelin::tables::Build_Wyckoff_Table();
    benchmark::DoNotOptimize(orbelin::tables::Wyckoff_Table.data());
  }
}
BENCHMARK(BM_Build_Wyckoff_Table);

void BM_Standard_Group_Generators_By_Symbol(benchmark::State& state) {
  std::string generators;
  for (auto _ : state) {
    orbelin::tables::Standard_Group_Generators("I a -3 d            ", generators, 130);
    benchmark::DoNotOptimize(generators.data());
  }
}
BENCHMARK(BM_Standard_Group_Generators_By_Symbol);

void BM_Wyckoff_Row_Of_Full_Monoclinic_Symbol(benchmark::State& state) {
  orbelin::tables::Build_Wyckoff_Table();
  for (auto _ : state) benchmark::DoNotOptimize(orbelin::tables::Wyckoff_Row_Of("C 1 2/C 1"));
}
BENCHMARK(BM_Wyckoff_Row_Of_Full_Monoclinic_Symbol);

}  // namespace
