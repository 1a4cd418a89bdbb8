// The last lines of the control-file writer: limits of selected parameters
// (with the cell limits the user gave and the steps and boundary conditions
// as held), the Monte Carlo, simulated-annealing and single-crystal lines,
// the linear restraints and the plot range.
#include <algorithm>
#include <cmath>

#include "engine/control/write_pcr.h"
#include "engine/control/writer_internal.h"
#include "engine/model/flag_codes.h"
#include "orbelin/text/string_utilities.h"

namespace engine::control::detail {

using orbelin::text::Trim_Right;

namespace {

// 180 divided by pi, held in double so that a converted limit is rounded to float only once, after
// the multiplication.
constexpr double to_degrees = 57.29577951308232;

// Two kinds of index meet here. The entry number j runs over the limit lines and indexes ILI, DVX,
// VX, VL_Ch and JPOUT; the parameter number q, read from ILI, indexes VLIM1, VLIM2 and NAMPAR.
// Swapping them would still compile but would pair one parameter's limits with the step of
// another.
void limits(Writer& w) {
  const PCR_Model& m = w.m;
  const Work_Arrays& a = w.rc.Arrays;
  // Leaving before the header is written keeps a file without limits free of an empty limits
  // block.
  if (m.Nre == 0 || !a.ILI.allocated) return;
  // The sign of Cry does not matter here: -3 takes the annealing layout just as 3 does.
  const bool annealing = std::abs(m.Cry) >= 3;
  const Control_Line& line = annealing ? tail_lines::Limit_Line_Annealing : tail_lines::Limit_Line;
  w.line(Line_Header(line));
  for (int j = 1; j <= std::min(m.Nre, static_cast<int>(a.ILI.data.size())); ++j) {
    const int q = a.ILI(j);
    // q is used as an index below, so an entry holding 0 or a number beyond MaxPARAM is passed
    // over before any array is read with it.
    if (q < 1 || q > w.rc.Dims.MaxPARAM) continue;
    const auto [low, high] = Written_Limits(w.rc, q);
    float step = a.DVX(j);
    const bool negative = a.VX.allocated && a.VX(j) > 0.01f;
    // VX above 0.01 is written as a minus sign on the step. A zero cannot carry that sign, so the
    // annealing layout first raises the step to at least 0.001: a step of 0 goes out as -0.001,
    // one of 0.05 as -0.05.
    if (negative) step = annealing ? -std::max(step, 0.001f) : -step;
    // Limits the set-up turned into radians with their angles go back to
    // degrees.
    const bool radians = a.VL_Ch.allocated && a.VL_Ch(j) != 0;
    // An angle limit held as 0.523599 is written as about 30; without the VL_Ch mark of its entry
    // the value passes through untouched.
    auto degrees = [&](float x) {
      return radians ? static_cast<float>(static_cast<double>(x) * to_degrees) : x;
    };
    // A limit still equal to its work array is handed over as the array element itself; one that
    // was replaced or converted goes through calc. With 5 in VLIM1 and a user's limit of 3.9 to be
    // written, the test fails and calc(3.9) is used.
    const bool same_low = !radians && low == a.VLIM1(q);
    const bool same_high = !radians && high == a.VLIM2(q);
    // The values of the work arrays, by the fields' words.
    std::vector<Out_Value> values = Line_Values(line, {&m});
    Set_Value(values, line, "number", q);
    Set_Value(values, line, "low", same_low ? Out_Value(a.VLIM1(q)) : calc(degrees(low)));
    Set_Value(values, line, "high", same_high ? Out_Value(a.VLIM2(q)) : calc(degrees(high)));
    Set_Value(values, line, "step", !radians && !negative ? Out_Value(a.DVX(j)) : calc(degrees(step)));
    Set_Value(values, line, "BoundCond", a.JPOUT(j));
    Set_Value(values, line, "name", Pad(a.NAMPAR(q), 20));
    w.put_line(line, "the limits of parameter " + std::to_string(q), std::move(values));
  }
}

// Cry selects at most one of the three blocks. Monte Carlo is matched by absolute value, the other
// two by the signed value, so a negative Cry can reach only the first.
void run_mode_lines(Writer& w) {
  namespace lines = control_lines;
  const PCR_Model& m = w.m;
  if (std::abs(m.Cry) == model::cry::Monte_Carlo) {
    w.line(Line_Header(lines::Monte_Carlo_Line));
    w.put_line(lines::Monte_Carlo_Line, "the Monte Carlo line", Line_Values(lines::Monte_Carlo_Line, {&m}));
  } else if (m.Cry == model::cry::Annealing) {
    const Control_Line& annealing = m.Seed_Random != 0 ? lines::Annealing_Line : lines::Annealing_Line_No_Seed;
    std::vector<Out_Value> values = Line_Values(annealing, {&m});
    // Accept_Negative travels in the file as the sign of Accept: an Accept of 0.05 is written as
    // -0.05, while the model keeps the positive value.
    if (m.Accept_Negative) Set_Value(values, annealing, "Accept", calc(-m.Accept));
    w.line(Line_Header(annealing));
    w.put_line(annealing, "the annealing line", std::move(values));
    for (const Control_Line* line : {&lines::Annealing_Cycle_Line, &lines::Swap_Line}) {
      w.line(Line_Header(*line));
      w.put_line(*line, line->name, Line_Values(*line, {&m}));
    }
    // The test for an empty phase list must stand before phase(1), which needs a first phase.
    if (m.Var_Real_Imag != 0 && !m.Phases.empty() &&
        m.phase(1).Isy == model::isy::Basis_Functions) {
      w.line("! Coefficients for Real/Imag switch");
      // The reader takes one line of them (and one without any).
      std::vector<Out_Value> v;
      for (const int& x : m.Real_Imag_Switch) v.emplace_back(x);
      if (v.empty()) v.emplace_back(0);
      w.put("(12I8)", "the real-imaginary switch", "", v);
    }
  } else if (m.Cry == model::cry::Single_Crystal_Calculation) {
    const Pattern_Record& p = m.pattern(1);
    w.line("! Parameters for Single X-tal calculations");
    w.line("! Lambda   itypd    ipow    Polarp    Polarm  UB_mat");
    w.put("(F8.4,2I8,2F10.5,I5)", "the single-crystal line",
          "Lambda itypd ipow Polarp Polarm UB_mat",
          {m.SX_Lambda, p.itypd, p.ipow, m.Polarp, m.Polarm, p.UB_Given ? 1 : 0});
    // The same UB_Given sets the last number of the line above, so a 1 there goes with three
    // matrix rows and a 0 with none.
    if (p.UB_Given) {
      w.line("! UB_matrix");
      for (int r = 0; r < 3; ++r)
        w.put("(3F12.6)", "row " + std::to_string(r + 1) + " of the UB matrix", "",
              {p.UB[static_cast<std::size_t>(r)][0], p.UB[static_cast<std::size_t>(r)][1],
               p.UB[static_cast<std::size_t>(r)][2]});
    }
  }
}

void linear_restraints(Writer& w) {
  const PCR_Model& m = w.m;
  if (m.NLI < 1) return;
  const Control_Line& line = tail_lines::Restraint_Line;
  w.put("(A,I2,A)", "", "", {"!  Set of ", m.NLI, " linear restraints:"});
  w.line(Line_Header(line));
  // The bound is the smaller of the announced count and the records held, so an NLI larger than
  // the list does not index past its end.
  for (std::size_t i = 0; i < std::min(static_cast<std::size_t>(m.NLI), m.Restraints.size()); ++i) {
    const Linear_Restraint& r = m.Restraints[i];
    const Line_Const_Records row{&m, nullptr, nullptr, nullptr, i};
    const std::string what = "linear restraint " + r.Id;
    w.put_line(line, what, Line_Values(line, row), "A,F16.6",
               {"          -> Current calculated value: ", r.Calculated});
    // The reader takes a terms line also for a restraint without terms.
    const bool terms = r.N > 0;
    // With N at 0 the layout for one term is chosen and filled with the pair 0.0 and 0, so the
    // number of values matches the layout.
    const Control_Line terms_line = tail_lines::Restraint_Terms_For(terms ? r.N : 1);
    w.put_line(terms_line, "the terms of " + what,
               terms ? Line_Values(terms_line, row) : std::vector<Out_Value>{0.0, 0});
  }
}

}  // namespace

// The order of the calls is the order of the blocks in the file; each block decides for itself
// whether it has anything to write.
void Write_Tail(Writer& w) {
  const PCR_Model& m = w.m;
  limits(w);
  run_mode_lines(w);
  linear_restraints(w);
  const int n = m.Pattern_To_Plot;
  // The range test comes first because pattern(n) is evaluated on the next line; a Pattern_To_Plot
  // of 0 or beyond the list ends the tail without a plot range.
  if (n >= 1 && n <= static_cast<int>(m.Patterns.size()) &&
      (m.Rpa == 2 || std::abs(m.pattern(n).Ls2) == 4)) {
    const Pattern_Record& p = m.pattern(n);
    w.line("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
    w.put("(2F12.3,I8)", "the plot range", "2Th1/TOF1 2Th2/TOF2 pattern",
          {p.Plot_2Th1, p.Plot_2Th2, n});
  }
}

}  // namespace engine::control::detail
