/*
 * Fills the atom list and the reflection table of a run from their open streams, then settles the
 * sin(theta)/lambda range and the grid. Read_Items drives the stages in a fixed order: the cell
 * and space group are checked first because multiplicities, occupancies and sin(theta)/lambda are
 * computed from them, and the grid comes last because it depends on the indices read. A stage that
 * fails records the error with Fail and the remaining stages are skipped. run.where holds the
 * place a message refers to, so each stage sets it before it can fail.
 */
#include "fourier/ombrix/reflection_file.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "fourier/ombrix/text_records.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::ombrix {

namespace {

using orbelin::text::Cut_First_Word;

// The largest Miller index a grid of at most Max_Grid_Axis points along an
// axis takes (the grid must exceed twice the index).
constexpr int Max_Miller_Index = (Max_Grid_Axis - 1) / 2;

// The atom file: label, x, y, z and an optional occupancy per line.  False
// after an error.
bool Read_Atom_File(Ombrix_Run& run) {
  Fourier_Job& job = run.job;
  // The file replaces atoms the job already holds; it does not add to them.
  job.atoms.Atoms.clear();
  job.atoms.Count = 0;
  std::string record;
  for (int line_number = 1;; ++line_number) {
    run.where = job.atoms_file + ", line " + std::to_string(line_number);
    if (!Read_Record(run.atoms_in, record)) {
      // Read_Record returns false both at the end of the file and on a read error; bad() tells
      // them apart.
      const bool bad = run.atoms_in.bad();
      run.atoms_in.close();
      if (bad) {
        Fail(run, "Reading the Atom File...");
        return false;
      }
      break;
    }
    std::string label = Cut_First_Word(record);
    label = label.substr(0, std::min<std::size_t>(10, label.size()));
    if (!label.empty()) run.where += ", atom " + label;
    // A label that reads as a number means the name was left out, as in "0.5 0.5 0.5". An empty
    // label passes here, and a blank line then fails on its missing coordinates.
    if (Get_Numbers(label).n > 0) {
      Fail(run, "Name of the atom not found");
      run.atoms_in.close();
      return false;
    }
    const Line_Numbers v = Get_Numbers(record);
    if (v.n < 3) {
      Fail(run, "In coordinates of the atom");
      run.atoms_in.close();
      return false;
    }
    // Lines past the limit are still read and checked, so a malformed one further down still stops
    // the run.
    if (job.atoms.Count >= Max_Atoms) {
      Warn(run, "You have exceeded the maximum number of atoms");
      continue;
    }
    // An occupancy from the file does not last: Read_Items later replaces it by the share of the
    // site.
    Append_Atom(job, label, {v.r[0], v.r[1], v.r[2]}, v.n == 4 ? v.r[3] : 0.0f);
    // Atoms of the file get the multiplicity of their site, as those of
    // atom lines do.
    job.atoms.Atoms.back().Mult = orbelin::symmetry::Site_Multiplicity(job.atoms.Atoms.back().X, job.spg);
  }
  run.where.clear();
  job.atoms_given = true;
  return true;
}

// Reads the reflection lines until the end of the list; false after an error
// (the table then holds the reflections read before it).
bool Read_Reflection_Lines(Ombrix_Run& run) {
  Fourier_Job& job = run.job;
  Fourier_Reflections& t = run.refl;
  const auto& col = job.column_map;
  // Columns count from 1 and 0 marks an item the format lacks, which reads as 0: column 4 is
  // v.r[3].
  auto value = [](const Line_Numbers& v, int column) {
    return column > 0 ? v.r[static_cast<std::size_t>(column - 1)] : 0.0f;
  };
  auto index = [](const Line_Numbers& v, int column) {
    return column > 0 ? v.i[static_cast<std::size_t>(column - 1)] : 0;
  };
  // The last column the format reads: words after it are no data (a
  // comment after the phase).
  const int last_column = *std::max_element(col.begin(), col.end());
  int lines = 0, short_lines = 0;
  std::string record;
  for (int line_number = 1;; ++line_number) {
    run.where = job.reflections_file + ", line " + std::to_string(line_number);
    if (!Read_Record(run.reflections_in, record)) {
      const bool bad = run.reflections_in.bad();
      run.reflections_in.close();
      if (bad) {
        Fail(run, "In the Reflections File");
        return false;
      }
      return true;
    }
    if (!record.empty() && (record[0] == '!' || record[0] == '#')) continue;
    // Comment lines are not counted. With a title, a heading and four reflections, a "Phase" line
    // is the seventh and ends the list, while the title on the first line does not.
    ++lines;
    // The next phase of a file of several phases: the file stays open.
    if (lines > 5 && record.find("Phase") != std::string::npos) return true;
    const Line_Numbers v = Get_Numbers(record);
    // A reflection line with a word that is not a number in the columns
    // the format reads would lose the values from that word on (a phase or
    // a modulus read as 0).
    if (!v.whole && v.n >= 3 && v.n < last_column) {
      // Dropping the v.n words already read leaves the offending one in front. With six columns,
      // "0 1 0 11.0 10.0 4O.0" gives five numbers, so item 6 is named; with a format of five
      // columns the same line is accepted.
      std::string rest = record;
      for (int k = 0; k < v.n; ++k) orbelin::text::Cut_First_Word(rest);
      Fail(run, "In the Reflections File...: item " + std::to_string(v.n + 1) + " is not a number: " +
                    orbelin::text::Cut_First_Word(rest));
      run.reflections_in.close();
      return false;
    }
    // The allowance of three short lines covers the whole list, not just its top, and blank lines
    // use it up too. A line of 0 0 0 alone is also short: it ends the list when it carries at
    // least five numbers.
    if (v.n < 5) {
      if (++short_lines <= 3) continue;
      Fail(run, "In the Reflections File...");
      run.reflections_in.close();
      return false;
    }
    Fourier_Reflection r;
    r.h = {index(v, col[Col_H]), index(v, col[Col_K]), index(v, col[Col_L])};
    // An index no grid can hold is refused before any arithmetic on it.
    static constexpr const char* names[3] = {"h", "k", "l"};
    for (std::size_t a = 0; a < 3; ++a) {
      const float x = value(v, col[static_cast<std::size_t>(Col_H) + a]);
      // The test is on the float value, since an integer index near 2^31 would overflow when
      // doubled for the grid. Written as a negated <=, it refuses NaN as well.
      if (!(std::fabs(x) <= static_cast<float>(Max_Miller_Index))) {
        Fail(run, std::string("Miller index ") + names[a] + " beyond " +
                      std::to_string(Max_Miller_Index) + ", the most a grid of " +
                      std::to_string(Max_Grid_Axis) + " points along an axis takes");
        run.reflections_in.close();
        return false;
      }
    }
    if (r.h == Vec3I{0, 0, 0}) {
      run.reflections_in.close();
      return true;
    }
    r.fo = value(v, col[Col_Fo]);
    r.fc = value(v, col[Col_Fc]);
    r.sigma = value(v, col[Col_Sigma]);
    r.phase = value(v, col[Col_Phase]);
    r.a = value(v, col[Col_A]);
    r.b = value(v, col[Col_B]);
    // Without an fc column the modulus comes from A and B: 3 and -4 give 5. The phase, -53.13
    // degrees, is brought to 306.87 further down.
    if (col[Col_Fc] == 0 && (r.a != 0.0f || r.b != 0.0f)) r.fc = std::sqrt(r.a * r.a + r.b * r.b);
    if (col[Col_Phase] == 0 && std::fabs(r.a) > 0.0f) r.phase = orbelin::math::Atan2_Deg(r.b, r.a);
    // The sign of fo replaces any phase and fc read from the line: -12.5 becomes fo = fc = 12.5
    // with phase 180.
    if (job.signed_fobs) {
      r.phase = r.fo < 0.0f ? 180.0f : 0.0f;
      r.fo = std::fabs(r.fo);
      r.fc = r.fo;
    }
    // A full table ends the reading with a warning, not an error, and the reflections held are
    // used.
    if (t.n_refl >= Max_Reflections) {
      Warn(run, "You have more than " + std::to_string(Max_Reflections) + " reflections");
      run.reflections_in.close();
      return true;
    }
    r.s = orbelin::reflections::Hkl_Sin_Theta_Lambda_Int(r.h, job.cell);
    r.mult = orbelin::reflections::Hkl_Mult(r.h, job.spg, false);
    r.weight = 1.0f;
    // fmod keeps the sign of its argument, so the offset lifts negative phases first: -90 becomes
    // 3510, then 270; 400 becomes 40. This holds for phases down to -3600.
    r.phase = std::fmod(r.phase + 3600.0f, 360.0f);
    t.records.push_back(r);
    t.n_refl = static_cast<int>(t.records.size());
  }
}

// Index extremes and the range of sin(theta)/lambda.
void Settle_Limits(Ombrix_Run& run) {
  Fourier_Job& job = run.job;
  Fourier_Reflections& t = run.refl;
  // With no reflection the extremes keep these inverted start values; Read_Items then stops with
  // an error before the grid is set.
  t.hkl_min = {INT_MAX, INT_MAX, INT_MAX};
  t.hkl_max = {INT_MIN, INT_MIN, INT_MIN};
  float s_lo = std::numeric_limits<float>::max(), s_hi = -std::numeric_limits<float>::max();
  for (const Fourier_Reflection& r : t.records) {
    for (std::size_t a = 0; a < 3; ++a) {
      t.hkl_min[a] = std::min(t.hkl_min[a], r.h[a]);
      t.hkl_max[a] = std::max(t.hkl_max[a], r.h[a]);
    }
    s_lo = std::min(s_lo, r.s);
    s_hi = std::max(s_hi, r.s);
  }
  if (!job.limits_given) {
    job.s_min = s_lo;
    job.s_max = s_hi;
  } else {
    // Given limits can narrow the range of the data but not widen it. For data from 0.1 to 0.4,
    // limits of 0.15 and 0.3 are kept, while 0 and 9 give 0.1 and 0.4. A limit not given falls
    // back to the data.
    job.s_min = job.s_min_given ? std::max(job.s_min, s_lo) : s_lo;
    job.s_max = job.s_max_given ? std::min(job.s_max, s_hi) : s_hi;
  }
}

// The smallest power of two from 8 to 2^20 not below n; n itself above 2^20.
int Raise_To_Power_Of_Two(int n) {
  // Returning n unchanged lets Set_Grid refuse it with the number that was asked for, such as
  // 2000000.
  if (n > Max_Grid_Axis) return n;
  int p = 8;
  while (p < n) p *= 2;
  return p;
}

}  // namespace

// An empty table gives 0 on each axis. In a cubic group such as P m -3 m, (12, 1, 1) gives 12 on
// all three, as its equivalents put the 12 on each axis in turn.
Vec3I Equivalent_Index_Bounds(const Fourier_Reflections& refl, const orbelin::symmetry::Spg_Record& spg) {
  Vec3I bound{0, 0, 0};
  for (const Fourier_Reflection& r : refl.records) {
    for (const orbelin::symmetry::Sym_Operator& op : spg.Sym_Op) {
      const Vec3I h = orbelin::reflections::Hkl_Rotate(r.h, op);
      for (std::size_t a = 0; a < 3; ++a) bound[a] = std::max(bound[a], std::abs(h[a]));
    }
    for (std::size_t a = 0; a < 3; ++a) bound[a] = std::max(bound[a], std::abs(r.h[a]));
  }
  return bound;
}

bool Set_Grid(Ombrix_Run& run, const Vec3I& bounds) {
  Fourier_Job& job = run.job;
  const Vec3F& abc = job.cell.Lengths;
  auto default_rule = [&] {
    for (std::size_t a = 0; a < 3; ++a) {
      // Rounds to the nearest count: 10 angstrom gives 40 points. With a largest index of 25 that
      // is not above 50, so n becomes 51 and is raised to 64.
      int n = static_cast<int>(abc[a] / 0.25f + 0.5f);
      if (n <= 2 * bounds[a]) n = 2 * bounds[a] + 1;
      job.grid[a] = Raise_To_Power_Of_Two(n);
    }
  };
  if (!job.grid_given) {
    default_rule();
  } else {
    bool fits = true;
    // The comparison is strict and uses the grid as given, before raising: index 14 fits 30
    // points, index 15 does not. One axis that fails sends all three to the default rule.
    for (std::size_t a = 0; a < 3 && fits; ++a) fits = 2 * bounds[a] < job.grid[a];
    if (!fits) {
      Warn(run, "Modifying your Grid dimensions: Grid > 2 H max");
      default_rule();
    } else {
      // Raising does not lower a count, so a grid that fitted still fits: 5, 9 and 100 become 8,
      // 16 and 128.
      for (int& n : job.grid) n = Raise_To_Power_Of_Two(n);
    }
  }
  static constexpr const char* axis[3] = {"Nx", "Ny", "Nz"};
  for (std::size_t a = 0; a < 3; ++a)
    if (job.grid[a] > Max_Grid_Axis) {
      Fail(run, std::string("Grid too large: ") + axis[a] + " = " + std::to_string(job.grid[a]) +
                    " (at most " + std::to_string(Max_Grid_Axis) + " points along an axis)");
      return false;
    }
  // The axis check above bounds each factor by 2^20, so the product stays within 2^60 and cannot
  // overflow a long long.
  const long long points = static_cast<long long>(job.grid[0]) * job.grid[1] * job.grid[2];
  if (points > Max_Grid_Points) {
    Fail(run, "Grid too large: " + std::to_string(job.grid[0]) + " x " + std::to_string(job.grid[1]) + " x " +
                  std::to_string(job.grid[2]) + " points (at most " + std::to_string(Max_Grid_Points) +
                  " in the map)");
    return false;
  }
  return true;
}

namespace {

void Read_Items(Ombrix_Run& run) {
  Fourier_Job& job = run.job;
  // What the input file lacks is named with it.
  run.where = job.input_file;
  if (!job.cell_given) {
    Fail(run, "You must provide cell parameters");
    return;
  }
  if (!job.spg_given) {
    Fail(run, "You must provide the symbol of the Space Group");
    return;
  }
  // Modes 2 and 3 bring an atom file, modes 1 and 3 a reflection file.
  if (job.file_mode == 2 || job.file_mode == 3) {
    if (!Read_Atom_File(run)) return;
  }
  // Read_Atom_File clears the place when it succeeds, so it is set again for the checks that
  // follow.
  run.where = job.input_file;
  if (job.atoms_given)
    for (orbelin::crystal::Atom_Record& a : job.atoms.Atoms)
      a.Occ = orbelin::symmetry::Site_Occupancy_Ratio(a.X, job.spg);
  if (!job.synthesis_given) {
    Fail(run, "You need give the type of Fourier synthesis");
    return;
  }
  // A density file needs no reflections, so the table, the limits and the grid are left as they
  // are.
  if (job.use_mem) return;
  if (job.file_mode != 1 && job.file_mode != 3) {
    Fail(run, "You must provide a Reflections File");
    return;
  }
  if (!job.format_given) {
    // The default layout has no columns for sigma, A and B, which therefore read as 0.
    job.column_map = {1, 2, 3, 4, 5, 0, 6, 0, 0};
  } else if (job.column_map[Col_H] == 0 || job.column_map[Col_K] == 0 || job.column_map[Col_L] == 0) {
    Fail(run, "No defined HKL-index");
    run.reflections_in.close();
    return;
  }
  run.refl = Fourier_Reflections{};
  // The result is held back until the limits are settled, so that after an error they still
  // describe the reflections read before it.
  const bool read = Read_Reflection_Lines(run);
  run.where.clear();
  Settle_Limits(run);
  if (!read) return;
  if (run.refl.n_refl == 0) {
    Fail(run, "No reflection read from the Reflections File: " + job.reflections_file);
    return;
  }
  // The return value can be dropped: a refused grid is already recorded as the run's error, and
  // nothing follows here.
  Set_Grid(run, Equivalent_Index_Bounds(run.refl, job.spg));
}

}  // namespace

void Read_Reflections_And_Atoms(Ombrix_Run& run) {
  // Read_Items returns from many points, so the place is cleared here for all of them; otherwise
  // later messages would name a stale file or line.
  Read_Items(run);
  run.where.clear();
}

}  // namespace fourier::ombrix
