// The atom block of a phase: nuclear, magnetic, rigid-body and symmetry-mode
// variants, the form-factor, multipole and local-frame lines of an atom, and
// the closing lines of the phase.
#include <algorithm>
#include <cmath>

#include "engine/control/label_tests.h"
#include "engine/control/reader_internal.h"
#include "engine/data/data_messages.h"
#include "engine/model/flag_codes.h"
#include "engine/run/free_form.h"
#include "engine/run/messages.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"

namespace engine::control::detail {

using orbelin::text::FreeFormat_Error;
using orbelin::text::Trim_Right;

namespace {

namespace lines = model::atom_lines;

struct Atom_Context {
  Reader& r;
  int phase;
  Phase_Record& ph;
  Atom_Record& atom;
  // The atom's members, for the lines' tables; `row` the row of a wave or
  // of a form-factor line.
  Line_Records records(std::size_t row = 0) const { return {&r.m, nullptr, &ph, nullptr, row, &atom}; }
};

void warn(Atom_Context& a, const std::string& text, const std::string& tail) {
  std::string label = a.atom.Label;
  label.resize(6, ' ');
  std::string line = text + label + tail;
  if (line.size() > 80) line.resize(80);
  Write_Msg(a.r.rc, line);
}

// The first line of an atom: the part before a "#" holds the values, the
// rest (from the "#" on) is the atom's comment.
bool first_line(Atom_Context& a, std::string& fields) {
  std::string rec;
  if (!a.r.data_record(rec)) return false;
  fields = rec;
  const std::size_t hash = rec.find('#');
  if (hash != std::string::npos) {
    a.atom.Comment = Cut(rec.substr(hash), 80);
    fields.resize(hash);
  }
  return true;
}
// The first line of a rigid-body atom, read with the descriptor.
bool atom_line(Atom_Context& a, std::string_view descriptor, Values& v, const Layout& layout) {
  std::string fields;
  return first_line(a, fields) && a.r.parse(fields, descriptor, v, &layout);
}
// The first line by its table, into the atom's members; the label and the
// chemical type are taken by their words.
bool atom_line(Atom_Context& a, const Control_Line& line, Values& v) {
  std::string fields;
  if (!first_line(a, fields) || !a.r.take_values(fields, line, a.records(), v)) return false;
  a.atom.Label = v[Value_Index(line, Field_Index(line, "Atom"))].s;
  a.atom.Typ = v[Value_Index(line, Field_Index(line, "Typ"))].s;
  return true;
}

// The codes line of an atom's first line.
bool first_codes(Atom_Context& a, const Control_Line& line) {
  Values v;
  return a.r.read_codes(line, a.records(), v, "the atom's codes line");
}

// A line of values and its codes line (of the row-th wave or form-factor
// line).
bool values_and_codes(Atom_Context& a, const Control_Line& line, std::size_t row = 0) {
  Values v;
  return a.r.read_line(line, a.records(row), v);
}

// The codes of the rigid-body lines: a codes line into C(first..).
bool codes(Atom_Context& a, std::string_view descriptor, Atom_Column first, int count,
           const Layout* layout = nullptr) {
  Values v;
  if (!(layout != nullptr ? a.r.data(descriptor, v, *layout) : a.r.data(descriptor, v))) return false;
  for (int i = 0; i < count; ++i) {
    a.atom.C(first + i) = v[static_cast<std::size_t>(i)].f;
    a.r.note_slot(a.atom, Slot_Number(first + i));
  }
  return true;
}
bool values(Atom_Context& a, std::string_view descriptor, Atom_Column first, int count, const Layout& layout) {
  Values v;
  if (!a.r.data(descriptor, v, layout)) return false;
  for (int i = 0; i < count; ++i) a.atom.P(first + i) = v[static_cast<std::size_t>(i)].f;
  return true;
}

void check_coordinates(Atom_Context& a, bool coordinate_text, bool layer_test) {
  if (layer_test && a.ph.Layer_Kind != 0) return;
  for (int k = 0; k < 3; ++k)
    if (std::fabs(a.atom.P(Atom_Column::X + k)) > 1.2f)
      warn(a, coordinate_text ? " Warning!!, Fractional coordinate of atom "
                              : " Warning!!, Fractional coordidate of atom ",
           " exceeds 1.2!");
}

void check_biso_occ(Atom_Context& a, float occ_limit) {
  if (a.atom.P(model::Atom_Column::Biso) < -1.0f)
    warn(a, " Warning!!, Isotropic temperature factor of atom ", " is strongly negative !");
  if (a.atom.P(model::Atom_Column::Occ) < occ_limit) warn(a, " Warning!!, Occupation factor of atom ", " is negative !");
}

void check_moment(Atom_Context& a) {
  for (int k = 0; k < 6; ++k)
    if (std::fabs(a.atom.P(Atom_Column::Rx + k)) > 14.0f)
      warn(a, " Warning!!, Some magnetic moment component of atom ", " exceeds 14 muB!");
}

void check_betas(Atom_Context& a) {
  for (int k = 0; k < 6; ++k)
    if (std::fabs(a.atom.P(Atom_Column::Beta11 + k)) > 0.5f)
      warn(a, " Warning!!, Some anisotropic Beta of atom ", " exceeds 0.5!");
}

// The lines of a rigid-body atom: the atom line, the codes of a free atom
// (five used), of a group's first atom (eight) and of a further atom
// (five), the group's internal line (eight values, DEG and KIND; a further
// atom needs three values, its DEG and KIND being the group's) and its codes.
constexpr Layout rigid_atom{"the atom line", "Atom Typ x y z B Occ P6 THETA PHI Spc"};
constexpr Layout rigid_free_codes{"the atom line", "x y z B Occ P6", 5, true};
constexpr Layout rigid_first_codes{"the atom line", "x y z B Occ P6 THETA PHI", -1, true};
constexpr Layout rigid_further_codes{"the atom line", "x y z B Occ P6 THETA PHI", 5, true};
constexpr Layout rigid_internal{"the group line", "r/xc/rho the/yc/phi phi/zc/z X0 Y0 Z0 CHI P16 DEG KIND"};
constexpr Layout rigid_further_internal{"the group line", rigid_internal.fields, 3};
constexpr Layout rigid_internal_codes{"the group line", "r/xc/rho the/yc/phi phi/zc/z X0 Y0 Z0 CHI", -1, true};
constexpr Layout rigid_further_group_codes{"the group line", "r/xc/rho the/yc/phi phi/zc/z X0 Y0 Z0 CHI", 3, true};

// The betas, checked before their codes line is read.
bool betas_pair(Atom_Context& a, const Control_Line& line = lines::Betas_Nuclear) {
  Values v;
  if (!a.r.read_values(line, a.records(), v)) return false;
  check_betas(a);
  return a.r.read_codes(line, a.records(), v);
}

// Coefficient pairs into the form-factor columns (from FF), then the SASH
// table when asked for.  Each line is counted against its seven parameters
// by their listing names (FF1 on); with `by_type` (the nuclear and magnetic
// atoms of Jbt 10) against those its type gives (a value after them would
// go into a place the type does not use and be dropped when the file is
// written again).
bool form_factor_lines(Atom_Context& a, int pairs, bool table_lines, bool by_type = false) {
  for (int m = 1; m <= pairs; ++m) {
    const int given = by_type ? atom_block_lines::Form_Factor_Values(a.atom.Typ, m) : 7;
    const std::string names =
        Numbered_Fields(model::Atom_Column_Stem(a.ph.Isy, a.ph.Hel, a.ph.Jbt, Atom_Column::FF),
                        7 * (m - 1) + 1, given);
    Control_Line line = lines::Form_Factor;
    line.fields = line.fields.first(static_cast<std::size_t>(given));
    line.read_names = names;
    if (!values_and_codes(a, line, static_cast<std::size_t>(m - 1))) return false;
  }
  if (!table_lines || a.atom.Typ != "SASH") return true;
  PCR_Model& model = a.r.m;
  // The table is read into a row of its own, dropped when a line fails.
  model.Form_Factor_Tables.emplace_back();
  Form_Factor_Table_Record& t = model.Form_Factor_Tables.back();
  const auto drop = [&] {
    model.Form_Factor_Tables.pop_back();
    return false;
  };
  Values v;
  const Control_Line& line = atom_block_lines::Form_Factor_Table;
  if (!a.r.read_line(line, {&model, nullptr, nullptr, nullptr, model.Form_Factor_Tables.size() - 1}, v))
    return drop();
  t.Key = Lower(Read_Value(v, line, "key").s);
  // A matrix left out reads as the unit matrix.
  float sum = 0.0f;
  for (const float x : t.Matrix) sum += std::fabs(x);
  if (static_cast<int>(sum) == 0) t.Matrix[0] = t.Matrix[4] = t.Matrix[8] = 1.0f;
  if (a.r.out_of("N of a SASH table", t.N, 0, 12)) return drop();
  if (t.Key != "ylmp" && t.Key != "klj") {
    a.r.fail(100, {" Error in the type of SASH! allowed types: ylmp or klj ! "});
    return drop();
  }
  const int per = t.Key == "ylmp" ? 3 : 2;
  const std::string indices = Numbered_Fields("Idx", 1, per * t.N);
  if (!a.r.data(std::string(36, 'i'), v, Layout{"the index line of the form-factor table", indices})) return drop();
  for (int j = 0; j < t.N; ++j)
    for (int c = 0; c < per; ++c)
      t.Index[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)] =
          v[static_cast<std::size_t>(per * j + c)].i;
  a.atom.Spc = static_cast<int>(model.Form_Factor_Tables.size());
  return true;
}

// The exponents line gives the exponents of the type (six for MULT, three
// for DISP, two for the other orbital types); the frame line the angle and
// the axis (an axis left out reads as 0 0 1), or, as a text, the frame by
// atoms.
bool local_frame_lines(Atom_Context& a) {
  PCR_Model& model = a.r.m;
  // The frame is read into a row of its own, dropped when a line fails.
  model.Local_Frames.emplace_back();
  Local_Frame_Record& f = model.Local_Frames.back();
  const Line_Records row{&model, nullptr, nullptr, nullptr, model.Local_Frames.size() - 1};
  const auto drop = [&] {
    model.Local_Frames.pop_back();
    return false;
  };
  Values v;
  const std::string& typ = a.atom.Typ;
  Control_Line exponents = atom_block_lines::Exponents;
  exponents.fields =
      exponents.fields.first(static_cast<std::size_t>(atom_block_lines::Exponent_Values(typ)));
  std::string rec;
  if (!a.r.read_values(exponents, row, v) || !a.r.data_record(rec)) return drop();
  std::string text = rec;
  if (!a.r.take_values(text, atom_block_lines::Local_Frame, row, v)) {
    FreeFormat_Error.error_code = 0;
    FreeFormat_Error.report_count = 0;
    text = rec;
    if (!a.r.parse(text, "ii6666", v)) return drop();
    f.By_Atoms = true;
    f.Frame_Text = Cut(rec, 80);
  }
  if (std::fabs(f.Axis[0]) + std::fabs(f.Axis[1]) + std::fabs(f.Axis[2]) <= 1.0e-7f)
    f.Axis = {0.0f, 0.0f, 1.0f};
  a.atom.Spc = static_cast<int>(model.Local_Frames.size());
  return true;
}

// The propagation vector of a magnetic atom must be one of the phase's.
bool vector_fits(Atom_Context& a) {
  const int nvk = a.ph.Nvk;
  if (a.atom.Vek != 0 && std::abs(a.atom.Vek) > nvk) {
    a.r.refuse("Vek of atom " + a.atom.Label, a.atom.Vek, -nvk, nvk);
    return false;
  }
  return true;
}

// Marks the propagation vector of a magnetic atom as used.
void mark_vector(Atom_Context& a) {
  if (a.atom.Mag != 0) {
    const int k = a.atom.Vek != 0 ? std::abs(a.atom.Vek) : 1;
    a.ph.Vek_Used[static_cast<std::size_t>(k)] = 1;
  }
}

void read_nuclear_atom(Atom_Context& a) {
  Values v;
  if (!atom_line(a, lines::Nuclear_Atom, v)) return;
  Atom_Record& at = a.atom;
  check_coordinates(a, false, true);
  check_biso_occ(a, -1.0f);
  if (!first_codes(a, lines::Nuclear_Atom)) return;
  if (at.N_t == 2) {
    if (!betas_pair(a)) return;
  } else if (std::abs(at.N_t) == 4 || std::abs(at.N_t) == 5) {
    if (!form_factor_lines(a, 2, true)) return;
    if (at.N_t == 5 && !betas_pair(a)) return;
  }
  if (std::abs(a.ph.Jbt) == model::jbt::Profile_Matching)
    for (Param_Slot& column : at.Par) column.code = 0.0f;
}

void read_jbt15_atom(Atom_Context& a) {
  Values v;
  if (!atom_line(a, lines::Modulated_Atom, v)) return;
  Atom_Record& at = a.atom;
  // Nki is refused by the atom's label.
  if (at.Nki > 6 && a.r.refuse("Nki of atom " + at.Label, at.Nki, 0, 6)) return;
  // An object atom's form-factor columns are those the waves would take.
  if ((at.N_t == 4 || at.N_t == 5) && at.Nki != 0) {
    const int where = a.r.line();
    a.r.fail(100, {" The object atom " + at.Label + " (N_t " + std::to_string(at.N_t) +
                       ") carries no displacement waves: its Nki " + std::to_string(at.Nki) +
                       " must be 0 -> line " + std::to_string(where)});
    orbelin::text::FreeFormat_Error.line_number = where;
    return;
  }
  if (!vector_fits(a)) return;
  check_coordinates(a, false, true);
  check_biso_occ(a, 0.0f);
  if (!first_codes(a, lines::Modulated_Atom)) return;
  mark_vector(a);
  if (at.N_t == 4 || at.N_t == 5) {
    if (!form_factor_lines(a, 2, false)) return;
    if (at.N_t == 5 && !betas_pair(a, lines::Betas)) return;
  } else if (at.N_t == 2) {
    if (!betas_pair(a, lines::Betas)) return;
  } else if (at.N_t != 0) {
    const Control_Line& moment = lines::Moment_Line(a.ph.Jbt, a.ph.Isy, a.ph.Hel);
    if (!a.r.read_values(moment, a.records(), v)) return;
    check_moment(a);
    if (!a.r.read_codes(moment, a.records(), v)) return;
  }
  // The waves: Dep and Dvek, by their words, are the atom's code's.
  const Control_Line& wave = a.ph.Jbt < 0 ? lines::Wave_Spherical : lines::Wave_Cartesian;
  const std::size_t dep = Value_Index(wave, Field_Index(wave, "Dep")),
                    dvek = Value_Index(wave, Field_Index(wave, "Dvek"));
  for (int j = 1; j <= at.Nki; ++j) {
    const std::size_t row = static_cast<std::size_t>(j - 1);
    if (!a.r.read_values(wave, a.records(row), v)) return;
    const int dep_value = v[dep].i, dvek_value = v[dvek].i;
    at.Dep[row] = dep_value;
    at.Dvek[row] = dvek_value;
    if (a.r.out_of("Dvek of atom " + at.Label, dvek_value, 0, a.ph.Nvk)) return;
    if (!a.r.read_codes(wave, a.records(row), v)) return;
    if (dep_value != 0) a.ph.Dvek_Used[static_cast<std::size_t>(dvek_value)] = 1;
  }
}

void read_jbt10_atom(Atom_Context& a) {
  Values v;
  if (!atom_line(a, lines::Magnetic_Atom, v)) return;
  Atom_Record& at = a.atom;
  if (a.ph.Nvk == 0) at.Vek = 0;
  if (!vector_fits(a)) return;
  check_coordinates(a, true, false);
  check_biso_occ(a, 0.0f);
  if (!first_codes(a, lines::Magnetic_Atom)) return;
  // The moments and the betas are checked after their codes lines.
  if (at.N_t == 1 || at.N_t == 3) {
    if (!values_and_codes(a, lines::Moment_Line(a.ph.Jbt, a.ph.Isy, a.ph.Hel))) return;
    if (a.ph.Jbt > 0) check_moment(a);
    if (at.N_t == 3) {
      if (!values_and_codes(a, lines::Betas_Magnetic)) return;
      check_betas(a);
    }
  } else if (at.N_t == 2) {
    if (!values_and_codes(a, lines::Betas_Magnetic)) return;
    check_betas(a);
  } else if (at.N_t == 4 || at.N_t == 5 || at.N_t == -5) {
    const int pairs = at.Typ == "MULT" ? 5 : at.Typ == "HXAP" ? 3 : 2;
    if (!form_factor_lines(a, pairs, true, true)) return;
    const std::string& t = at.Typ;
    if (t == "MULT" || t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "DISP")
      if (!local_frame_lines(a)) return;
    if (at.N_t == 5 && !betas_pair(a, lines::Betas)) return;
  }
  mark_vector(a);
}

// With basis functions (Isy -2) the coefficients C1..C9 of an atom stand
// in the moment columns; only C1..C(N_Bas) have basis functions, and a code
// on a coefficient beyond them refines a parameter without a derivative.
// `codes` are those of C(first), C(first+1), ... on the line just read.
// The control-file editor reads such a file as it stands, to be mended.
bool basis_codes_fit(Atom_Context& a, int first, std::initializer_list<float> codes) {
  if (a.ph.Isy != model::isy::Basis_Functions || a.r.for_edit) return true;
  int k = first;
  for (const float code : codes) {
    if (k > a.ph.N_Bas && std::fabs(code) > 0.0f) {
      a.r.fail(100, {" The code of the coefficient C" + std::to_string(k) + " of atom " + a.atom.Label +
                         " refines a basis function that phase " + std::to_string(a.phase) +
                         " does not have (N_Bas = " + std::to_string(a.ph.N_Bas) + ") -> line " +
                         std::to_string(a.r.line())});
      FreeFormat_Error.line_number = a.r.line();
      return false;
    }
    ++k;
  }
  return true;
}

void read_four_row_atom(Atom_Context& a) {
  Values v;
  Atom_Record& at = a.atom;
  at.N_t = 1;
  const lines::Four_Rows rows = lines::Four_Row_Lines(a.ph.Jbt, a.ph.Isy, a.ph.Hel);
  if (!atom_line(a, *rows.first, v)) return;
  if (a.ph.Nvk == 0) at.Vek = 0;
  if (!vector_fits(a)) return;
  if (!a.r.read_codes(*rows.first, a.records(), v)) return;
  if (!basis_codes_fit(a, 1, {at.C(Atom_Column::X + 5), at.C(Atom_Column::X + 6), at.C(Atom_Column::X + 7)}))
    return;
  if (!values_and_codes(a, *rows.second)) return;
  if (!basis_codes_fit(a, 4, {at.C(Atom_Column::Ix), at.C(Atom_Column::Iy), at.C(Atom_Column::Iz),
                              at.C(Atom_Column::Beta11), at.C(Atom_Column::Beta22), at.C(Atom_Column::Beta33)}))
    return;
  mark_vector(a);
  check_coordinates(a, false, true);
  check_biso_occ(a, -1.0f);
  if (a.ph.Jbt == model::jbt::Magnetic) check_moment(a);
  check_betas(a);
}

// Rigid-body atoms.  Returns the number of the group's first atom, 0 when
// the atom is free.
struct Group_State {
  int first_atom = 0;  // 0 before the first group of the phase
};

// An atom numbered 1 after the atoms of a group starts another group.  When
// its group line holds no more than a further atom's three internal
// coordinates (no origin, DEG or KIND), the labels have most likely split
// one body in two: said on the screen and in the listing, with the atom
// that started the body it seems to belong to.
void say_second_body(Atom_Context& a, int first_atom, const std::string& group_line) {
  std::string fields = group_line;
  if (const std::size_t bang = fields.find('!'); bang != std::string::npos) fields.resize(bang);
  if (Free_Form_Items(fields).size() > 3) return;
  const std::string first(Trim_Right(a.r.m.atom(first_atom).Label));
  data::Warning_Line(a.r.rc, " => The atom " + std::string(Trim_Right(a.atom.Label)) + " of phase " +
                                 std::to_string(a.phase) + " (line " + std::to_string(a.r.line()) +
                                 ") starts another rigid body, since its label is numbered 1, but its lines "
                                 "are those of a further atom of a body (no origin, DEG or KIND): if it belongs "
                                 "to the body that " + first + " starts, give it the letters of " + first +
                                 " and a number above 1");
}

void read_rigid_atom(Atom_Context& a, Group_State& g, int number) {
  Values v;
  Atom_Record& at = a.atom;
  at.N_t = 0;
  if (!atom_line(a, "64ffffffffi", v, rigid_atom)) return;
  at.Label = v[0].s;
  at.Typ = v[1].s;
  for (int k = 0; k < 8; ++k) at.P(Atom_Column::X + k) = v[static_cast<std::size_t>(2 + k)].f;
  at.Spc = v[10].i;
  const std::string key = Cut(at.Label, 7);
  if (Has_No_Digit(key)) {
    at.N_t = orbelin::math::Nint(at.P(model::Atom_Column::Rx));
    if (!codes(a, "ffffff", Atom_Column::X, 5, &rigid_free_codes)) return;
    if (at.N_t == 2) {
      if (!betas_pair(a)) return;
    } else if (std::abs(at.N_t) == 4 || std::abs(at.N_t) == 5) {
      if (!form_factor_lines(a, 2, true)) return;
      if (at.N_t == 5 && !betas_pair(a)) return;
    }
    at.DEG() = 0;
    at.KIND() = 0;
  } else if (Label_Number_Is_One(key)) {
    if (model::Is_Object_Typ(at.Typ)) {
      a.r.fail(100, {" The object " + at.Label + " (" + at.Typ + ") cannot be the first atom of a rigid group "
                     "(it carries the group's parameters) in phase " + std::to_string(a.phase) + " -> line " +
                     std::to_string(a.r.line())});
      return;
    }
    if (!codes(a, "ffffffff", Atom_Column::X, 8, &rigid_first_codes)) return;
    std::string group_line;
    if (!a.r.data("ffffffffii", v, rigid_internal, &group_line)) return;
    if (g.first_atom != 0) say_second_body(a, g.first_atom, group_line);
    for (int i = 0; i < 8; ++i) at.P(Atom_Column::Ix + i) = v[static_cast<std::size_t>(i)].f;
    at.DEG() = v[8].i;
    at.KIND() = v[9].i;
    if (!codes(a, "fffffff", Atom_Column::Ix, 7, &rigid_internal_codes)) return;
    g.first_atom = number;
  } else {
    if (g.first_atom == 0) {
      a.r.fail(100, {" The atom " + at.Label + " of a rigid group comes before the first atom of a "
                     "group in phase " + std::to_string(a.phase) + " -> line " +
                     std::to_string(a.r.line())});
      return;
    }
    const Atom_Record& first = a.r.m.atom(g.first_atom);
    at.DEG() = first.Vek;
    at.KIND() = first.Mag;
    if (!codes(a, "ffffffff", Atom_Column::X, 5, &rigid_further_codes)) return;
    if (!values(a, "ffffffff", Atom_Column::Ix, 3, rigid_further_internal)) return;
    if (!codes(a, "fffffff", Atom_Column::Ix, 3, &rigid_further_group_codes)) return;
    // An object carried by the group: its form-factor lines follow.
    if (model::Is_Object_Typ(at.Typ)) {
      at.N_t = 4;
      if (!form_factor_lines(a, 2, true)) return;
    }
  }
  check_coordinates(a, false, true);
  check_biso_occ(a, -1.0f);
  // Conversion of the internal coordinates P(9..11).
  const int deg = at.Vek, kind = at.Mag;
  const std::string mode = deg >= 1 ? "D" : "";
  Vec3F p{at.P(model::Atom_Column::Ix), at.P(model::Atom_Column::Iy), at.P(model::Atom_Column::Iz)};
  Vec3F c{};
  using namespace orbelin::math;
  switch (kind) {
    case -21:
      Vector_From_Cylindrical(p[0], p[1], p[2], c, mode);
      break;
    case -20:
      Vector_From_Cylindrical(p[0], p[1], p[2], c, mode);
      Vector_To_Spherical(Vec3F(c), c[0], c[1], c[2], mode);
      break;
    case -12:
      Vector_To_Cylindrical(p, c[0], c[1], c[2], mode);
      break;
    case -10:
      Vector_To_Spherical(p, c[0], c[1], c[2], mode);
      break;
    case -2:
      Vector_From_Spherical(p[0], p[1], p[2], c, mode);
      Vector_To_Cylindrical(Vec3F(c), c[0], c[1], c[2], mode);
      break;
    case -1:
      Vector_From_Spherical(p[0], p[1], p[2], c, mode);
      break;
    default:
      c = p;
      break;
  }
  at.P(model::Atom_Column::Ix) = c[0];
  at.P(model::Atom_Column::Iy) = c[1];
  at.P(model::Atom_Column::Iz) = c[2];
  if (deg < 0) {
    constexpr float to_degrees = 57.29577951308232f;
    if (number == g.first_atom) {
      at.P(model::Atom_Column::Ry) *= to_degrees;
      at.P(model::Atom_Column::Rz) *= to_degrees;
      at.P(model::Atom_Column::Beta33) *= to_degrees;
    }
    if (kind == -20 || kind == -10 || kind == 0 || kind == 3) {
      at.P(model::Atom_Column::Iy) *= to_degrees;
      at.P(model::Atom_Column::Iz) *= to_degrees;
    } else if (kind == -12 || kind == -2 || kind == 2) {
      at.P(model::Atom_Column::Iy) *= to_degrees;
    }
  }
}

int kind_after_conversion(int kind) {
  switch (kind) {
    case -21:
    case -1:
      return 1;
    case -20:
    case -10:
      return 0;
    case -12:
    case -2:
      return 2;
    default:
      return kind;
  }
}

}  // namespace

Amplitude_Flags_Read Read_Amplitude_Flags(int na, const std::vector<int>& numbers) {
  Amplitude_Flags_Read out;
  std::vector<int>& L = out.flags;
  L.assign(static_cast<std::size_t>(std::max(na, NATS)), 0);
  const int given = std::min({std::max(na, 0), 100, static_cast<int>(numbers.size())});
  for (int i = 0; i < given; ++i) L[static_cast<std::size_t>(i)] = numbers[static_cast<std::size_t>(i)];
  if (std::all_of(L.begin(), L.end(), [](int x) { return x == 0; })) L[0] = -3;
  const int q = L[0];
  const std::vector<int> copy(L.begin(), L.begin() + std::max(na, 0));
  if (std::abs(q) >= 3) {
    auto fill = [&](int value) { std::fill(L.begin(), L.begin() + std::max(na, 0), value); };
    if (q == na) {
      fill(1);
    } else if (q == -na) {
      fill(0);
    } else if (q == -3) {
      fill(-1);
    } else {
      fill(-1);
      if (q >= 1) {
        if (q + 1 > given) {
          out.missing = q + 1;
          return out;
        }
        for (int i = 1; i <= q; ++i) {
          const int e = copy[static_cast<std::size_t>(i)];
          if (e == 0) continue;
          if (std::abs(e) > na) {
            out.bad_entry = e;
            return out;
          }
          L[static_cast<std::size_t>(std::abs(e) - 1)] = e > 0 ? 1 : 0;
        }
      }
    }
  }
  return out;
}

namespace {

// The A_MODES line just read, counted against the flags its first flag
// takes: NA flags one by one (those left out read as 0), the first flag
// alone when it stands for all of them (NA, -NA, -3 or below), or the
// count of the index entries that follow it.  The keyword and NA must be
// there (no flag at all stands for -3).
void check_amplitude_count(Reader& r, int na, const std::vector<int>& numbers) {
  const int q = numbers.empty() ? 0 : numbers[0];
  int taken = static_cast<int>(numbers.size());
  if (std::abs(q) >= 3) taken = q == na || q == -na || q < 0 ? 1 : q + 1;
  const std::string fields = taken > 0 ? "A_MODES NA " + Numbered_Fields("L", 1, taken) : "A_MODES NA";
  r.check_count(Layout{"the A_MODES line", fields, 2});
}

// The symmetry-mode lines of a |Jbt| 6 phase.
void read_modes(Reader& r, int phase) {
  PCR_Model& m = r.m;
  Phase_Record& ph = m.phase(phase);
  m.Symmetry_Modes = true;
  Values v;
  constexpr Layout amplitude_line{"the amplitude line", "name value code"};
  if (!r.read_line(atom_block_lines::Mode_Vector_Count, {&m, nullptr, &ph}, v)) return;
  if (ph.NV < 1) {
    r.fail(100, {" Number of vector modes equal to ZERO ! "});
    return;
  }
  if (phase > 1 && m.phase(phase - 1).NV < ph.NV) {
    r.fail(100, {" Allocation problem: The first phase must have the highest number of modes! ",
                 " Change the order of phases in order to have N_vector_modes(Phase-1) > "
                 "N_vector_modes(Phase-n) "});
    return;
  }
  ph.Mode_Vectors.clear();
  for (int b = 1; b <= ph.NV; ++b) {
    ph.Mode_Vectors.emplace_back();
    if (!r.read_line(atom_block_lines::Mode_Vector, {&m, nullptr, &ph, nullptr, ph.Mode_Vectors.size() - 1}, v)) {
      ph.Mode_Vectors.pop_back();
      r.add_message(" Is the number of given polarisation vectors correct? Reading pol.vec. # " +
                    I_Text(b, 6));
      return;
    }
  }
  std::string descriptor = "7" + std::string(101, 'i');
  if (!r.data(descriptor, v)) return;
  const int na = v[1].i;
  if (r.out_of("NA of A_MODES", na, 0, 1703)) return;
  ph.NA = na;
  std::vector<int> numbers;
  for (int i = 0; i < std::min(std::max(na, 0), 100); ++i)
    numbers.push_back(v[static_cast<std::size_t>(2 + i)].i);
  check_amplitude_count(r, na, numbers);
  Amplitude_Flags_Read flags = Read_Amplitude_Flags(na, numbers);
  if (flags.missing != 0) {
    r.fail(100, {" The A_MODES line gives " + std::to_string(numbers.size()) +
                 " flags, fewer than the " + std::to_string(flags.missing) +
                 " its first flag asks for -> line " + std::to_string(r.line())});
    return;
  }
  if (flags.bad_entry != 0 &&
      r.out_of("an amplitude number of A_MODES", std::abs(flags.bad_entry), 1, na))
    return;
  ph.Amplitude_Flags = std::move(flags.flags);
  ph.Furth = na;
  std::string rec;
  if (r.raw(rec, 80)) {
    const std::string low = Lower(rec);
    const std::size_t at = low.find("max_amplitude");
    if (at != std::string::npos) {
      float amp = 2.0f;
      if (!Read_Free_Form(std::string_view(low).substr(at + 13), amp)) amp = 2.0f;
      ph.Max_Amplitude = amp;
      ph.Max_Amplitude_Given = true;
    } else {
      ph.Max_Amplitude_Given = false;
      r.step_back();
    }
  }
  ph.Amplitudes.clear();
  for (int j = 1; j <= na; ++j) {
    if (!r.data("eff", v, amplitude_line)) {
      r.add_message(" Is the number of given amplitudes correct? Reading amplitude # " + I_Text(j, 6));
      return;
    }
    ph.Amplitudes.push_back({v[0].s, Param_Slot{v[1].f, v[2].f, 0}});
    // The amplitude's place is a further slot of the phase in its first
    // pattern (Place_Mode_Amplitudes).
    r.note_code(Key_Of(Family::Phase, phase, m.further_home(phase), 0, 0, Slot_Number(Phase_Slot::Further) + j - 1));
  }
  ph.Further_Base = na + Slot_Number(Phase_Slot::Further) - 1;
  ph.Further_Slot_End = Slot_Number(Phase_Slot::Further) - 1 + ph.Furth;
}

}  // namespace

void Read_Atom_Lines(Reader& r, int phase) {
  PCR_Model& m = r.m;
  Phase_Record& ph = m.phase(phase);
  const int s = m.atoms_before(phase);
  const int jbt = ph.Jbt;
  const int ajbt = std::abs(jbt);
  ph.Vek_Used.assign(static_cast<std::size_t>(std::max(ph.Nvk, 1) + 1), 0);
  ph.Dvek_Used.assign(static_cast<std::size_t>(std::max(ph.Nvk, 1) + 1), 0);
  if (ajbt == 15) ph.Dvek_Used[0] = 1;
  Group_State group;
  for (int i = 1; i <= ph.Nat; ++i) {
    Atom_Context a{r, phase, ph, m.atom(s + i)};
    r.atom_first_line = r.next_data_line(r.line());
    if (ajbt == 0 || ajbt == 2 || ajbt == 6)
      read_nuclear_atom(a);
    else if (ajbt == 4)
      read_rigid_atom(a, group, s + i);
    else if (ajbt == 10)
      read_jbt10_atom(a);
    else if (ajbt == 15)
      read_jbt15_atom(a);
    else
      read_four_row_atom(a);
    if (!r.ok()) return;
  }
  if (ajbt == 4) {
    for (int i = 1; i <= ph.Nat; ++i) {
      Atom_Record& at = m.atom(s + i);
      at.Vek = std::abs(at.Vek);
      at.Mag = kind_after_conversion(at.Mag);
    }
  }
  if (ajbt == 6) {
    read_modes(r, phase);
    if (!r.ok()) return;
  }
  ph.Cell_Transform = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  ph.Origin_Shift = {0.0f, 0.0f, 0.0f};
  if (std::abs(ph.Jdi) == 2) {
    Values v;
    for (std::size_t i = 0; i < 3; ++i)
      if (!r.read_line(atom_block_lines::Cell_Transform, {&m, nullptr, &ph, nullptr, i}, v)) return;
  }
}

}  // namespace engine::control::detail
