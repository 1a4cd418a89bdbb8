// Cost of the space-group, reflection and reduced-cell work that every
// structure program starts from, each timed against gemmi (gemmi-dev) on the
// same work in the same run.  Within every repetition both sides run once,
// in turn (which goes first alternates); "ms" and "gemmi_ms" are the median
// times of one pass of each, "ratio" the median of the per-repetition
// ratios (the machine is shared: each ratio compares passes made under the
// same load), "goal" the largest ratio aimed at.
//   Group_From_Hall    every settings row by its Hall symbol: Set_SpaceGroup
//                      (the whole operator list, in its own order, with
//                      texts and Wyckoff orbits) against symops_from_hall
//                      with the whole operator list in its own order (no
//                      sorting on either side);
//   Group_From_Symbol  the same by Hermann-Mauguin symbol (rows gemmi knows
//                      under the same symbol) and by number (the 230 groups),
//                      against find_spacegroup_by_name / _by_number;
//   Unique_Reflections the unique list to d = 0.5 Angstrom with
//                      multiplicities sorted by d (Generate_Hkl_Sorted, the
//                      list programs use) against make_miller_vector with
//                      its list sorted by d;
//   Niggli             1000 cells scrambled by random unimodular integer
//                      shears, reduced to their Niggli cells
//                      (Niggli_From_Parameters) against
//                      GruberVector::niggli_reduce; general cells, and cells
//                      of the cubic, tetragonal and hexagonal lattices;
//   First_Group        the first group a fresh process builds (P 21/c by
//                      symbol, with every table it needs), against gemmi's
//                      first find_spacegroup_by_name with its whole operator
//                      list: this binary starts itself again for each
//                      measurement (its own path and an argument vector, no
//                      shell).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <gemmi/cellred.hpp>
#include <gemmi/reciproc.hpp>
#include <gemmi/symmetry.hpp>
#include <gemmi/unitcell.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/crystal/cell_reduction.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/tables/settings_table.h"

namespace {

using namespace orbelin;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t h = v.size() / 2;
  return v.size() % 2 != 0 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

template <class F, class G>
void Report(benchmark::State& state, double goal, F ours, G peer) {
  std::vector<double> a, b, ratio;
  bool ours_first = true;
  for (auto _ : state) {
    double t_ours = 0.0, t_peer = 0.0;
    for (int side = 0; side < 2; ++side) {
      const auto t0 = Clock::now();
      if ((side == 0) == ours_first) {
        ours();
        t_ours = Ms(t0, Clock::now());
      } else {
        peer();
        t_peer = Ms(t0, Clock::now());
      }
    }
    ours_first = !ours_first;
    a.push_back(t_ours);
    b.push_back(t_peer);
    ratio.push_back(t_ours / t_peer);
  }
  state.counters["ms"] = Median(a);
  state.counters["gemmi_ms"] = Median(b);
  state.counters["ratio"] = Median(ratio);
  state.counters["goal"] = goal;
}

// gemmi's whole operator list of a group, in its own order: every symmetry
// operator with every centring vector, wrapped into the cell.
std::size_t Gemmi_All_Ops(const gemmi::GroupOps& ops, std::vector<gemmi::Op>& out) {
  out.clear();
  for (gemmi::Op op : ops) out.push_back(op);
  return out.size();
}

// gemmi's spelling of a table symbol: capitals after the lattice letter in
// lower case, "R 3:R"-style suffixes kept.
std::string Gemmi_Symbol(std::string_view table) {
  std::string s(table);
  for (std::size_t k = 1; k < s.size(); ++k)
    if (s[k] >= 'A' && s[k] <= 'Z' && s[k - 1] != ':') s[k] = static_cast<char>(s[k] - 'A' + 'a');
  return s;
}

void BM_Group_From_Hall(benchmark::State& state) {
  tables::Build_Settings_Table();
  std::vector<std::string> halls;
  for (const auto& row : tables::Settings_Table) halls.emplace_back(row.Hall_Symbol);
  std::size_t count = 0;
  std::vector<gemmi::Op> ops;
  const auto peer = [&] {
    for (const std::string& h : halls) count += Gemmi_All_Ops(gemmi::symops_from_hall(h.c_str()), ops);
  };
  benchmark::DoNotOptimize(count);
  symmetry::Spg_Record spg;
  Report(
      state, 1.5,
      [&] {
        for (const std::string& h : halls) {
          symmetry::Set_SpaceGroup(h, spg, {}, -1, "HAL");
          benchmark::DoNotOptimize(spg.Multiplicity);
        }
      },
      peer);
}
BENCHMARK(BM_Group_From_Hall)->Unit(benchmark::kMillisecond);

void BM_Group_From_Symbol(benchmark::State& state) {
  tables::Build_Settings_Table();
  std::vector<std::string> ours, theirs;
  for (const auto& row : tables::Settings_Table) {
    const std::string g = Gemmi_Symbol(row.HM_Symbol);
    const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(g);
    if (!sg) continue;
    // The same group under the same symbol in both.
    if (sg->operations().all_ops_sorted().size() !=
        gemmi::symops_from_hall(std::string(row.Hall_Symbol).c_str()).all_ops_sorted().size())
      continue;
    ours.emplace_back(row.HM_Symbol);
    theirs.push_back(g);
  }
  std::size_t count = 0;
  std::vector<gemmi::Op> ops;
  const auto peer = [&] {
    for (const std::string& s : theirs) count += Gemmi_All_Ops(gemmi::find_spacegroup_by_name(s)->operations(), ops);
  };
  benchmark::DoNotOptimize(count);
  symmetry::Spg_Record spg;
  Report(
      state, 1.5,
      [&] {
        for (const std::string& s : ours) {
          symmetry::Set_SpaceGroup(s, spg);
          benchmark::DoNotOptimize(spg.Multiplicity);
        }
      },
      peer);
  state.counters["symbols"] = static_cast<double>(ours.size());
}
BENCHMARK(BM_Group_From_Symbol)->Unit(benchmark::kMillisecond);

void BM_Group_From_Number(benchmark::State& state) {
  std::size_t count = 0;
  std::vector<gemmi::Op> ops;
  const auto peer = [&] {
    for (int n = 1; n <= 230; ++n) count += Gemmi_All_Ops(gemmi::find_spacegroup_by_number(n)->operations(), ops);
  };
  benchmark::DoNotOptimize(count);
  symmetry::Spg_Record spg;
  Report(
      state, 1.5,
      [&] {
        for (int n = 1; n <= 230; ++n) {
          symmetry::Set_SpaceGroup(std::to_string(n), spg);
          benchmark::DoNotOptimize(spg.Multiplicity);
        }
      },
      peer);
}
BENCHMARK(BM_Group_From_Number)->Unit(benchmark::kMillisecond);

struct Structure {
  const char* symbol;
  std::array<float, 6> cell;
};

void BM_Unique_Reflections(benchmark::State& state, const Structure& s) {
  symmetry::Spg_Record spg;
  symmetry::Set_SpaceGroup(s.symbol, spg);
  crystal::Cell_Type cell;
  crystal::Build_Crystal_Cell({s.cell[0], s.cell[1], s.cell[2]}, {s.cell[3], s.cell[4], s.cell[5]},
                              cell);
  const gemmi::UnitCell gcell(s.cell[0], s.cell[1], s.cell[2], s.cell[3], s.cell[4], s.cell[5]);
  const gemmi::SpaceGroup* gsg = gemmi::find_spacegroup_by_name(s.symbol);
  std::size_t theirs = 0;
  std::vector<std::pair<double, gemmi::Miller>> sorted;
  const auto peer = [&] {
    const std::vector<gemmi::Miller> hkl = gemmi::make_miller_vector(gcell, gsg, 0.5 * (1 - 1e-6));
    sorted.clear();
    sorted.reserve(hkl.size());
    for (const gemmi::Miller& h : hkl) sorted.emplace_back(gcell.calculate_1_d2(h), h);
    std::sort(sorted.begin(), sorted.end());
    theirs = sorted.size();
  };
  std::vector<reflections::Hkl_Record> list(400000);
  int n = 0;
  Report(
      state, 1.5,
      [&] {
        reflections::Generate_Hkl_Sorted(cell, spg, true, 0.0f, 1.0f, "s", n, list);  // s = 1 / (2 d)
        benchmark::DoNotOptimize(list.data());
      },
      peer);
  state.counters["reflections"] = n;
  state.counters["gemmi_reflections"] = static_cast<double>(theirs);
}
const Structure Cubic{"F m -3 m", {5.431f, 5.431f, 5.431f, 90, 90, 90}};
const Structure Triclinic{"P -1", {7.12f, 8.35f, 9.81f, 81.3f, 96.7f, 103.2f}};
const Structure Monoclinic{"P 21/c", {9.37f, 11.28f, 13.05f, 90, 104.2f, 90}};
BENCHMARK_CAPTURE(BM_Unique_Reflections, Fm_3m, Cubic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Unique_Reflections, P_1, Triclinic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Unique_Reflections, P21_c, Monoclinic)->Unit(benchmark::kMillisecond);

// Cells whose bases are scrambled by random unimodular integer shears: a
// cell drawn (lengths 3-20 A, angles 60-120 degrees; or of a lattice kind
// below), its metric G taken to M G M^T by M, a product of six shears
// (one basis vector plus or minus another, or twice another), kept when the
// scrambled lengths stay below 200 A.
enum class Lattice_Kind { General, Cubic, Tetragonal, Hexagonal };

std::vector<std::array<float, 6>> Scrambled_Cells(Lattice_Kind kind, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> length(3.0, 20.0), angle(60.0, 120.0);
  std::uniform_int_distribution<int> axis(0, 2), factor(-2, 2);
  std::vector<std::array<float, 6>> cells;
  while (cells.size() < 1000) {
    std::array<double, 6> p{length(random), length(random), length(random), angle(random), angle(random),
                            angle(random)};
    if (kind == Lattice_Kind::Cubic) p = {p[0], p[0], p[0], 90, 90, 90};
    if (kind == Lattice_Kind::Tetragonal) p = {p[0], p[0], p[2], 90, 90, 90};
    if (kind == Lattice_Kind::Hexagonal) p = {p[0], p[0], p[2], 90, 90, 120};
    const double d = 3.14159265358979323846 / 180.0;
    const double ca = std::cos(p[3] * d), cb = std::cos(p[4] * d), cg = std::cos(p[5] * d);
    if (1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg < 0.05) continue;
    double g[3][3] = {{p[0] * p[0], p[0] * p[1] * cg, p[0] * p[2] * cb},
                      {p[0] * p[1] * cg, p[1] * p[1], p[1] * p[2] * ca},
                      {p[0] * p[2] * cb, p[1] * p[2] * ca, p[2] * p[2]}};
    for (int k = 0; k < 6; ++k) {
      const int i = axis(random), j = (i + 1 + axis(random) % 2) % 3, f = factor(random);
      if (f == 0) continue;
      // Basis vector i becomes a_i + f a_j: row and column i of G change.
      for (int c = 0; c < 3; ++c) g[i][c] += f * g[j][c];
      for (int r = 0; r < 3; ++r) g[r][i] += f * g[r][j];
    }
    const double a = std::sqrt(g[0][0]), b = std::sqrt(g[1][1]), c = std::sqrt(g[2][2]);
    if (a > 200 || b > 200 || c > 200) continue;
    cells.push_back({static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                     static_cast<float>(std::acos(g[1][2] / (b * c)) / d),
                     static_cast<float>(std::acos(g[0][2] / (a * c)) / d),
                     static_cast<float>(std::acos(g[0][1] / (a * b)) / d)});
  }
  return cells;
}

void BM_Niggli(benchmark::State& state, Lattice_Kind kind) {
  const std::vector<std::array<float, 6>> cells = Scrambled_Cells(kind, 1000);
  double sum = 0;
  std::vector<std::array<double, 6>> theirs(cells.size());
  std::vector<std::array<float, 6>> ours(cells.size());
  const auto peer = [&] {
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const auto& p = cells[k];
      gemmi::GruberVector g(gemmi::UnitCell(p[0], p[1], p[2], p[3], p[4], p[5]), 'P');
      g.niggli_reduce();
      theirs[k] = g.cell_parameters();
      sum += theirs[k][0];
    }
  };
  benchmark::DoNotOptimize(sum);
  Report(
      state, 1.5,
      [&] {
        for (std::size_t k = 0; k < cells.size(); ++k) {
          ours[k] = cells[k];
          crystal::Niggli_From_Parameters(ours[k]);
          benchmark::DoNotOptimize(ours[k]);
        }
      },
      peer);
  // The cells both sides reduce to the same lengths and angles (within
  // 0.1 %, and 0.1 degree).
  int same = 0;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    bool agree = true;
    for (int i = 0; i < 3; ++i)
      agree = agree && std::fabs(ours[k][i] - theirs[k][i]) <= 1e-3 * theirs[k][i] &&
              std::fabs(ours[k][i + 3] - theirs[k][i + 3]) <= 0.1;
    same += agree;
  }
  state.counters["same_reduced_cells"] = same;
}
BENCHMARK_CAPTURE(BM_Niggli, Scrambled, Lattice_Kind::General)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Niggli, Scrambled_Cubic, Lattice_Kind::Cubic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Niggli, Scrambled_Tetragonal, Lattice_Kind::Tetragonal)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Niggli, Scrambled_Hexagonal, Lattice_Kind::Hexagonal)->Unit(benchmark::kMillisecond);

// The child of First_Group: with QUORVANE_FIRST_GROUP set to "ours" or
// "gemmi" this binary builds its first group and writes the microseconds it
// took, as text, to the file descriptor QUORVANE_FIRST_GROUP_FD.
constexpr const char* kFirstGroupSymbol = "P 21/c";

void BM_First_Group_Child(benchmark::State& state) {
  const char* who = std::getenv("QUORVANE_FIRST_GROUP");
  const char* fd_text = std::getenv("QUORVANE_FIRST_GROUP_FD");
  for (auto _ : state) {
  }
  if (!who || !fd_text) return;
  const auto t0 = Clock::now();
  std::size_t n = 0;
  if (std::strcmp(who, "ours") == 0) {
    symmetry::Spg_Record spg;
    symmetry::Set_SpaceGroup(kFirstGroupSymbol, spg);
    n = static_cast<std::size_t>(spg.Multiplicity);
  } else {
    std::vector<gemmi::Op> ops;
    n = Gemmi_All_Ops(gemmi::find_spacegroup_by_name(kFirstGroupSymbol)->operations(), ops);
  }
  const double us = 1000.0 * Ms(t0, Clock::now());
  const std::string text = std::to_string(n == 4 ? us : -1.0) + "\n";
  const ssize_t written = write(std::atoi(fd_text), text.data(), text.size());
  benchmark::DoNotOptimize(written);
}

const bool first_group_child_registered = [] {
  if (std::getenv("QUORVANE_FIRST_GROUP"))
    benchmark::RegisterBenchmark("BM_First_Group_Child", BM_First_Group_Child)->Iterations(1);
  return true;
}();

// One child run: the microseconds its first group took, or a negative value
// when the child could not be run.
double First_Group_Child_Us(const char* who) {
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) return -1.0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipe_fd[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string exe(4096, '\0');
  const ssize_t len = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  if (len <= 0) return -1.0;
  exe.resize(static_cast<std::size_t>(len));
  std::string filter = "--benchmark_filter=^BM_First_Group_Child";
  char* argv[] = {exe.data(), filter.data(), nullptr};
  std::string who_env = std::string("QUORVANE_FIRST_GROUP=") + who;
  std::string fd_env = "QUORVANE_FIRST_GROUP_FD=" + std::to_string(pipe_fd[1]);
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QUORVANE_FIRST_GROUP", 20) != 0) env.push_back(*e);
  env.push_back(who_env.data());
  env.push_back(fd_env.data());
  env.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fd[1]);
  std::string out;
  char buffer[64];
  ssize_t got = 0;
  while (spawned == 0 && (got = read(pipe_fd[0], buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(got));
  close(pipe_fd[0]);
  if (spawned != 0) return -1.0;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty()) return -1.0;
  return std::atof(out.c_str());
}

void BM_First_Group(benchmark::State& state) {
  std::vector<double> ours, theirs, ratio;
  for (auto _ : state) {
    // Alternated, so that both see the same machine.
    for (int k = 0; k < 15; ++k) {
      const double a = First_Group_Child_Us(k % 2 == 0 ? "ours" : "gemmi");
      const double b = First_Group_Child_Us(k % 2 == 0 ? "gemmi" : "ours");
      const double o = k % 2 == 0 ? a : b, g = k % 2 == 0 ? b : a;
      if (o < 0 || g <= 0) continue;
      ours.push_back(o);
      theirs.push_back(g);
      ratio.push_back(o / g);
    }
  }
  if (ratio.empty()) {
    state.SkipWithError("the child processes could not be run");
    return;
  }
  state.counters["us"] = Median(ours);
  state.counters["gemmi_us"] = Median(theirs);
  state.counters["ratio"] = Median(ratio);
  state.counters["goal"] = 3.0;
}
BENCHMARK(BM_First_Group)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
