// The profile block of a phase, pattern by pattern: scale, widths, cell,
// preferred orientation and asymmetry, shift, size and strain sets, further
// parameters, cell constraints and special reflections; then the
// propagation vectors and chiral fractions of the phase.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/control/reader_internal.h"
#include "engine/control/write_pcr.h"
#include "engine/model/control_lines.h"
#include "engine/model/flag_codes.h"
#include "engine/physics/metric.h"
#include "engine/refine/cell_constraints.h"
#include "engine/run/boxes.h"
#include "engine/run/free_form.h"
#include "orbelin/reflections/propagation_vectors.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::control::detail {

namespace lines = model::profile_lines;

using orbelin::text::FreeFormat_Error;

namespace {

struct Block {
  Reader& r;
  int phase, pattern;
  Phase_Record& ph;
  Phase_Pattern_Record& pp;
  Pattern_Record& p;
  // A block of integrated data is read as for Strain-Model and Size-Model 0,
  // but the phase keeps the models that a powder pattern's lines gave: a
  // single-crystal pattern after a powder one must not wipe the powder
  // pattern's strain and size models from the model (and from the file
  // written at the end of the run).
  bool integrated() const {
    return std::abs(pp.Irf) == model::irf::Integrated ||
           r.m.Cry == model::cry::Single_Crystal_Calculation;
  }
  int strain_model() const { return integrated() ? 0 : ph.Strain_Model; }
  int size_model() const { return integrated() ? 0 : ph.Size_Model; }
};

// The words a line's values are counted against: every field of the line
// (the model integer after the places included), or for its codes line
// the places; none for a line that is not `counted`.
std::string counted_words(const Control_Line& line, bool codes) {
  if (!line.counted) return {};
  if (!codes) return Line_Words(line);
  std::string words;
  for (std::size_t i = 0; i < Place_Count(line); ++i) (words += words.empty() ? "" : " ") += line.fields[i].word;
  return words;
}

// The code of a place of the block's phase in its pattern, read from the
// line last read.
void take_code(Block& b, Phase_Slot s, float code) {
  b.pp.slot(s).code = code;
  b.r.note_slot(b.pp, Slot_Number(s));
}

// The values line of a line of places, read as `descriptor` gives it into
// the fields' members (the model integer after the places into its own; `v`
// keeps every value read); its codes line into the same places; both with
// one descriptor.  `counted` is the line whose fields the values are
// counted against, when the file holds more fields than the places read
// (the axial-divergence pair after the asymmetry, left unread without axial
// divergence).
bool values_line(Block& b, const Control_Line& line, std::string_view descriptor, Values& v,
                 const Control_Line* counted = nullptr) {
  const Control_Line& c = counted != nullptr ? *counted : line;
  const std::string words = counted_words(c, false);
  if (!b.r.data(descriptor, v, Layout{c.name, words, c.required, false, c.rest_whole})) return false;
  const Line_Records records{&b.r.m, &b.p, &b.ph, &b.pp};
  for (std::size_t i = 0; i < line.fields.size() && i < v.size(); ++i) Store(line.fields[i], records, v[i].i, v[i].f);
  return true;
}
bool codes_line(Block& b, const Control_Line& line, std::string_view descriptor,
                const Control_Line* counted = nullptr) {
  const Control_Line& c = counted != nullptr ? *counted : line;
  const std::string words = counted_words(c, true);
  Values v;
  if (!b.r.data(descriptor, v, Layout{c.name, words, c.required, true, c.rest_whole})) return false;
  for (std::size_t i = 0; i < Place_Count(line) && i < v.size(); ++i) take_code(b, Line_Place(line, i), v[i].f);
  return true;
}
bool line_pair(Block& b, const Control_Line& line, std::string_view descriptor) {
  Values v;
  return values_line(b, line, descriptor, v) && codes_line(b, line, descriptor);
}
// The same without a count (the last line of domain fractions).
bool uncounted_pair(Block& b, const Control_Line& line, std::string_view descriptor) {
  Values v;
  if (!b.r.data(descriptor, v)) return false;
  for (std::size_t i = 0; i < Place_Count(line) && i < v.size(); ++i) b.pp.slot(Line_Place(line, i)).value = v[i].f;
  if (!b.r.data(descriptor, v)) return false;
  for (std::size_t i = 0; i < Place_Count(line) && i < v.size(); ++i) take_code(b, Line_Place(line, i), v[i].f);
  return true;
}

// The same for `count` consecutive places from `first`, counted against
// `layout` when there is one (the lines of the further scale factors and
// domain fractions are not: their lengths follow the count of domains).
bool run(Block& b, std::string_view descriptor, Phase_Slot first, int count, const Layout* layout = nullptr) {
  Values v;
  if (!(layout != nullptr ? b.r.data(descriptor, v, *layout) : b.r.data(descriptor, v))) return false;
  for (int i = 0; i < count; ++i) b.pp.slot(first + i).value = v[static_cast<std::size_t>(i)].f;
  if (!(layout != nullptr ? b.r.data(descriptor, v, layout->codes_line()) : b.r.data(descriptor, v))) return false;
  for (int i = 0; i < count; ++i) take_code(b, first + i, v[static_cast<std::size_t>(i)].f);
  return true;
}

// The strain parameters Strain(k+1).. of `count` places from Str1 + k, by
// their listing names.
bool strain_run(Block& b, int k, int count) {
  const model::Place_Run& strain = model::place_runs::Strain;
  const std::string names = Numbered_Fields(strain.stem, strain.number + k, count);
  const Layout layout{"the strain parameters", names};
  return run(b, std::string(static_cast<std::size_t>(count), 'f'), strain.first + k, count, &layout);
}

// The generalised size parameters (quadratic form).
bool quadratic_size(Block& b) {
  constexpr Layout layout{"the quadratic-form size parameters", "h2 k2 l2 2hk 2hl 2kl"};
  return run(b, "ffffff", Phase_Slot::Size, 6, &layout);
}

// A direction h k l (no codes): the shift axis, the platelet-needle vector
// or the axial strain vector.
bool direction(Block& b, std::array<float, 4>& axis, std::string_view name) {
  Values v;
  if (!b.r.data("fff", v, Layout{name, "h k l"})) return false;
  axis = {v[0].f, v[1].f, v[2].f, 0.0f};
  return true;
}

// The groups of a set of coefficients (engine/model/control_lines.h), each a
// values line and a codes line counted against the group's coefficients.
bool coefficient_sets(Block& b, const std::vector<Coefficient_Set>& sets) {
  Values v;
  for (const Coefficient_Set& set : sets) {
    Phase_Slot slot = set.first;
    for (const Coefficient_Group& g : set.groups) {
      const std::string names = Group_Names(g);
      const std::string descriptor(static_cast<std::size_t>(g.count), 'f');
      const Layout values{set.name, names};
      if (!b.r.data(descriptor, v, values)) return false;
      for (int i = 0; i < g.count; ++i) b.pp.slot(slot + i).value = v[static_cast<std::size_t>(i)].f;
      if (!b.r.data(descriptor, v, values.codes_line())) return false;
      for (int i = 0; i < g.count; ++i) take_code(b, slot + i, v[static_cast<std::size_t>(i)].f);
      for (int i = g.count; i < g.read; ++i) b.pp.slot(slot + i).value = b.pp.slot(slot + i).code = 0.0f;
      slot = slot + g.count;
    }
  }
  return true;
}

// The hkl-dependent shift set chosen by ModS.
bool shift_set(Block& b) {
  const int mods = b.ph.ModS;
  if (std::abs(mods) == 1) return direction(b, b.ph.Shift_Axis, "the shift axis");
  if (mods <= -2 && mods >= -10) {
    b.ph.Shift_Conditions.clear();
    for (std::size_t i = 0; i < static_cast<std::size_t>(-mods); ++i) {
      Values v;
      b.ph.Shift_Conditions.emplace_back();
      if (!b.r.read_line(model::phase_lines::Shift_Condition_Line, {&b.r.m, &b.p, &b.ph, &b.pp, i}, v)) {
        b.ph.Shift_Conditions.pop_back();
        return false;
      }
    }
    return true;
  }
  if (mods < -10 && mods != -102) {
    b.r.fail(100, {" Too many shift conditions! "});
    return false;
  }
  return coefficient_sets(b, Shift_Coefficients(mods));
}

bool size_set(Block& b) {
  const int sm = b.size_model();
  if (std::abs(sm) == 1) return direction(b, b.ph.Size_Axis, "the platelet-needle vector");
  if (sm <= -2 && sm >= -9) {
    b.ph.General_Size_Count = 0;
    b.ph.Size_Conditions.clear();
    for (std::size_t i = 0; i < static_cast<std::size_t>(-sm); ++i) {
      Values v;
      b.ph.Size_Conditions.emplace_back();
      if (!b.r.read_line(model::phase_lines::Size_Condition_Line, {&b.r.m, &b.p, &b.ph, &b.pp, i}, v)) {
        b.ph.Size_Conditions.pop_back();
        return false;
      }
      const Size_Condition& c = b.ph.Size_Conditions.back();
      if (c.R[0] == 0.0f && c.R[1] == 0.0f && c.R[2] == 0.0f) ++b.ph.General_Size_Count;
    }
    return true;
  }
  if (std::abs(sm) >= 15 && sm != 30 && sm != -30) return coefficient_sets(b, Size_Coefficients(sm));
  return true;
}

// The strain coefficients chosen by Strain-Model for Str 1, -1 and 4.
bool strain_table(Block& b) {
  const int model = b.strain_model();
  const bool harmonics = b.ph.Str == model::str::Spherical_Harmonics;
  if (model == 0) return strain_run(b, 3, 6) && strain_run(b, 9, 6);
  if (!((model >= 1 && model <= 14) || model == -2)) return true;
  return coefficient_sets(b, Strain_Coefficients(model, harmonics));
}

bool size_and_strain(Block& b) {
  const int str = b.ph.Str;
  if (str <= 1 || str == 4)
    if (!size_set(b)) return false;
  if (str == 0) {
    if (b.strain_model() == 7 && !direction(b, b.ph.Strain_Axis, "the axial strain vector")) return false;
    if (b.strain_model() > 8 && !strain_run(b, 3, 5)) return false;
  }
  if (str == 2 || b.size_model() == 30)
    if (!quadratic_size(b)) return false;
  if (std::abs(str) == 1 || str == 4) {
    if (str == -1 && !quadratic_size(b)) return false;
    if (!strain_table(b)) return false;
  }
  if (str == 3) return quadratic_size(b) && strain_run(b, 3, 6) && strain_run(b, 9, 6);
  return true;
}

// The cell of a |Jbt| 3 phase compared with the cell of its reflection file.
void cell_check(Block& b) {
  const std::string& name = b.ph.Reflection_Files[static_cast<std::size_t>(b.pattern - 1)];
  if (name.empty()) return;
  orbelin::text::Text_Input in(Run_Path(b.r.rc, name));
  if (!in.is_open()) {
    Stop_Warning_Box(b.r.rc, " => Error opening the file " + name + " when checking cell parameters", 0);
    return;
  }
  std::string line;
  std::getline(in, line);
  if (!std::getline(in, line)) return;
  const std::size_t at = line.find("CELL:");
  if (at == std::string::npos) return;
  float cell[6] = {0, 0, 0, 0, 0, 0};
  if (!Read_Free_Form(std::string_view(line).substr(at + 5), std::span<float>(cell))) return;
  float diff = 0.0f;
  for (int i = 0; i < 6; ++i) diff += std::fabs(cell[i] - b.pp.value(Phase_Slot::Cell_A + i));
  if (diff > 4.0f)
    for (int i = 0; i < 6; ++i) b.pp.slot(Phase_Slot::Cell_A + i).value = cell[i];
}

// The scale lines: the scale factors of integrated intensities, or the
// scale line with its strain model; then Sc7..Sc24 (or the further domain
// fractions) as runs of the scale places.
bool scale_lines(Block& b) {
  Reader& r = b.r;
  Phase_Record& ph = b.ph;
  Phase_Pattern_Record& pp = b.pp;
  Pattern_Record& p = b.p;
  const int npr = b.pp.Npr;
  const bool sx = std::abs(b.pp.Irf) == model::irf::Integrated ||
                  b.r.m.Cry == model::cry::Single_Crystal_Calculation;
  Values v;
  // Shape1 and the three strain places of the scale line.
  auto clear_shape_and_strain_codes = [&] {
    for (int k = 0; k < 4; ++k) pp.slot(Phase_Slot::Shape1 + k).code = 0.0f;
  };
  if (sx) {
    // With no domains the six scale factors and their count, which may be
    // left out (the writer leaves it out when it is 0); with a negative
    // count of domains the six factors alone.  With N domains the scale and
    // the fractions f1..fN (f1..f5 from seven domains on), their codes those
    // of the scale and f1..f(N-1): fN, the rest of 1, has none.
    const int nd = ph.N_Domains;
    const std::string factors = Line_Words(lines::Scales);
    const int shown = nd <= 6 ? nd : 5;
    const std::string values_words = nd == 0  ? factors + " Num_ScaleFact"
                                     : nd < 0 ? factors
                                              : "Scale " + Numbered_Fields("f", 1, shown);
    const std::string codes_words = nd <= 0 ? factors
                                    : "Scale" + std::string(shown > 1 || nd > 6 ? " " : "") +
                                          Numbered_Fields("f", 1, nd <= 6 ? nd - 1 : 5);
    const Layout scales{lines::Scales.name, values_words, nd == 0 ? 6 : -1};
    if (!r.data(nd == 0 ? "ffffffi" : "ffffff", v, scales)) return false;
    for (std::size_t i = 0; i < Place_Count(lines::Scales); ++i) pp.slot(Line_Place(lines::Scales, i)).value = v[i].f;
    if (ph.N_Domains == 0) {
      pp.Num_ScaleFact = v[6].i;
      if (r.out_of("Num_ScaleFact", pp.Num_ScaleFact, 0, 24)) return false;
    }
    Values c;
    if (!r.data("ffffff", c, Layout{lines::Scales.name, codes_words, -1, true})) return false;
    for (std::size_t i = 0; i < Place_Count(lines::Scales); ++i) take_code(b, Line_Place(lines::Scales, i), c[i].f);
  } else {
    // Strain-Model into its member.
    if (!values_line(b, lines::Scale_CW, "ffffffi", v)) return false;
    if (npr < 4 || npr == 7) {
      pp.slot(Phase_Slot::Shape1).value = 0.0f;
      clear_shape_and_strain_codes();
    }
    if (npr == 5) pp.slot(Phase_Slot::Shape1).value = std::max(pp.value(Phase_Slot::Shape1), 1.0e-5f);
    if (!codes_line(b, lines::Scale_CW, "ffffff")) return false;
    if (npr < 4) clear_shape_and_strain_codes();
  }
  // Sc7..Sc24 (or the further domain fractions): runs of the scale places,
  // six a line.  The lines of domain fractions are not counted: their
  // lengths follow the count of domains (the last one may end early, or
  // carry the fraction that is the rest of 1, not read).
  const bool domains_sx = std::abs(pp.Irf) == model::irf::Integrated;
  const int nsf = pp.Num_ScaleFact, nd = ph.N_Domains;
  const bool fractions = nd > 6 && domains_sx;
  for (int k = 6; k < 18; k += 6) {
    if (!(nsf > k || (nd > k && domains_sx))) break;
    const std::string names = Numbered_Fields("Sc", k + 1, 6);
    const Layout scales{lines::Scales.name, names};
    if (!run(b, "ffffff", lines::Scale_Place(static_cast<std::size_t>(k)), 6, fractions ? nullptr : &scales))
      return false;
  }
  // Sc19..Sc24 are not consecutive places (Sc22 follows the x-Lambda/2
  // place): their line names them.
  if (nsf > 18 || (nd > 18 && domains_sx))
    if (!(fractions ? uncounted_pair(b, lines::Scales_Last, "ffffff") : line_pair(b, lines::Scales_Last, "ffffff")))
      return false;
  if (std::abs(ph.Jbt) == model::jbt::Profile_Matching && p.Uni == model::uni::Time_Of_Flight)
    pp.slot(Phase_Slot::Extinc) = {0.0f, 0.0f, pp.slot(Phase_Slot::Extinc).number};
  return true;
}

// The width lines: the extinction line of integrated intensities, or the
// width line with its size model (checked between the values and the
// codes), and the right-side or gamma widths.
bool width_lines(Block& b) {
  Reader& r = b.r;
  Phase_Record& ph = b.ph;
  Phase_Pattern_Record& pp = b.pp;
  Pattern_Record& p = b.p;
  const int npr = b.pp.Npr;
  const bool sx = std::abs(b.pp.Irf) == model::irf::Integrated ||
                  b.r.m.Cry == model::cry::Single_Crystal_Calculation;
  Values v;
  if (sx) {
    // Ext-Model into its member.
    if (!values_line(b, lines::Extinction, "fffffffi", v)) return false;
    if (!codes_line(b, lines::Extinction, "fffffff")) return false;
    if (ph.Ext_Model == 0 && std::fabs(pp.slot(Phase_Slot::Ext1).code) > 0.001f) ph.Ext_Model = 1;
  } else {
    // Size-Model into its member; the check of the widths comes between
    // the values and the codes.
    if (!values_line(b, lines::Width_CW, "fffffffi", v)) return false;
    float sum = 0.0f;
    for (std::size_t i = 0; i < Place_Count(lines::Width_CW); ++i) sum += std::fabs(v[i].f);
    if (sum < 1.0e-6f && p.Res == model::res::None) {
      // The width line's own terms: the Gaussian sigmas and Xt, Yt of time
      // of flight, the Caglioti and Lorentzian terms otherwise.
      const char* terms = p.Uni == model::uni::Time_Of_Flight ? "Sig-2,Sig-1,Sig-0,Xt,Yt .." : "U,V,W,X,Y ..";
      r.fail(100, {" Zero half-width parameters for phase" + I_Text(b.phase, 2) +
                       " and NO resolution-file provided! ",
                   std::string(" Please provide a resolution file (Res/=0) or give appropriate values for ") +
                       terms});
      return false;
    }
    if (!codes_line(b, lines::Width_CW, "fffffff")) return false;
  }
  if (std::abs(pp.Irf) != model::irf::Integrated &&
      (npr == 11 || p.Uni == model::uni::Time_Of_Flight))
    if (!line_pair(b,
                   p.Uni == model::uni::Time_Of_Flight ? lines::Gamma_TOF
                                                       : lines::Right_Widths,
                   "fffff"))
      return false;
  return true;
}

// A cell whose written form would not read back: an edge that the control
// file written at the end gives as 0 (1e-30 in F11.6 is "0.000000", which
// the next run refuses; an edge too wide for its field is written in full
// and reads back), or angles and edges, as written, that leave no volume:
// the angles of a flat cell (120, 120, 120) or a volume below 0.0001 A^3,
// which the listings write as 0.
bool cell_reads_back(Block& b, const Values& v) {
  Reader& r = b.r;
  std::array<double, 6> written{};
  std::array<std::string, 6> texts{};
  for (std::size_t i = 0; i < 6; ++i) {
    texts[i] = std::string(orbelin::text::Trim(Written_Real(v[i].f, lines::Cell.fields[i].format)));
    float back = 0.0f;
    if (!Read_Free_Form(texts[i], back)) back = 0.0f;
    written[i] = back;
  }
  const std::string phase = " of phase " + std::to_string(b.phase), line = " -> line " + std::to_string(r.line());
  for (std::size_t i = 0; i < 3; ++i) {
    if (written[i] > 0.0) continue;
    std::ostringstream value;
    value << v[i].f;
    r.fail(
        100,
        {" The cell edge " + std::string(lines::Cell.fields[i].word) + " = " + value.str() + phase +
             " would be written as " + texts[i] + " in its field (" +
             std::string(lines::Cell.fields[i].format) + ")" + line,
         " The control file written at the end of the run would give no edge there: cell edges are "
         "given in Angstrom"});
    orbelin::text::FreeFormat_Error.line_number = r.line();
    return false;
  }
  const double deg = 3.14159265358979323846 / 180.0;
  const double ca = std::cos(written[3] * deg), cb = std::cos(written[4] * deg), cg = std::cos(written[5] * deg);
  const double root = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  const double volume = root > 0.0 ? written[0] * written[1] * written[2] * std::sqrt(root) : 0.0;
  if (root > 1.0e-12 && volume >= 1.0e-4) return true;
  std::ostringstream value;
  value << volume;
  r.fail(100, {" The cell" + phase + " has the volume " + value.str() + " A^3" + line,
               " (from its edges and angles as written): no cell a run can hold"});
  orbelin::text::FreeFormat_Error.line_number = r.line();
  return false;
}

// The cell: its line's comment from "#" on, and the check against the
// reflection file, between the values and the codes.
bool cell_line(Block& b) {
  Reader& r = b.r;
  Phase_Record& ph = b.ph;
  Phase_Pattern_Record& pp = b.pp;
  Values v;
  std::string cell_line;
  const std::string words = Line_Words(lines::Cell);
  if (!r.data("ffffff", v, Layout{lines::Cell.name, words}, &cell_line)) return false;
  for (std::size_t i = 0; i < Place_Count(lines::Cell); ++i) pp.slot(Line_Place(lines::Cell, i)).value = v[i].f;
  // A cell edge not above 0 (or not a number) gives no metric: the run
  // would go on with infinite and undefined values.  The control-file
  // editor reads such a file as it stands, to be mended.
  for (std::size_t i = 0; i < 3 && !r.for_edit; ++i) {
    if (v[i].f > 0.0f && std::isfinite(v[i].f)) continue;
    const char* edge[3] = {"a", "b", "c"};
    std::ostringstream value;
    value << v[i].f;
    r.fail(100, {" The cell edge " + std::string(edge[i]) + " = " + value.str() + " of phase " +
                     std::to_string(b.phase) + " is not above 0 -> line " + std::to_string(r.line())});
    orbelin::text::FreeFormat_Error.line_number = r.line();
    return false;
  }
  if (!r.for_edit && !cell_reads_back(b, v)) return false;
  if (b.pattern == 1) {
    const std::size_t hash = cell_line.find('#');
    if (hash != std::string::npos) ph.Cell_Info = Cut(cell_line.substr(hash), 80);
  }
  if (std::abs(ph.Jbt) == model::jbt::Profile_Matching_Scaled) cell_check(b);
  if (!codes_line(b, lines::Cell, "ffffff")) return false;
  return true;
}

// The x-Lambda/2 line of integrated intensities, or the preferred
// orientation and asymmetry (time of flight keeps only the orientation of
// the axial line), the phase shifts and the multi-axial orientation.
bool orientation_lines(Block& b) {
  Reader& r = b.r;
  Phase_Pattern_Record& pp = b.pp;
  Pattern_Record& p = b.p;
  const int npr = b.pp.Npr;
  const bool sx = std::abs(b.pp.Irf) == model::irf::Integrated ||
                  b.r.m.Cry == model::cry::Single_Crystal_Calculation;
  Values v;
  if (sx) {
    for (const Phase_Slot s : Line_Places(lines::Cell)) pp.slot(s).code = 0.0f;
    if (!line_pair(b, lines::X_Lambda2, "fffff")) return false;
  } else {
    // Preferred orientation and asymmetry; time of flight keeps only the
    // orientation of the axial line.
    if (npr == 7) {
      // Time of flight writes the six values of its pulse-shape line there.
      const Control_Line& axial = lines::Orientation_Asymmetry_Axial;
      const Control_Line* counted = p.Uni == model::uni::Time_Of_Flight ? &lines::Orientation_Shape_TOF : nullptr;
      if (!values_line(b, axial, "ffffffff", v, counted) || !codes_line(b, axial, "ffffffff", counted))
        return false;
      if (p.Uni == model::uni::Time_Of_Flight)
        for (const Phase_Slot s : Line_Places(lines::Orientation_Asymmetry_Axial))
          if (s != Phase_Slot::Pref1 && s != Phase_Slot::Pref2) pp.slot(s) = {0.0f, 0.0f, pp.slot(s).number};
    } else {
      // The set-up's messages name the lines of the pulse terms.
      const Control_Line& shape = p.Uni == model::uni::Time_Of_Flight
                                           ? lines::Orientation_Shape_TOF
                                           : lines::Orientation_Asymmetry;
      // Without axial divergence the line may still carry the S_L and D_L
      // of the axial line, not read: six values or all eight.
      Control_Line axial = lines::Orientation_Asymmetry_Axial;
      axial.required = static_cast<int>(Place_Count(lines::Orientation_Asymmetry));
      axial.rest_whole = true;
      const Control_Line* counted = p.Uni == model::uni::Time_Of_Flight ? nullptr : &axial;
      if (!values_line(b, shape, "ffffff", v, counted)) return false;
      if (p.Uni == model::uni::Time_Of_Flight) pp.Shape_Line = r.line();
      if (!codes_line(b, shape, "ffffff", counted)) return false;
    }
    if (p.Uni == model::uni::Time_Of_Flight && npr == 10) {
      if (!values_line(b, lines::Thermal_Shape_TOF, "ffffff", v)) return false;
      pp.Thermal_Shape_Line = r.line();
      if (!codes_line(b, lines::Thermal_Shape_TOF, "ffffff")) return false;
    }
    if (pp.Ph_Shift != 0)
      if (!line_pair(b, lines::Phase_Shifts, "fff")) return false;
    if (p.Nor == model::nor::Modified_March) {
      if (pp.slot(model::Phase_Slot::Pref1).value < 1.0e-5f) pp.slot(model::Phase_Slot::Pref1).value = 1.0f;
    } else if (p.Nor == model::nor::March_Dollase_Multiaxial ||
               p.Nor == model::nor::March_Dollase_Numeric) {
      // N_Int_steps may be left out where 0 stands for 20 steps.
      const Layout axes_count{"the preferred-orientation axes count", "naxes N_Int_steps",
                              p.Nor == model::nor::March_Dollase_Numeric ? 1 : 2};
      if (!r.data("ii", v, axes_count)) return false;
      pp.naxes = v[0].i;
      pp.N_Int_steps = v[1].i;
      if (pp.N_Int_steps == 0 && p.Nor == model::nor::March_Dollase_Numeric) pp.N_Int_steps = 20;
      // The azimuthal mean of the multi-axial model averages over these
      // steps: a negative count leaves it nothing to average.
      if (p.Nor == model::nor::March_Dollase_Numeric &&
          r.out_of("N_Int_steps", pp.N_Int_steps, 1, 1000000))
        return false;
      if (pp.naxes > 5) {
        r.fail(-2, {"  Maximum 5 preferred orientation directions"});
        return false;
      }
      if (r.out_of("naxes", pp.naxes, 0, 5)) return false;
      pp.PO_Axes.clear();
      for (int i = 1; i <= pp.naxes; ++i) {
        if (!r.data("fffffff", v, Layout{"the preferred-orientation axis", "h k l MD-r code Fraction code"}))
          return false;
        pp.PO_Axes.push_back({{v[0].f, v[1].f, v[2].f, 0.0f}});
        pp.slot(Phase_Slot::PO_Axes + 2 * (i - 1)) = {v[3].f < 1.0e-5f ? 1.0f : v[3].f, v[4].f, 0};
        pp.slot(Phase_Slot::PO_Axes + (2 * (i - 1) + 1)) = {v[5].f, v[6].f, 0};
        for (int k = 0; k < 2; ++k) r.note_slot(pp, Slot_Number(Phase_Slot::PO_Axes + (2 * (i - 1) + k)));
      }
      // The last axis's fraction is the rest of 1.
      if (pp.naxes >= 1) pp.slot(Phase_Slot::PO_Axes + (2 * (pp.naxes - 1) + 1)).code = 0.0f;
    }
  }
  return true;
}

// The second wavelength's widths, the shape line, the shifts, size and
// strain.
bool shape_shift_lines(Block& b) {
  Reader& r = b.r;
  Phase_Record& ph = b.ph;
  Phase_Pattern_Record& pp = b.pp;
  Pattern_Record& p = b.p;
  const int npr = b.pp.Npr;
  Values v;
  if (p.Ratio_Negative)
    if (!line_pair(b, lines::Lambda2_Widths, "fff")) return false;
  // The value-code lines: each place's value followed by its code.
  auto value_code_line = [&](const Control_Line& line) {
    const std::string words = Line_Words(line);
    if (!r.data(Line_Descriptor(line), v, Layout{line.name, words})) return false;
    for (std::size_t i = 0; i < Place_Count(line); ++i)
      pp.slot(Line_Place(line, i)) = {v[2 * i].f, v[2 * i + 1].f, pp.slot(Line_Place(line, i)).number};
    return true;
  };
  if (npr == 4 || npr > 7)
    if (!value_code_line(lines::Shape)) return false;
  if (ph.Sol == 1) {
    // ModS into its member.
    if (!values_line(b, lines::Shift, "fffi", v)) return false;
    if (!codes_line(b, lines::Shift, "fff")) return false;
    if (!shift_set(b)) return false;
  }
  if (!size_and_strain(b)) return false;
  if (b.strain_model() != 0 && npr >= 7)
    if (!value_code_line(lines::Lorentzian_Strain)) return false;
  return true;
}

// The further parameters of a rigid-body phase.
bool further_parameters(Block& b) {
  Reader& r = b.r;
  Phase_Record& ph = b.ph;
  Phase_Pattern_Record& pp = b.pp;
  Values v;
  if (ph.Furth != 0 && std::abs(ph.Jbt) == model::jbt::Rigid_Body) {
    if (ph.Furth > 0) {
      ph.Further.assign(static_cast<std::size_t>(ph.Furth), Further_Parameter{});
      for (std::size_t i = 0; i < ph.Further.size(); ++i)
        if (!r.read_line(model::phase_lines::Further_Parameter_Line, {&r.m, &b.p, &ph, &pp, i}, v)) return false;
    }
    ph.Further_Slot_End = Slot_Number(Phase_Slot::Further) - 1 + ph.Furth;
  }
  return true;
}

// The cell constraints, and the reciprocal lengths of the directions.
void cell_constraints(Block& b) {
  Reader& r = b.r;
  Phase_Record& ph = b.ph;
  Phase_Pattern_Record& pp = b.pp;
  Pattern_Record& p = b.p;
  refine::Current_Cell cell;
  for (std::size_t i = 0; i < 6; ++i) cell.Cell[i] = pp.value(Line_Place(lines::Cell, i));
  refine::Cell_Constraints_By_System(r.rc, b.phase, b.pattern, cell);
  pp.Phase_Cell = cell.Cell;
  for (std::size_t i = 0; i < 6; ++i) pp.slot(Line_Place(lines::Cell, i)).value = cell.Metric[i];
  const auto& c = cell.Metric;
  pp.PO_Q = physics::Inverse_D2(c, pp.Pr1, pp.Pr2, pp.Pr3);
  for (auto* axis : {&ph.Strain_Axis, &ph.Size_Axis, &ph.Shift_Axis})
    (*axis)[3] = physics::Inverse_D2(c, (*axis)[0], (*axis)[1], (*axis)[2]);
  if (p.Nor == model::nor::March_Dollase_Multiaxial || p.Nor == model::nor::March_Dollase_Numeric)
    for (PO_Axis& a : pp.PO_Axes) a.Hkl_Q[3] = physics::Inverse_D2(c, a.Hkl_Q[0], a.Hkl_Q[1], a.Hkl_Q[2]);
}

// The special reflections, their places after the further parameters.
bool special_reflections(Block& b) {
  Reader& r = b.r;
  PCR_Model& m = r.m;
  Phase_Pattern_Record& pp = b.pp;
  Values v;
  if (pp.Nsp_Ref > 0) {
    const int end = m.special_first(b.phase, b.pattern, pp.Nsp_Ref) + model::Special_Term_Count - 1;
    if (end > MPAR) {
      r.fail(100, {" The special reflections of phase " + std::to_string(b.phase) + " in pattern " +
                   std::to_string(b.pattern) + " need slots up to " + std::to_string(end) + ", beyond 1800 -> line " +
                   std::to_string(r.line())});
      return false;
    }
    pp.Special.clear();
    const Control_Line& line = b.p.Uni == model::uni::Time_Of_Flight ? model::phase_lines::Special_Reflection_Tof
                                                                      : model::phase_lines::Special_Reflection_Line;
    for (int k = 1; k <= pp.Nsp_Ref; ++k) {
      pp.Special.emplace_back();
      Line_Records records{&m, &b.p, &b.ph, &pp, static_cast<std::size_t>(k - 1)};
      records.special_first = m.special_first(b.phase, b.pattern, k);
      if (!r.read_line(line, records, v)) {
        pp.Special.pop_back();
        return false;
      }
    }
  }
  return true;
}

void read_pattern_block(Block& b) {
  if (!scale_lines(b)) return;
  if (!width_lines(b)) return;
  if (!cell_line(b)) return;
  if (!orientation_lines(b)) return;
  if (!shape_shift_lines(b)) return;
  if (!further_parameters(b)) return;
  cell_constraints(b);
  if (!special_reflections(b)) return;
}

}  // namespace

void Read_Phase_Profile_Block(Reader& r, int phase) {
  PCR_Model& m = r.m;
  Phase_Record& ph = m.phase(phase);
  for (int n = 1; n <= m.NPATT; ++n) {
    Phase_Pattern_Record& pp = m.phase_pattern(phase, n);
    if (pp.Contribution == 0) continue;
    Block b{r, phase, n, ph, pp, m.pattern(n)};
    read_pattern_block(b);
    if (!r.ok()) return;
  }
  // Propagation vectors.
  if (ph.Nvk == 0) return;
  Values v;
  ph.Vectors.clear();
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(ph.Nvk, 0)); ++i) {
    // A vector is kept once both its lines are read.
    ph.Vectors.emplace_back();
    const model::Line_Records records{&m, nullptr, &ph, nullptr, i};
    if (!r.read_line(model::phase_lines::Propagation_Vector_Line, records, v) ||
        !r.read_line(model::phase_lines::Propagation_Codes, records, v)) {
      ph.Vectors.pop_back();
      return;
    }
    for (int c = 1; c <= 3; ++c) r.note_code(Key_Of(Family::Kvec, phase, 0, 0, static_cast<int>(i) + 1, c));
  }
  if (std::abs(ph.Jbt) != model::jbt::Magnetic) return;
  ph.Chiral_Flag = 0;
  const std::string lattice = ph.Spg.Lattice_Letter.empty() ? "P" : ph.Spg.Lattice_Letter;
  for (const Propagation_Vector& k : ph.Vectors)
    if (!orbelin::reflections::K_Minus_K_Equivalent(k.K, lattice)) {
      ph.Chiral_Flag = -1;
      break;
    }
  if (ph.Chiral_Flag == -1) {
    if (ph.Nvk == 1 && ph.Minus_K != 'Y') {
      r.fail(-2, {"  K is not equivalent to -K and you have provided only a single vector: put "
                  "Nvk=-1!"});
      return;
    }
    std::string rec;
    if (!r.raw(rec)) {
      ph.Chiral_Flag = 0;
      FreeFormat_Error.error_code = 0;
    } else if (Contains(rec, "Chiral")) {
      for (int n = 1; n <= m.NPATT; ++n)
        if (!r.read_line(model::phase_lines::Chiral_Fraction, {&m, &m.pattern(n), &ph, &m.phase_pattern(phase, n)}, v))
          return;
    } else {
      ph.Chiral_Flag = 0;
      r.step_back();
    }
  }
  for (int n = 1; n <= m.NPATT; ++n)
    if (m.phase_pattern(phase, n).Irf == model::irf::Generate) m.phase_pattern(phase, n).Irf = -1;
}

}  // namespace engine::control::detail
