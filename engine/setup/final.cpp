// The final sequence of the set-up: refined-phase flags, parameter limits
// (cell limits turned into limits of the metric coefficients), names and
// initial values of the refined parameters, the end of the preliminaries,
// the coverage of the normal matrix, the capacity of the point arrays and
// the starting scale of intensity data, the release of the reference tables
// and the calculation modes of the patterns.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/data/data_messages.h"
#include "engine/data/pattern_data.h"
#include "engine/data/reflection_setup.h"
#include "engine/intensities/ratios.h"
#include "engine/model/codeword.h"
#include "engine/model/places.h"
#include "engine/refine/codewords.h"
#include "engine/refine/param_names.h"
#include "engine/run/dimension_file.h"
#include "engine/model/flag_codes.h"
#include "engine/profile/pattern_pass.h"
#include "engine/run/index.h"
#include "engine/setup/setup.h"
#include "engine/setup/setup_internal.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/tables/anomalous_table.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/tables/magnetic_ff_table.h"
#include "orbelin/tables/xray_ff_table.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::setup {

using detail::listing;
using detail::put;
using detail::putf;
using detail::stop;
using orbelin::text::Write_Formatted;
using run::Run_Context;

namespace {

using run::U;

bool valid_param(const Run_Context& rc, int k) {
  return k >= 1 && k <= static_cast<int>(rc.Arrays.VLIM1.data.size()) - (1 - rc.Arrays.VLIM1.lower);
}

// The reciprocal-metric coefficient of cell slot s (0..5) in the slot order:
// GR11, GR22, GR33, 2 GR23, 2 GR13, 2 GR12.
float coefficient(const orbelin::crystal::Cell_Type& c, int s) {
  switch (s) {
    case 0:
      return c.GR[0][0];
    case 1:
      return c.GR[1][1];
    case 2:
      return c.GR[2][2];
    case 3:
      return 2.0f * c.GR[1][2];
    case 4:
      return 2.0f * c.GR[0][2];
    default:
      return 2.0f * c.GR[0][1];
  }
}

void Parameter_Limits(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  auto& w = rc.Arrays;
  if (m.Nre <= 0) return;
  put(rc, listing, "");
  put(rc, listing, " => The following parameter limits have been read:");
  put(rc, listing, "");
  const int lines = std::min(m.Nre, static_cast<int>(w.ILI.data.size()));
  for (int i = 1; i <= lines; ++i) {
    const int k = w.ILI(i);
    const float lo = valid_param(rc, k) ? w.VLIM1(k) : 0.0f,
                hi = valid_param(rc, k) ? w.VLIM2(k) : 0.0f;
    putf(rc, listing, "(A,I4,A,2F10.4,A,F10.4,I5)",
         {"  -> Parameter no.: ", k, " Limits: ", lo, hi, " Step for SA & BoundaryCond: ", w.DVX(i),
          w.JPOUT(i)});
  }
  if (!Convert_Cell_Limits(rc)) return;
  for (int ip = 1; ip <= m.NPATT; ++ip)
    for (int ph = 1; ph <= m.Nph; ++ph)
      for (int i = 1; i <= lines; ++i)
        for (int s = 0; s < 6; ++s) {
          const int k = w.ILI(i);
          if (k != 0 && m.phase_pattern(ph, ip).slot(model::Phase_Slot::Cell_A + s).number == k && valid_param(rc, k))
            putf(rc, listing, "(A,I4,A,2F12.5)",
                 {"  -> Modified internal limit for cell parameter no.: ", k,
                  " Limits: ", w.VLIM1(k), w.VLIM2(k)});
        }
}

// The settings of a Monte Carlo search (Cry 2) or a simulated-annealing run
// (Cry 3) in sentences (the signed Cry: a negative one reports nothing).
void Global_Optimisation_Settings(Run_Context& rc) {
  const model::PCR_Model& m = rc.Model;
  if (m.Cry == model::cry::Monte_Carlo) {
    put(rc, listing, "");
    putf(rc, listing, "(A,I7,A,I4,A)",
         {"  => A number of ", m.Nconfg, " random configurations will be tested on ", m.Num_Ref, " observations"});
    putf(rc, listing, "(A,I3,A)", {"     The best ", m.Nsolu, " solutions will be printed"});
    if (m.Nscalef != 0) put(rc, listing, "     The scale factor will be calculated automatically");
    return;
  }
  if (m.Cry != model::cry::Annealing) return;
  put(rc, listing, "");
  put(rc, listing, "  => SIMULATED ANNELING PARAMETERS    ");
  put(rc, listing, "");
  putf(rc, listing, "(A,F8.3)", {"  => The Initial temperature for SA is    :", m.T_ini});
  putf(rc, listing, "(A,F8.3)", {"  => The annealing parameter        is    :", m.Anneal});
  putf(rc, listing, "(A,F8.3)", {"  => The minimun accepted conf.(%)  is    :", m.Accept});
  putf(rc, listing, "(A,I8)", {"  => The maximum number of temperatures is:", m.NumTemps});
  put(rc, listing, m.InitConf == 0 ? "  => The initial configuration is selected at random"
                                   : "  => The initial configuration is read from PCR file");
  putf(rc, listing, "(A,I7,A,I4,A)",
       {"  => A number of ", m.NCyclM, " cycles/temperature will be performed on ", m.Num_Ref, " observations"});
  putf(rc, listing, "(A,I7,A)",
       {"  => A number of ", m.NumThCyc, " thermalization cycles will be performed before taking averages"});
  putf(rc, listing, "(A,I3,A)", {"     The best ", m.Nsolu, " solutions will be printed"});
  if (m.ISwap != 0) put(rc, listing, "  => Swaping of coordinates are allowed in this SAn run");
  if (m.Var_Real_Imag != 0) {
    std::string line = " => Coefficients allowed to switch Real/Imaginary:";
    for (int c : m.Real_Imag_Switch) line += Write_Formatted("(I4)", {c});
    put(rc, listing, line);
  }
  put(rc, listing, m.Nscalef != 0 ? "     The scale factor will be calculated automatically"
                                  : "     The scale factor is fixed (or in the parameter set)");
  put(rc, listing, m.NAlgor == 0 ? "     The Corana Algorithm is selected (variable steps)"
                                 : "     The steps in parameter space are fixed by user");
}

void Parameter_Names(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  auto& w = rc.Arrays;
  const int n = m.NPARAM;
  if (n > 0) {
    refine::Build_Param_Names(rc, n);
    if (m.Cry != model::cry::Refinement)
      for (int k = 1; k <= n; ++k) {
        std::string name = w.NAMPAR(k);
        const auto at = name.rfind("_ph1");
        if (at == std::string::npos) continue;
        name.resize(at);
        name.resize(20, ' ');
        std::string head = name.substr(0, 8);
        const std::string trimmed(orbelin::text::Trim_Right(head));
        head = std::string(8 - trimmed.size(), ' ') + trimmed;
        name.replace(0, 8, head);
        w.NAMPAR(k) = std::string(orbelin::text::Trim_Right(name));
      }
    const std::string dashes = "     " + std::string(62, '-');
    put(rc, listing, "");
    put(rc, listing, dashes);
    put(rc, listing, "      SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:");
    put(rc, listing, dashes);
    put(rc, listing, "");
    for (int ip = 1; ip <= m.NPATT; ++ip)
      for (int ph = 1; ph <= m.Nph; ++ph) {
        const model::Phase_Pattern_Record& pp = m.phase_pattern(ph, ip);
        const int laue = m.phase(ph).Laue;
        for (int s = 0; s < 6; ++s) {
          if (laue >= 8 && laue <= 12 && s != 0 && s != 2) continue;
          const int code = pp.slot(model::Phase_Slot::Cell_A + s).number;
          if (code >= 1 && code <= n) w.VALX(code) = pp.Phase_Cell[U(s)];
        }
      }
    for (int k = 1; k <= n; ++k)
      putf(rc, listing, "(5X,A,I4,A,A20,G18.8)",
           {" ->  Parameter number ", k, "   -> Symbolic Name: ", w.NAMPAR(k), w.VALX(k)});
  }
  put(rc, listing, "  ");
  run::Write_Msg(rc, " => End of preliminary calculations !");
}

// Without automatic numbering the count of refined parameters is the size
// of the normal equations: a codeword that numbers a parameter above it
// would leave its place out of them (never refined, yet shifted by the rules
// that follow the shifts of others), and the run would end as converged
// with the codewords written back for the next run.  Every place of the
// model goes through this check, which names each such codeword, its place,
// its line and the line of the count; true when there is one (the run then
// stops after the check of the matrix's holes, which such a number often
// leaves too).  A codeword of multiplier 0 (290.00) fixes its place
// whatever its number: it is no refined parameter and is left alone.
bool Numbers_Above_Count(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  const int n = m.NPARAM;
  if (m.Aut || n <= 0 || std::abs(m.Cry) >= model::cry::Monte_Carlo) return false;
  auto say = [&](const std::string& text) {
    run::Write_Msg(rc, text);
    putf(rc, listing, "(A)", {text});
  };
  constexpr int shown = 20;
  int found = 0, highest = 0;
  const std::string count_line = m.Refined_Count_Line > 0 ? " of line " + std::to_string(m.Refined_Count_Line) : "";
  model::For_All_Places_Name_Order(m, [&](const model::Place& p) {
    const int k = p.Number();
    if (k <= n || *p.code == 0.0f) return true;
    highest = std::max(highest, k);
    if (++found > shown) return true;
    const std::string code = refine::Codeword_Text(model::Encode_Codeword(k, *p.code, false));
    const auto line = m.Code_Lines.find(model::Key_Of(p));
    const std::string where = line != m.Code_Lines.end() ? ", line " + std::to_string(line->second) : "";
    say(" => Codeword " + code + " (" + std::string(orbelin::text::Trim(refine::Place_Name(m, p))) +
        where + ") numbers parameter " + std::to_string(k) + ", above the " + std::to_string(n) + count_line);
    return true;
  });
  if (found == 0) return false;
  if (found > shown) say(" => ... and " + std::to_string(found - shown) + " more codewords above " + std::to_string(n));
  say(" => The control file refines " + std::to_string(n) +
      " parameters (its \"Number of refined parameters\" line): a parameter numbered above them is in no "
      "equation; raise the count to " + std::to_string(highest) + " or renumber the codewords above it");
  return true;
}

// The cause of the matrix's holes: a number that only background points
// fixed in an excluded region carry (codewords that would refine them, not
// of multiplier 0) is named with them; for the others, the count line asks
// for more parameters than the codewords give, or the numbering skips one.
void Say_Why_Holes(Run_Context& rc, const std::vector<int>& holes) {
  const model::PCR_Model& m = rc.Model;
  auto say = [&](const std::string& text) {
    run::Write_Msg(rc, text);
    putf(rc, listing, "(A)", {text});
  };
  bool unexplained = false;
  for (const int k : holes) {
    std::vector<std::string> points;
    for (int i = 1; i <= m.NPATT; ++i) {
      const std::vector<float>& codes = m.pattern(i).Bkg_Fixed_Codes;
      for (std::size_t j = 0; j < codes.size(); ++j)
        if (const refine::Codeword_Parts c = refine::Split_Codeword(codes[j]); c.multiplier != 0.0f && c.number == k)
          points.push_back(detail::Fixed_Background_Point(m, i, static_cast<int>(j) + 1));
    }
    if (points.empty()) {
      unexplained = true;
      continue;
    }
    std::string text = " => Parameter " + std::to_string(k) + " is refined only by the ";
    for (std::size_t j = 0; j < points.size(); ++j) text += (j == 0 ? "" : ", and the ") + points[j];
    say(text + (points.size() > 1 ? ", which fixes them" : ", which fixes it") +
        ": move the point into the fitted range, or renumber the codewords and lower the count");
  }
  if (unexplained)
    say(" => The control file refines " + std::to_string(m.NPARAM) +
        " parameters (its \"Number of refined parameters\" line) but no codeword "
        "refines the number(s) above (a multiplier of 0, as in 290.00, fixes its place): "
        "renumber the codewords or lower the count");
}

void Coverage_Check(Run_Context& rc, bool numbers_above) {
  model::PCR_Model& m = rc.Model;
  Setup_State& st = Setup_Data(rc);
  const int n = m.NPARAM;
  if (std::abs(m.Cry) < model::cry::Monte_Carlo && n > 0) {
    // A place of multiplier 0 (codeword 290.00) is fixed: its number is in
    // no equation, and a parameter only such places carry would leave its
    // row of the matrix empty.
    std::vector<char> found(U(n + 1), 0);
    auto mark = [&](int k, float multiplier) {
      if (k < 1 || k > n || found[U(k)] || multiplier == 0.0f) return false;
      found[U(k)] = 1;
      return true;
    };
    for (int ph = 1; ph <= m.Nph; ++ph) st.phase(ph).Refined_Atom_Params = 0;
    for (const model::Pattern_Record& p : m.Patterns)
      for (const model::Param_Slot& s : p.Global) mark(s.number, s.code);
    for (int ip = 1; ip <= m.NPATT; ++ip)
      for (int ph = 1; ph <= m.Nph; ++ph)
        for (const model::Param_Slot& s : m.phase_pattern(ph, ip).Profile) mark(s.number, s.code);
    for (int ph = 1; ph <= m.Nph; ++ph) {
      const int first = m.atoms_before(ph) + 1;
      for (int a = first; a < first + m.phase(ph).Nat && a <= static_cast<int>(m.Atoms.size()); ++a)
        for (const model::Param_Slot& s : m.atom(a).Par)
          if (mark(s.number, s.code)) ++st.phase(ph).Refined_Atom_Params;
    }
    for (int ph = 1; ph <= m.Nph; ++ph)
      for (const model::Propagation_Vector& v : m.phase(ph).Vectors)
        for (std::size_t c = 0; c < v.Number.size(); ++c) mark(v.Number[c], v.Code[c]);
    for (int ph = 1; ph <= m.Nph; ++ph) {
      const int set = m.phase(ph).Domain_Set;
      if (set < 1 || set > 3) continue;
      for (const model::Domain_Entry& d : m.Domain_Sets[U(set - 1)].Domains)
        for (std::size_t e = 0; e < d.Number.size(); ++e)
          for (int k = 1; k <= n; ++k)
            if (d.Number[e] == static_cast<float>(k)) mark(k, d.Code[e]);
    }
    std::vector<int> holes;
    for (int k = 1; k <= n; ++k) {
      if (found[U(k)]) continue;
      run::Write_Msg_Num(rc, " => Hole in the matrix!, missing element:", k, 0.0f, 1);
      putf(rc, listing, "(A,I3,A)",
           {" => Hole in the matrix!, element ", k, "in the Normal matrix is missing"});
      holes.push_back(k);
    }
    if (!holes.empty()) {
      Say_Why_Holes(rc, holes);
      stop(rc, " Hole(s) in the Normal Matrix ");
    }
    if (numbers_above) stop(rc, " Codewords above the number of refined parameters ");
  }
  if (m.Cry != model::cry::Refinement) return;
  auto& w = rc.Arrays;
  for (int ip = 1; ip <= m.NPATT; ++ip) {
    const model::Pattern_Record& p = m.pattern(ip);
    if (p.Int) continue;
    for (int j = 1; j <= std::min(p.NPTS, static_cast<int>(w.VAR.rows)); ++j) {
      float& var = w.VAR(U(j), U(ip));
      if (var <= 1.0e-6f) {
        putf(rc, listing, "(A,I7,A,F14.4,A)",
             {" => Zero counts at step no.", j, " at 2theta/TOF/E(KeV): ", w.TXV(U(j), U(ip)),
              "  Intensity fixed to 1.0 and variance to 1E6"});
        w.Y(U(j), U(ip)) = 1.0f;
        var = 1.0e6f;
      }
    }
  }
}

// What the input needs of the point and reflection arrays: the points and
// the reflections of every pattern (a measured one holds both in its point
// arrays, and a Fourier-filtered background its transform), with the first
// pattern that passes each limit of the dimension file.
struct Array_Needs {
  long long points = 0, reflections = 0;
  int points_over = 0, reflections_over = 0, fourier_over = 0;
  bool counted_whole = true;  // no point and no reflection left uncounted in the arrays
  // The pattern whose point arrays need the most, with its points and
  // reflections (a measured pattern holds both there) or the points of its
  // Fourier-filtered background.
  int arrays_pattern = 0;
  long long arrays_points = 0, arrays_reflections = 0, arrays_fourier = 0;
};

Array_Needs array_needs(Run_Context& rc, bool measured, const model::Engine_Dimensions& given) {
  const model::PCR_Model& m = rc.Model;
  const data::Data_Input_State& st = data::Data_State(rc);
  Array_Needs n;
  for (int ip = 1; ip <= m.NPATT; ++ip) {
    const model::Pattern_Record& pat = m.pattern(ip);
    long long reflections = 0;
    for (int ph = 1; ph <= m.Nph; ++ph)
      reflections += m.phase_pattern(ph, ip).Reflection_Count + m.phase_pattern(ph, ip).Nrefl_Int;
    bool beyond = false;
    for (const auto& [place, count] : st.Reflections_Beyond_Limit)
      if (place.first == ip) {
        reflections += count;
        beyond = true;
      }
    long long slots = reflections;
    if (data::List_From_Top_Rows(m, ip)) {
      // A list from the top rows: below it the rows of its half-wavelength
      // companions, the k-th k rows below the list's last row (one row more
      // than their number), and in the single-crystal calculation the two
      // rows that keep the generated rows apart from those moved to the top.
      long long companions = 0;
      for (const auto& [place, count] : st.Companion_Rows)
        if (place.first == ip) companions += count;
      slots += companions + (companions > 0 ? 1 : 0) + (m.Cry == model::cry::Single_Crystal_Calculation ? 2 : 0);
    } else if (beyond || reflections > given.MaxREFLX) {
      // Reflections that did not all fit: the rows that hold them, by the
      // rows the last reflection of the pattern's last phase with any takes.
      int last_rows = 1;
      for (int ph = m.Nph; ph >= 1; --ph)
        if (const auto it = st.Last_Reflection_Rows.find({ip, ph}); it != st.Last_Reflection_Rows.end()) {
          last_rows = it->second;
          break;
        }
      slots = data::Rows_To_Hold(slots, last_rows);
    }
    if (slots > given.MaxREFLX && n.reflections_over == 0) n.reflections_over = ip;
    n.reflections = std::max(n.reflections, slots);
    const auto over = st.Points_Beyond_Limit.find(ip);
    const bool cut = over != st.Points_Beyond_Limit.end() && !over->second.kept;
    n.counted_whole = n.counted_whole && !cut && !beyond;
    const long long read = over != st.Points_Beyond_Limit.end() ? over->second.count : pat.NPTS;
    const long long points = !cut ? pat.NPTS : pat.Ste >= 2 ? std::max(1LL, read / pat.Ste) : read;
    const long long fourier = Setup_Data(rc).pattern(ip).Fourier_Points;
    const long long arrays = std::max(measured ? points + reflections + 1 : 0LL, fourier);
    if (arrays > n.points && arrays > read) {
      n.arrays_pattern = ip;
      n.arrays_points = points;
      n.arrays_reflections = measured ? reflections : 0;
      n.arrays_fourier = fourier;
    }
    n.points = std::max({n.points, read, arrays});
    if (fourier > given.MaxPOINT && n.fourier_over == 0) n.fourier_over = ip;
    if (read > given.MaxPOINT && n.points_over == 0) n.points_over = ip;
  }
  return n;
}

// The most reflections that reach one point of a pattern, as the first
// cycle will order them (its pattern and point), in a run that refines on
// profiles.
struct Overlap_Need {
  int pattern = 0, point = 0, count = 0;
};

Overlap_Need overlap_need(Run_Context& rc) {
  const model::PCR_Model& m = rc.Model;
  Overlap_Need need;
  if (std::abs(m.Cry) == model::cry::Monte_Carlo || std::abs(m.Cry) == model::cry::Annealing) return need;
  for (int ip = 1; ip <= m.NPATT; ++ip) {
    if (m.pattern(ip).Flag == 0 || m.pattern(ip).Int) continue;
    const profile::Overlap_Count c = profile::Count_Overlap(rc, ip);
    if (c.count > need.count) need = {ip, c.point, c.count};
  }
  return need;
}

// What a global search keeps in the room of MaxPOINT: for each phase it
// searches (those of integrated intensities in pattern 1) the scattering
// factor of every atom at every reflection, NATM x NREF; the largest.
long long search_points_need(Run_Context& rc) {
  const model::PCR_Model& m = rc.Model;
  const int cry = std::abs(m.Cry);
  if (cry != model::cry::Monte_Carlo && cry != model::cry::Annealing) return 0;
  const auto& beyond = data::Data_State(rc).Reflections_Beyond_Limit;
  long long need = 0;
  for (int ph = 1; ph <= m.Nph; ++ph) {
    const model::Phase_Pattern_Record& pp = m.phase_pattern(ph, 1);
    if (std::abs(pp.Irf) != model::irf::Integrated) continue;
    const auto over = beyond.find({1, ph});
    const long long reflections = pp.Nrefl_Int + (over != beyond.end() ? over->second : 0);
    need = std::max(need, reflections * m.phase(ph).Nat);
  }
  return need;
}

// The one check of the limits of the dimension file, at the end of the
// set-up.  Past a limit that it could raise the set-up went on with it
// raised, so that now every pattern's points and every phase's reflections
// are counted, and the reflections that reach each point as the first cycle
// will order them.  A need above a limit of the dimension file stops the
// run: the lines of each limit passed, then the figure to raise the first
// one to with every other limit the input needs, so that the dimension file
// is mended in one go.  (Points or reflections that the arrays could not be
// given room for, as those of a list kept from the top rows of the
// reflection arrays, are counted all the same; the overlap is then counted
// on those kept, a need not whole.)  What a global search will keep of its
// reflections is counted here too, so that the stop comes before any
// search starts.
void Limit_Check(Run_Context& rc, bool measured) {
  const model::Engine_Dimensions given = run::Given_Limits(rc);
  const Array_Needs n = array_needs(rc, measured, given);
  run::Note_Limit_Need(rc, "MaxREFLX", n.reflections);
  run::Note_Limit_Need(rc, "MaxPOINT", n.points);
  const long long searched = search_points_need(rc);
  run::Note_Limit_Need(rc, "MaxPOINT", searched);
  const Overlap_Need overlap = overlap_need(rc);
  run::Note_Limit_Need(rc, "MaxOVERL", overlap.count, n.counted_whole);
  struct Passed {
    std::string_view key;
    long long need;
    int limit;
  };
  const Passed limits[] = {{"MaxPOINT", run::Need_Of(rc, "MaxPOINT").value, given.MaxPOINT},
                           {"MaxREFLX", run::Need_Of(rc, "MaxREFLX").value, given.MaxREFLX},
                           {"MaxPARAM", run::Need_Of(rc, "MaxPARAM").value, given.MaxPARAM},
                           {"MaxOVERL", run::Need_Of(rc, "MaxOVERL").value, given.MaxOVERL}};
  const Passed* first = nullptr;
  for (const Passed& l : limits) {
    if (l.need <= l.limit) continue;
    if (first == nullptr) first = &l;
    for (const std::string& line : run::Need_Of(rc, l.key).cause) run::Write_Msg(rc, line);
    if (l.key == "MaxPOINT" && searched > l.limit)
      run::Write_Msg_Num(rc, "W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =",
                         static_cast<int>(std::min<long long>(searched, 2147483647)), 0.0f, 1);
    if (l.key == "MaxPOINT" && n.points_over != 0) {
      const data::Data_Input_State::Points_Beyond& over = data::Data_State(rc).Points_Beyond_Limit.at(n.points_over);
      const std::string a = " => Program can handle" + orbelin::text::Write_I(given.MaxPOINT, 5) + " points, ";
      const std::string b = orbelin::text::Write_I(over.count, 5) + " points were input";
      put(rc, listing, a);
      put(rc, listing, std::string(22, ' ') + b);
      run::Write_Msg(rc, a + b);
    } else if (l.key == "MaxPOINT" && n.arrays_pattern != 0 && searched <= l.limit) {
      // The point arrays of a pattern: its points and reflections, or its
      // Fourier-filtered background.
      const std::string P = std::to_string(n.arrays_pattern), limit = std::to_string(given.MaxPOINT);
      const std::string line =
          n.arrays_fourier > n.arrays_points + n.arrays_reflections
              ? " => Too many points: the Fourier-filtered background of pattern " + P + " needs " +
                    std::to_string(n.arrays_fourier) + " points, more than MaxPOINT (" + limit + ")"
              : " => Too many points: the point arrays of pattern " + P + " hold its " +
                    std::to_string(n.arrays_points) + " points and its " + std::to_string(n.arrays_reflections) +
                    " reflections, more than MaxPOINT (" + limit + ")";
      put(rc, listing, line);
      run::Write_Msg(rc, line);
    } else if (l.key == "MaxREFLX") {
      run::Write_Msg_Num(rc, " Too many reflections", given.MaxREFLX, 0.0f, 1);
      run::Write_Msg_Num(rc, " For pattern number: ", std::max(n.reflections_over, 1), 0.0f, 1);
    } else if (l.key == "MaxOVERL") {
      run::Write_Msg(rc, " Excessive peak overlap! (see *.OUT)");
      profile::List_Excessive_Overlap(rc, overlap.pattern, overlap.point, overlap.count);
    }
  }
  if (first == nullptr) return;
  run::Write_Raise_Limit(rc, first->key, first->need);
  if (first->key == "MaxPOINT") {
    if (n.points_over != 0) {
      const data::Data_Input_State::Points_Beyond& over = data::Data_State(rc).Points_Beyond_Limit.at(n.points_over);
      data::Stop_Run(rc, " Too many points ", data::Place_Text(over.file, 0, "number of points", std::to_string(over.count)));
    }
    stop(rc, n.fourier_over != 0 ? " You should diminish your maximum 2Theta/TOF/En ! "
                                 : " Too many reflections or too many points! ");
  }
  if (first->key == "MaxREFLX") stop(rc, " Too many reflections ");
  if (first->key == "MaxPARAM") stop(rc, " Too many refined parameters ");
  run::Stop_Warning_Box(rc, " Excessive peak overlap", 1);
  run::Stop_Program(rc, 1);
}

void Capacity_And_Scale(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  for (int ip = 1; ip <= m.NPATT; ++ip) {
    bool to_scale = false;
    for (int ph = 1; ph <= m.Nph; ++ph) {
      model::Phase_Pattern_Record& pp = m.phase_pattern(ph, ip);
      if (std::abs(m.phase(ph).Jbt) == model::jbt::Profile_Matching) {
        // The control file written at the end then reads the reflections
        // from the phase's reflection file: the screen says so.
        if (pp.Irf != 2 && m.pattern(ip).Flag != 0)
          run::Write_Msg(rc, " => Phase " + std::to_string(ph) + " is profile matching (Jbt " +
                                 std::to_string(m.phase(ph).Jbt) + "): Irf of pattern " + std::to_string(ip) +
                                 " set from " + std::to_string(pp.Irf) +
                                 " to 2; the control file written at the end reads the phase's reflections from "
                                 "the reflection file (.hkl) this run writes, and Irf 0 there regenerates them");
        pp.Irf = 2;
      }
      if (pp.Irf == model::irf::Integrated && m.Cry != model::cry::Single_Crystal_Calculation) to_scale = true;
    }
    bool domains = false;
    for (int ph = 1; ph <= m.Nph; ++ph) domains = domains || m.phase(ph).N_Domains != 0;
    // A global search starts from a configuration that is no model to judge
    // the scale by: its scales stay as given.
    if (!to_scale || domains || m.NPATT != 1 || m.pattern(ip).Uni == model::uni::Laue || std::abs(m.Cry) == model::cry::Monte_Carlo ||
        std::abs(m.Cry) == model::cry::Annealing)
      continue;
    // The reflections calculated once with the starting model.
    std::vector<float> ratio(model::NPHT, 0.0f);
    intensities::Observed_To_Calculated_Ratios(rc, ip, ratio);
    for (int ph = 1; ph <= std::min(m.Nph, model::NPHT); ++ph) {
      model::Phase_Pattern_Record& pp = m.phase_pattern(ph, ip);
      const float r = ratio[U(ph - 1)];
      // A phase whose calculated intensities vanish gives no estimate.
      if (pp.Irf != model::irf::Integrated || !(r > 0.0f) || std::abs(r - 1.0f) * 100.0f <= 50.0f) continue;
      const int jbt = m.phase(ph).Jbt;
      if (pp.slot(model::Phase_Slot::Scale).number != 0 || m.NPARAM == 0) {
        if (std::abs(jbt) == model::jbt::Magnetic) continue;
        for (const int s : model::Integrated_Scale_Numbers)
          if (pp.slot_at(s).number != 0) pp.slot_at(s).value *= r;
      } else if (jbt == model::jbt::Magnetic || jbt == model::jbt::Nuclear_Magnetic || jbt == model::jbt::Magnetic_Spherical || jbt == model::jbt::Nuclear_Magnetic_Spherical) {
        const float f = std::sqrt(r);
        const int first = m.atoms_before(ph) + 1;
        for (int a = first; a < first + m.phase(ph).Nat; ++a) {
          model::Atom_Record& at = m.atom(a);
          if (at.N_t != 1 && at.N_t != 3) continue;
          // The moment components (of spherical moments only the moduli).
          for (int k = 0; k < 6; ++k) {
            const model::Atom_Column c = model::Atom_Column::Rx + k;
            if (jbt < 0 && c != model::Atom_Column::Rmom && c != model::Atom_Column::Imon) continue;
            if (at.slot(c).number != 0) at.P(c) *= f;
          }
        }
      }
    }
  }
}

}  // namespace

bool Convert_Cell_Limits(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  auto& w = rc.Arrays;
  bool flag = false;
  const int lines = std::min(m.Nre, static_cast<int>(w.ILI.data.size()));
  // The direct limits as read: every conversion starts from them, and each
  // limited parameter is converted once, however many patterns share it.
  std::vector<float> lower(w.VLIM1.data), upper(w.VLIM2.data);
  std::vector<char> converted(w.VLIM1.data.size(), 0);
  auto idx = [&](int k) { return U(k - w.VLIM1.lower); };
  for (int ip = 1; ip <= m.NPATT; ++ip) {
    if (m.pattern(ip).Flag != 1) continue;
    for (int ph = 1; ph <= m.Nph; ++ph) {
      const model::Phase_Pattern_Record& pp = m.phase_pattern(ph, ip);
      std::array<float, 6> lo = pp.Phase_Cell, hi = pp.Phase_Cell;
      bool here = false;
      for (int i = 1; i <= lines; ++i)
        for (int s = 0; s < 6; ++s) {
          const int k = w.ILI(i);
          if (k == 0 || pp.slot(model::Phase_Slot::Cell_A + s).number != k || !valid_param(rc, k)) continue;
          here = flag = true;
          lo[U(s)] = lower[idx(k)];
          hi[U(s)] = upper[idx(k)];
        }
      if (!here) continue;
      orbelin::crystal::Cell_Type cl, cu;
      orbelin::crystal::Build_Crystal_Cell({lo[0], lo[1], lo[2]}, {lo[3], lo[4], lo[5]}, cl);
      orbelin::crystal::Build_Crystal_Cell({hi[0], hi[1], hi[2]}, {hi[3], hi[4], hi[5]}, cu);
      for (int i = 1; i <= lines; ++i)
        for (int s = 0; s < 6; ++s) {
          const int k = w.ILI(i);
          if (k == 0 || pp.slot(model::Phase_Slot::Cell_A + s).number != k || !valid_param(rc, k) || converted[idx(k)])
            continue;
          const float a = coefficient(cl, s), b = coefficient(cu, s);
          // Larger lengths give smaller coefficients, and an angle's
          // coefficient may fall or rise with it: the limits are the smaller
          // and the larger of the two.
          w.VLIM1(k) = std::min(a, b);
          w.VLIM2(k) = std::max(a, b);
          converted[idx(k)] = 1;
        }
      model::Phase_Record& r = m.phase(ph);
      for (int s = 0; s < 6; ++s) r.Cell_Limits_Saved[U(s)] = {lo[U(s)], hi[U(s)]};
      r.Cell_Limits_Kept = true;
    }
  }
  return flag;
}

void Set_Calculation_Modes(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  Setup_State& st = Setup_Data(rc);
  put(rc, listing, " ");
  for (auto& ph : st.Phases) ph.Calc_Mode = 0;
  for (auto& p : st.Patterns) p.Calc_Mode = 0;
  for (int ip = 1; ip <= m.NPATT && m.Opt; ++ip) {
    int& mode = st.pattern(ip).Calc_Mode;
    bool all7 = true;
    for (int ph = 1; ph <= m.Nph; ++ph)
      if (detail::contributes(m, ph, ip) && m.phase_pattern(ph, ip).Npr != model::npr::TCH_Pseudo_Voigt) all7 = false;
    if (all7) mode = 10;
    for (int ph = 1; ph <= m.Nph; ++ph) {
      if (!detail::contributes(m, ph, ip)) continue;
      const model::Phase_Record& r = m.phase(ph);
      const model::Phase_Pattern_Record& pp = m.phase_pattern(ph, ip);
      int& pm = st.phase(ph).Calc_Mode;
      pm = 0;
      const bool plain = r.Size_Model == 0 && r.Str == model::str::Models && r.Strain_Model == 0 &&
                         (pp.Npr == model::npr::Pseudo_Voigt || (pp.Npr == model::npr::TCH_Pseudo_Voigt && m.pattern(ip).Uni == model::uni::Two_Theta) || pp.Npr == model::npr::Axial_Pseudo_Voigt);
      const int jt = pp.Jtyp;
      if (r.Jbt == model::jbt::Rigid_Body) {
        if (jt == 0 || jt == 2)
          pm = 7;
        else if (std::abs(jt) == 1 || std::abs(jt) == 3)
          pm = 4;
      } else if (r.Jbt == model::jbt::Nuclear || std::abs(r.Jbt) == model::jbt::Profile_Matching || std::abs(r.Jbt) == model::jbt::Profile_Matching_Scaled) {
        if (jt == 0 || jt == 2)
          pm = plain ? 5 : 6;
        else if (jt == 1 || jt == 3)
          pm = plain ? 1 : 3;
      } else if (std::abs(r.Jbt) == model::jbt::Magnetic) {
        pm = 2;
      }
    }
    if (m.Nph > 0) {
      bool ones = true, fives = true;
      for (int ph = 1; ph <= m.Nph; ++ph) {
        ones = ones && st.phase(ph).Calc_Mode == 1;
        fives = fives && st.phase(ph).Calc_Mode == 5;
      }
      if (ones)
        mode += 1;
      else if (fives)
        mode += 5;
    }
  }
  for (int ip = 1; ip <= m.NPATT; ++ip) m.pattern(ip).Calc_Mode = st.pattern(ip).Calc_Mode;
  if (!m.Opt) {
    put(rc, listing, " => No optimization for routine tasks");
    return;
  }
  static constexpr const char* names[19] = {
      "CM_GENERAL     ", "CM_NEUTRONS_N  ", "CM_NEUTRONS_NM ", "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB ",
      "CM_XRAYS       ", "CM_XRAYS_MIC   ", "CM_XRAYS_RB    ", "CM_PROFILEMATCH", "CM_GENERAL     ",
      "CM_PSEUDO_VOIGT", "PV_NEUTRONS_N  ", "PV_NEUTRONS_NM ", "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB ",
      "PV_XRAYS       ", "PV_XRAYS_MIC   ", "PV_XRAYS_RB    ", "PV_PROFILEMATCH"};
  put(rc, listing, " => Optimizations for routine tasks applied:");
  for (int ip = 1; ip <= m.NPATT; ++ip) {
    const int mode = std::clamp(st.pattern(ip).Calc_Mode, 0, 18);
    putf(rc, listing, "(A,I3,A,A)", {" => Calculation mode for patter#: ", ip, "  ", names[mode]});
  }
  put(rc, listing, " ");
}

namespace detail {

void Final_Sequence(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  refine::Check_Phase_Refined_Flags(rc);
  Parameter_Limits(rc);
  Global_Optimisation_Settings(rc);
  Parameter_Names(rc);
  bool measured = true;
  for (int ip = 1; ip <= m.NPATT; ++ip) measured = measured && model::job::Is_X_Ray_Or_Neutron_Data(m.pattern(ip).Job);
  Limit_Check(rc, measured);
  if (!measured) return;
  Coverage_Check(rc, Numbers_Above_Count(rc));
  Capacity_And_Scale(rc);
  if (m.Sym == 1) run::Close_Channel(rc, sym_file);
  orbelin::tables::Release_Element_Table();
  orbelin::tables::Release_Anomalous_Table();
  orbelin::tables::Release_Magnetic_FF_Table();
  orbelin::tables::Release_Xray_FF_Table();
  Set_Calculation_Modes(rc);
  Setup_Data(rc).Complete = true;
}

}  // namespace detail
}  // namespace engine::setup
