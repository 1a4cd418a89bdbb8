// The lines after the last phase: limits of selected parameters, the Monte
// Carlo, simulated-annealing and single-crystal lines, the linear restraints,
// and the profile-intensity file of simulated annealing.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/control/reader_internal.h"
#include "engine/model/flag_codes.h"
#include "engine/run/dimension_file.h"
#include "engine/run/free_form.h"
#include "engine/run/run_files.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::control::detail {

using orbelin::text::FreeFormat_Error;
using orbelin::text::Trim_Right;

namespace {

int largest_limit_number(Reader& r) {
  int largest = 0;
  for (int j = 1; j <= r.m.Nre; ++j) largest = std::max(largest, r.rc.Arrays.ILI(j));
  return largest;
}

// The linear restraints, each read into its row of the model's list; an
// unreadable line, or the end of the file before the NLI restraints, ends
// the reading with the reader's message and a line naming the restraint
// (a run must not go on without restraints the file asks for, nor after
// lines read out of their places), a refused value ends the reading
// without its restraint.
void read_restraints(Reader& r) {
  PCR_Model& m = r.m;
  Values v;
  m.Restraints.clear();
  for (int i = 1; i <= m.NLI; ++i) {
    m.Restraints.emplace_back();
    const Line_Records row{&m, nullptr, nullptr, nullptr, m.Restraints.size() - 1};
    const auto refused = [&m] { m.Restraints.pop_back(); };
    bool ok = r.read_line(tail_lines::Restraint_Line, row, v);
    if (ok) {
      const Linear_Restraint& lr = m.Restraints.back();
      if (r.out_of("the number of terms of a linear restraint", lr.N, 0, 10)) return refused();
      if (lr.Sigma <= 0.0f) {
        r.fail(100, {" The sigma of linear restraint " + std::to_string(i) +
                     " must be above 0 -> line " + std::to_string(r.line())});
        return refused();
      }
      ok = r.read_line(tail_lines::Restraint_Terms_For(lr.N), row, v);
    }
    if (!ok) {
      const bool end = FreeFormat_Error.error_code == -1;
      r.add_message(" => Linear restraint " + std::to_string(i) + " of the " + std::to_string(m.NLI) +
                    " (NLI) not read: " +
                    (end ? "the file ends at line " : "unreadable line ") + std::to_string(r.line()));
      return refused();
    }
    const Linear_Restraint& lr = m.Restraints.back();
    for (int t = 0; t < lr.N; ++t)
      if (r.parameter_out_of("a parameter number of a linear restraint", lr.Param[static_cast<std::size_t>(t)], 0))
        return refused();
  }
}

}  // namespace

void Read_Tail_Lines(Reader& r) {
  PCR_Model& m = r.m;
  Work_Arrays& a = r.rc.Arrays;
  Values v;
  // Limits.
  if (m.Nre > 0) {
    for (int j = 1; j <= std::min(m.NPARAM, r.rc.Dims.MaxPARAM); ++j) {
      a.NUMPAR(j) = 0;
      a.VLIM1(j) = 0.0f;
      a.VLIM2(j) = 0.0f;
    }
    // The limits' values go to the work arrays: by entry j the parameter
    // number, the step (a negative one marked in VX) and the boundary
    // condition, by parameter number the limits and the name.
    // The name ends the line: one word, of which the first 8 characters
    // are kept.  The writer gives the names whole (up to 20 characters): the
    // rest of a longer one is no value of its own, so the line is counted
    // by its words.
    const Control_Line& limit = tail_lines::Limit_Line;
    Control_Line uncounted = limit;
    uncounted.counted = false;
    const std::string words = Line_Words(limit);
    for (int j = 1; j <= m.Nre; ++j) {
      std::string record;
      if (!r.data_record(record)) return;
      // The fields, and the numbers that follow the name.
      const std::vector<std::string> items = Free_Form_Items(record);
      const std::size_t fields = Field_Count(words);
      int found = static_cast<int>(std::min(items.size(), fields));
      float after = 0.0f;
      for (std::size_t k = fields; k < items.size() && Read_Free_Form(items[k], after); ++k) ++found;
      if (!r.take_values(record, uncounted, {&m}, v)) return;
      r.count_warning(Layout{limit.name, words}, found);
      const int number = Read_Value(v, limit, "number").i;
      if (r.parameter_out_of("the parameter number of a limit", number, 1)) return;
      const float step = Read_Value(v, limit, "step").f;
      a.ILI(j) = number;
      a.VLIM1(number) = Read_Value(v, limit, "low").f;
      a.VLIM2(number) = Read_Value(v, limit, "high").f;
      a.DVX(j) = std::fabs(step);
      if (step < 0.0f) a.VX(j) = 1.0f;
      a.JPOUT(j) = Read_Value(v, limit, "BoundCond").i;
      a.NAMPAR(number) = Read_Value(v, limit, "name").s;
      a.NUMPAR(number) = 1;
    }
  }
  if (std::abs(m.Cry) == model::cry::Monte_Carlo) {
    m.NPARAM = largest_limit_number(r);
    if (!r.read_line(control_lines::Monte_Carlo_Line, {&m}, v)) return;
  } else if (m.Cry == model::cry::Annealing) {
    m.NPARAM = largest_limit_number(r);
    const Control_Line& annealing = control_lines::Annealing_Line;
    if (!r.read_line(annealing, {&m}, v)) return;
    const float accept = v[Field_Index(annealing, "Accept")].f;
    m.Seeds.fill(m.Seed_Random);
    m.Accept_Negative = accept < 0.0f;
    m.Accept = std::fabs(accept);
    if (!r.read_line(control_lines::Annealing_Cycle_Line, {&m}, v)) return;
    if (!r.read_line(control_lines::Swap_Line, {&m}, v)) return;
    if (m.Var_Real_Imag != 0 && m.phase(1).Isy == model::isy::Basis_Functions) {
      if (r.out_of("Var-Real/Imag", m.Var_Real_Imag, -12, 12)) return;
      const std::string switches = Numbered_Fields("Sw", 1, m.Var_Real_Imag);
      if (!r.data("iiiiiiiiiiii", v, Layout{"the real-imaginary switches", switches})) return;
      m.Real_Imag_Switch.clear();
      for (int i = 0; i < m.Var_Real_Imag; ++i)
        m.Real_Imag_Switch.push_back(v[static_cast<std::size_t>(i)].i);
    }
    const int ipr = m.pattern(1).Ipr;
    if (ipr == -1 || ipr == -2) {
      Read_SPR_File(r, 1);
      if (!r.ok()) return;
    }
  } else if (m.Cry == model::cry::Single_Crystal_Calculation) {
    if (!r.data("fiiffi", v, Layout{"the single-crystal line", "Lambda itypd ipow Polarp Polarm UB_mat"})) return;
    Pattern_Record& p = m.pattern(1);
    m.SX_Lambda = v[0].f;
    p.itypd = v[1].i;
    p.ipow = v[2].i;
    m.Polarp = v[3].f;
    m.Polarm = v[4].f;
    if (v[5].i != 0) {
      for (int row = 0; row < 3; ++row) {
        Values u;
        if (!r.data("fff", u, Layout{"the row of the UB matrix", "UB(i,1) UB(i,2) UB(i,3)"})) return;
        for (int c = 0; c < 3; ++c)
          p.UB[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] = u[static_cast<std::size_t>(c)].f;
      }
      p.UB_Given = true;
    }
  }
  read_restraints(r);
}

namespace {

// The profile-intensity file as read, committed to the model on success.
struct SPR_Reading {
  int Npoi = 0;
  float Sum_Yobs = 0.0f, Mean_Sigma2 = 0.0f;
  std::vector<SPR_Point> Points;
};

}  // namespace

void Read_SPR_File(Reader& r, int pattern) {
  PCR_Model& m = r.m;
  const std::string name = run::Points_File_Name(r.rc, pattern);
  const std::string head = " Error reading the profile intensity file: " + name;
  orbelin::text::Text_Input in(Run_Path(r.rc, name));
  if (!in.is_open()) {
    r.fail(100, {head});
    return;
  }
  int line_no = 0;
  // Where a count above a limit stands, for the stop at the end of the
  // set-up.
  const auto place = [&] { return " The profile intensity file " + name + ", line " + std::to_string(line_no) + ": "; };
  auto fail_at = [&](const std::string& what) {
    r.fail(100, {head + ", line " + std::to_string(line_no) + ": " + what});
  };
  std::string line;
  auto next_line = [&]() {
    if (!orbelin::text::Read_Text_Line(in, line)) return false;
    ++line_no;
    return true;
  };
  if (!next_line() || !next_line()) return fail_at("the file ends before its counts");
  int counts[2] = {0, 0};
  if (!Read_Free_Form(std::string_view(line).substr(0, std::min<std::size_t>(line.size(), 80)),
                      std::span<int>(counts)))
    return fail_at("Npoi and Neff cannot be read");
  const int npoi = counts[0];
  int num_ref = m.Num_Ref == 0 ? counts[1] : m.Num_Ref;
  // A count above a limit of the dimension file raises the limit to it for
  // the rest of the set-up, whose last check stops the run naming every
  // limit the input needs; a limit that cannot be raised stops the reading.
  const auto beyond = [&](std::string_view key, long long value, const std::string& what) {
    const long long given = std::string_view("MaxPOINT") == key ? run::Given_Limits(r.rc).MaxPOINT
                                                                  : run::Given_Limits(r.rc).MaxREFLX;
    const std::string cause = what + " " + std::to_string(value) + " is above " + std::string(key) + " " +
                              std::to_string(given);
    if (run::Raise_Limit_For_Input(r.rc, key, value, {place() + cause}))
      return false;
    fail_at(cause);
    r.add_message(run::Raise_Limit_Text(r.rc, key, value));
    if (const std::string others = run::Other_Needs_Text(r.rc, key); !others.empty()) r.add_message(others);
    return true;
  };
  run::Note_Limit_Need(r.rc, "MaxPOINT", npoi, false);
  if (num_ref > r.rc.Dims.MaxREFLX && beyond("MaxREFLX", num_ref, "Num_Ref")) return;
  if (npoi > r.rc.Dims.MaxPOINT && beyond("MaxPOINT", npoi, "Npoi")) return;
  if (!next_line() || !next_line()) return fail_at("the file ends before its points");
  SPR_Reading s;
  s.Npoi = npoi;
  s.Points.assign(static_cast<std::size_t>(std::max(npoi, 0)), SPR_Point{});
  // The reflection numbers of each point: its slots are set once every
  // number is read, from the MaxREFLX that covers them.
  std::vector<std::array<int, 2>> numbers;
  double sum_sigma2 = 0.0;
  bool complete = true;
  for (int i = 1; i <= npoi; ++i) {
    // Nine values, going on with the next line when a line holds fewer.
    std::vector<std::string> items;
    while (items.size() < 9) {
      if (!next_line()) return fail_at("the file ends inside point " + std::to_string(i));
      for (std::string& item : Free_Form_Items(line)) items.push_back(std::move(item));
    }
    int nref[2] = {0, 0};
    float reals[5] = {0, 0, 0, 0, 0};
    bool ok = Read_Free_Form(items[2], nref[0]) && Read_Free_Form(items[3], nref[1]);
    for (int k = 0; ok && k < 5; ++k) ok = Read_Free_Form(items[static_cast<std::size_t>(4 + k)], reals[k]);
    if (!ok) return fail_at("the point line of point " + std::to_string(i) + " cannot be read");
    const int nref1 = nref[0], nref2 = nref[1];
    const int top = std::max(nref1, nref2);
    const std::string cause = place() + "reflection number " + std::to_string(top) + " is above MaxREFLX " +
                              std::to_string(run::Given_Limits(r.rc).MaxREFLX);
    const auto outside = [&] {
      return fail_at("reflection numbers outside 1 to " + std::to_string(run::Given_Limits(r.rc).MaxREFLX));
    };
    if (nref1 < 1 || nref2 < 1) return outside();
    if (nref2 < nref1 - 1) return fail_at("NRef2 is below NRef1 - 1");
    SPR_Point& p = s.Points[static_cast<std::size_t>(i - 1)];
    p.yobs = reals[0];
    p.sigma2 = reals[1];
    p.ycal = reals[2];
    p.backg = reals[3];
    p.Position = reals[4];
    const int n = nref2 - nref1 + 1;
    p.NRef_Count = n;
    p.jLPC_x_Omega.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    numbers.push_back({nref1, nref2});
    if (nref2 > num_ref) {
      s.Npoi = i - 1;
      complete = false;
      break;
    }
    // Only a point that is kept asks for room: the first one past Num_Ref
    // ends the points read.
    if (top > r.rc.Dims.MaxREFLX && !run::Raise_Limit_For_Input(r.rc, "MaxREFLX", top, {cause})) return outside();
    s.Sum_Yobs += p.yobs;
    sum_sigma2 += p.sigma2;
    // Contributions: eight fields of 12 columns from column 25 on.
    for (int first = 0; first < n; first += 8) {
      if (!next_line()) return fail_at("the file ends inside the contributions of point " + std::to_string(i));
      for (int k = 0; k < 8 && first + k < n; ++k) {
        const std::size_t col = 24 + 12 * static_cast<std::size_t>(k);
        const std::string field = col < line.size() ? line.substr(col, 12) : std::string();
        double value = 0.0;
        if (!orbelin::text::Read_F(field, 4, value))
          return fail_at("contribution " + std::to_string(first + k + 1) + " of point " +
                         std::to_string(i) + " cannot be read");
        p.jLPC_x_Omega[static_cast<std::size_t>(first + k)] = static_cast<float>(value);
      }
    }
  }
  (void)complete;
  const int max_reflx = r.rc.Dims.MaxREFLX;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    s.Points[i].Slot_First = std::max(max_reflx - numbers[i][1], 0) + 1;
    s.Points[i].Slot_Last = std::max(max_reflx - numbers[i][0], 0) + 1;
  }
  // The mean variance covers the points kept.
  s.Mean_Sigma2 = s.Npoi > 0 ? static_cast<float>(sum_sigma2 / s.Npoi) : 0.0f;
  m.Num_Ref = num_ref;
  m.Npoi = s.Npoi;
  m.Sum_Yobs = s.Sum_Yobs;
  m.Mean_Sigma2 = s.Mean_Sigma2;
  m.SPR_Points = std::move(s.Points);
}

}  // namespace engine::control::detail
