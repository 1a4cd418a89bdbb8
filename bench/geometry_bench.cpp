// Cost of the neighbour searches the bond-valence sums and the restraint
// lines start from: the neighbour table of every atom within 3.5 angstrom
// (Fill_Neighbour_Table) and the same with the uncertainties
// (Write_Restraints, no outputs, no angles), for 5000 random atoms (0.08 per
// cubic angstrom) in a triclinic P 1 cell and for 625 atoms in C 2/c (5000 in
// the cell).  Each is timed against gemmi's NeighborSearch with ContactSearch
// on the same sites, measured in the same run: the counters "best_ms" and
// "gemmi_ms" are the best times of ours and of gemmi's, "ratio" the first
// over the second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <gemmi/contact.hpp>
#include <gemmi/model.hpp>
#include <gemmi/neighbor.hpp>
#include <gemmi/unitcell.hpp>
#include <string>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/geometry/neighbour_table.h"
#include "orbelin/geometry/restraints.h"
#include "orbelin/symmetry/construction.h"

namespace {

using namespace orbelin;

constexpr float dmax = 3.5f;

// The same sites as tools/gen/neighbour_bench_gemmi.py: a 32-bit linear
// congruential sequence, three numbers per site.
struct Sites {
  const char* group;
  crystal::Cell_Type cell;
  std::array<double, 6> parameters;
  crystal::Atom_List atoms;
};

Sites make_sites(const char* group, std::array<double, 6> p, int n) {
  const double r = 3.14159265358979323846 / 180.0;
  const double ca = std::cos(p[3] * r), cb = std::cos(p[4] * r), cg = std::cos(p[5] * r);
  const double v =
      p[0] * p[1] * p[2] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
  // Scaled so that the cell holds 5000 atoms at 0.08 per cubic angstrom.
  const double s = std::cbrt(5000.0 / 0.08 / v);
  for (int m = 0; m < 3; ++m) p[static_cast<std::size_t>(m)] *= s;
  Sites sites{group, {}, p, {}};
  crystal::Build_Crystal_Cell(
      {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])},
      {static_cast<float>(p[3]), static_cast<float>(p[4]), static_cast<float>(p[5])}, sites.cell);
  crystal::Allocate_Atom_List(n, sites.atoms);
  std::uint32_t x = 12345u;
  const auto next = [&x] {
    x = 1664525u * x + 1013904223u;
    return static_cast<double>(x) / 4294967296.0;
  };
  for (int i = 0; i < n; ++i) {
    auto& a = sites.atoms.Atoms[static_cast<std::size_t>(i)];
    a.Label = "C" + std::to_string(i + 1);
    for (int m = 0; m < 3; ++m) a.X[m] = static_cast<float>(next());
    a.X_Sigma = {0.001f, 0.001f, 0.001f};
  }
  return sites;
}

const Sites& triclinic() {
  static const Sites s = make_sites("P 1", {38.0, 41.0, 44.0, 82.0, 97.0, 104.0}, 5000);
  return s;
}
const Sites& monoclinic() {
  static const Sites s = make_sites("C 1 2/c 1", {44.0, 31.0, 49.0, 90.0, 104.0, 90.0}, 625);
  return s;
}

symmetry::Spg_Record group_of(const Sites& s) {
  symmetry::Spg_Record g;
  symmetry::Set_SpaceGroup(s.group, g);
  return g;
}

// gemmi's time in milliseconds for the same sites (the best of ten).
double gemmi_ms(const Sites& s) {
  gemmi::Structure st;
  st.cell = gemmi::UnitCell(s.parameters[0], s.parameters[1], s.parameters[2], s.parameters[3],
                            s.parameters[4], s.parameters[5]);
  st.spacegroup_hm = s.group;
  st.setup_cell_images();
  gemmi::Model model("1");
  model.chains.emplace_back("A");
  for (const auto& a : s.atoms.Atoms) {
    gemmi::Residue res;
    res.name = "C";
    gemmi::Atom atom;
    atom.name = "C";
    atom.element = gemmi::El::C;
    atom.pos = st.cell.orthogonalize(gemmi::Fractional(a.X[0], a.X[1], a.X[2]));
    res.atoms.push_back(atom);
    model.chains[0].residues.push_back(res);
  }
  double best = 1e30;
  std::size_t found = 0;
  for (int run = 0; run < 10; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    gemmi::NeighborSearch ns(model, st.cell, 5.0);
    ns.populate();
    gemmi::ContactSearch contacts(dmax);
    contacts.ignore = gemmi::ContactSearch::Ignore::Nothing;
    contacts.twice = true;  // both ends of a pair, as the table lists them
    found = contacts.find_contacts(ns).size();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  benchmark::DoNotOptimize(found);
  return best;
}

template <class Search>
void run(benchmark::State& state, const Sites& s, Search search) {
  const symmetry::Spg_Record g = group_of(s);
  geometry::Neighbour_Table table;
  std::size_t n = 0;
  // The best time of an iteration, as gemmi's is its best run: the machine
  // is shared, and the best is what the work costs.
  double ours = 1e30;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    search(s, g, table);
    n = 0;
    for (const auto& row : table.Rows) n += row.size();
    benchmark::DoNotOptimize(n);
    const auto t1 = std::chrono::steady_clock::now();
    ours = std::min(ours, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  const double peer = gemmi_ms(s);
  state.counters["best_ms"] = ours;
  state.counters["neighbours"] = static_cast<double>(n);
  state.counters["gemmi_ms"] = peer;
  state.counters["ratio"] = ours / peer;
}

void fill(const Sites& s, const symmetry::Spg_Record& g, geometry::Neighbour_Table& table) {
  geometry::Allocate_Neighbour_Table(s.atoms.Count, g.Multiplicity, dmax, table);
  geometry::Fill_Neighbour_Table(10, dmax, s.cell, g, s.atoms, table);
}
void restraints(const Sites& s, const symmetry::Spg_Record& g, geometry::Neighbour_Table& table) {
  geometry::Write_Restraints(dmax, 0.0f, s.cell, g, s.atoms, table);
}

void BM_FillNeighbourTable_P1(benchmark::State& state) { run(state, triclinic(), fill); }
void BM_FillNeighbourTable_C2c(benchmark::State& state) { run(state, monoclinic(), fill); }
void BM_WriteRestraints_P1(benchmark::State& state) { run(state, triclinic(), restraints); }
void BM_WriteRestraints_C2c(benchmark::State& state) { run(state, monoclinic(), restraints); }
BENCHMARK(BM_FillNeighbourTable_P1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillNeighbourTable_C2c)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRestraints_P1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRestraints_C2c)->Unit(benchmark::kMillisecond);

}  // namespace
