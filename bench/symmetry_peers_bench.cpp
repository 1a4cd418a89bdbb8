// Cost of the space-group, reflection and reduced-cell work that every
// structure program starts from, each timed against gemmi (gemmi-dev) on the
// same work in the same run.  The counters "best_ms" and "gemmi_ms" are the
// best times of one pass of ours and of gemmi's, the passes alternated, and
// "ratio" the first over the second (the machine is shared: the best is what
// the work costs).
//   Group_From_Hall    every settings row by its Hall symbol: Set_SpaceGroup
//                      (operators, texts, Wyckoff orbits) against
//                      symops_from_hall with the whole sorted operator list;
//   Group_From_Symbol  the same by Hermann-Mauguin symbol (rows gemmi knows
//                      under the same symbol) and by number (the 230 groups),
//                      against find_spacegroup_by_name / _by_number;
//   Unique_Reflections the unique list to d = 0.5 Angstrom with multiplicities
//                      (Generate_Hkl_List) against make_miller_vector;
//   Niggli             1000 seeded cells reduced to their Niggli cells
//                      (Niggli_From_Parameters) against GruberVector::niggli_reduce;
//   First_Group        the first group a fresh process builds (P 21/c by
//                      symbol, with every table it needs), against gemmi's
//                      first find_spacegroup_by_name with its operators: this
//                      binary starts itself again for each measurement (its
//                      own path and an argument vector, no shell).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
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

template <class F, class G>
void Report(benchmark::State& state, F ours, G peer) {
  double best = 1e30, peer_best = 1e30;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ours();
    best = std::min(best, Ms(t0, Clock::now()));
    t0 = Clock::now();
    peer();
    peer_best = std::min(peer_best, Ms(t0, Clock::now()));
  }
  state.counters["best_ms"] = best;
  state.counters["gemmi_ms"] = peer_best;
  state.counters["ratio"] = best / peer_best;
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
  const auto peer = [&] {
    for (const std::string& h : halls)
      count += gemmi::symops_from_hall(h.c_str()).all_ops_sorted().size();
  };
  benchmark::DoNotOptimize(count);
  symmetry::Spg_Record spg;
  Report(
      state,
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
  const auto peer = [&] {
    for (const std::string& s : theirs)
      count += gemmi::find_spacegroup_by_name(s)->operations().all_ops_sorted().size();
  };
  benchmark::DoNotOptimize(count);
  symmetry::Spg_Record spg;
  Report(
      state,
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
  const auto peer = [&] {
    for (int n = 1; n <= 230; ++n)
      count += gemmi::find_spacegroup_by_number(n)->operations().all_ops_sorted().size();
  };
  benchmark::DoNotOptimize(count);
  symmetry::Spg_Record spg;
  Report(
      state,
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
  const auto peer = [&] {
    theirs = gemmi::make_miller_vector(gcell, gsg, 0.5 * (1 - 1e-6)).size();
  };
  std::vector<reflections::Hkl_Record> list(400000);
  int n = 0;
  Report(
      state,
      [&] {
        reflections::Generate_Hkl_List(cell, spg, true, 0.0f, 1.0f, n, list);  // s = 1 / (2 d)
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

void BM_Niggli(benchmark::State& state) {
  // Seeded cells: lengths 3-20 A, angles 60-120 degrees, kept when the
  // metric is positive definite.
  std::mt19937 random(1000);
  std::uniform_real_distribution<float> length(3.0f, 20.0f), angle(60.0f, 120.0f);
  std::vector<std::array<float, 6>> cells;
  while (cells.size() < 1000) {
    const std::array<float, 6> p{length(random), length(random), length(random),
                                 angle(random),  angle(random),  angle(random)};
    crystal::Cell_Type c;
    crystal::Build_Crystal_Cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, c);
    if (c.Volume > 1.0f) cells.push_back(p);
  }
  double sum = 0;
  const auto peer = [&] {
    for (const auto& p : cells) {
      gemmi::GruberVector g(gemmi::UnitCell(p[0], p[1], p[2], p[3], p[4], p[5]), 'P');
      g.niggli_reduce();
      sum += g.cell_parameters()[0];
    }
  };
  benchmark::DoNotOptimize(sum);
  Report(
      state,
      [&] {
        for (const auto& p0 : cells) {
          std::array<float, 6> p = p0;
          crystal::Niggli_From_Parameters(p);
          benchmark::DoNotOptimize(p);
        }
      },
      peer);
}
BENCHMARK(BM_Niggli)->Unit(benchmark::kMillisecond);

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
    n = gemmi::find_spacegroup_by_name(kFirstGroupSymbol)->operations().all_ops_sorted().size();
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
  double ours = 1e30, theirs = 1e30;
  for (auto _ : state) {
    // Alternated, so that both see the same machine.
    for (int k = 0; k < 7; ++k) {
      const double a = First_Group_Child_Us("ours"), b = First_Group_Child_Us("gemmi");
      if (a >= 0) ours = std::min(ours, a);
      if (b >= 0) theirs = std::min(theirs, b);
    }
  }
  if (ours >= 1e30 || theirs >= 1e30) {
    state.SkipWithError("the child processes could not be run");
    return;
  }
  state.counters["best_us"] = ours;
  state.counters["gemmi_us"] = theirs;
  state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_First_Group)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
