// The atom blocks of the control-file writer: nuclear, magnetic (with
// dependencies, with form factors, four rows) and rigid-body atoms, the
// form-factor tables and local frames, the symmetry modes and the multiple
// cell.  Each atom is written with exactly the lines the atom reader takes
// for its variant and N_t.
#include <algorithm>
#include <cmath>

#include "engine/control/label_tests.h"
#include "engine/control/writer_internal.h"
#include "engine/model/flag_codes.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/text/string_utilities.h"

namespace engine::control::detail {

using orbelin::text::Trim_Right;

namespace {

namespace lines = model::atom_lines;

// Degrees in one radian, 180/pi. The rigid-body writer multiplies by it, so an angle held as
// 1.5708 is written as about 90.
constexpr double to_degrees = 57.29577951308232;

// Writes the lines of single atoms of one phase. It holds references, so the writer, the phase and
// the two counters must outlive it. The counters number the form-factor tables and local frames
// already taken. They belong to the caller and move on as atoms are written, so atoms must be
// written in their stored order or tables and frames go to the wrong atoms.
struct Atom_Writer {
  Writer& w;
  const Phase_Record& ph;
  int phase;
  int& ff_table;
  int& local_frame;

  std::string of(const Atom_Record& a) const {
    return "atom " + a.Label + " of phase " + std::to_string(phase);
  }

  // A coordinate as written: the set-up divided the layer-axis coordinate
  // by a cell length; it is multiplied back.
  // The coordinates (from `axis_first`) of a layered phase: the layer
  // axis's one multiplied back.
  bool on_layer_axis(Atom_Column k, Atom_Column axis_first) const {
    // Layer_Kind 1 to 3 picks the first, second or third column from axis_first: kind 3 with X
    // gives X + 2. A length of 0 or less marks no axis, so no coordinate is multiplied by it.
    return ph.Layer_Length > 0.0f && ph.Layer_Kind >= 1 && ph.Layer_Kind <= 3 &&
           k == axis_first + (ph.Layer_Kind - 1);
  }
  Out_Value layer(const Atom_Record& a, Atom_Column k, Atom_Column axis_first) const {
    if (on_layer_axis(k, axis_first))
      return w.scaled(a.slot(k).value, ph.Layer_Length);
    return Out_Value(a.slot(k).value);
  }
  // Ties the layer test to the atom's own X, Y, Z. The origin of a rigid body goes through layer()
  // with X_RGB as its first column instead.
  Out_Value xyz(const Atom_Record& a, Atom_Column k) const { return layer(a, k, Atom_Column::X); }

  Out_Value value(const Atom_Record& a, Atom_Column k) const { return Out_Value(a.slot(k).value); }
  Out_Value code(const Atom_Record& a, Atom_Column k) const {
    return w.code(a.slot(k));
  }
  // Takes neighbouring columns by adding to the enum value, so the columns of one block must stay
  // adjacent and in the order in which they are written.
  std::vector<Out_Value> values(const Atom_Record& a, Atom_Column first, int count) const {
    std::vector<Out_Value> v;
    for (int k = 0; k < count; ++k) v.push_back(value(a, first + k));
    return v;
  }
  std::vector<Out_Value> codes(const Atom_Record& a, Atom_Column first, int count) const {
    std::vector<Out_Value> v;
    for (int k = 0; k < count; ++k) v.push_back(code(a, first + k));
    return v;
  }
  // "the values n-m of ...": the columns by their numbers.
  std::string columns(const char* what, const Atom_Record& a, Atom_Column first, int count) const {
    // The range includes both ends: six columns starting at slot 11 are named "11-16".
    return std::string(what) + std::to_string(Slot_Number(first)) + "-" +
           std::to_string(Slot_Number(first) + count - 1) + " of " + of(a);
  }
  // Values and codes as one statement of two records.
  void pair(const char* layout, const Atom_Record& a, Atom_Column first, int count) const {
    // The values go first and the codes after them, because the layout is filled in order: its
    // first record must take exactly count values and its second the count codes.
    std::vector<Out_Value> v = values(a, first, count);
    std::vector<Out_Value> c = codes(a, first, count);
    v.insert(v.end(), c.begin(), c.end());
    w.put(layout, columns("the values ", a, first, count), "", v);
  }

  // A line of the atom's tables (engine/model/control_lines.h, atom_lines):
  // the values of its members, the label and the type by their words, the
  // coordinates of a layered phase as written, and `tail` (a text after the
  // values, written by `trailer`); the row-th wave or form-factor line.
  void put(const Control_Line& line, const std::string& what, const Atom_Record& a, std::size_t row = 0,
           std::string_view trailer = {}, std::initializer_list<Out_Value> tail = {}) const {
    // The stored values come first and some are then replaced: the label and type by padded text,
    // a layer-axis coordinate by its multiplied one. The replacements must come before put_line,
    // which is given the finished list.
    std::vector<Out_Value> v = Line_Values(line, {&w.m, nullptr, &ph, nullptr, row, &a});
    if (Field_Index(line, "Atom") < line.fields.size()) Set_Value(v, line, "Atom", Pad(a.Label, 6));
    if (Field_Index(line, "Typ") < line.fields.size()) Set_Value(v, line, "Typ", Pad(a.Typ, 4));
    for (std::size_t k = 0; k < line.fields.size(); ++k) {
      // Only a place with step 0 can be a coordinate, as a column that moves with the row belongs
      // to a repeated line. Value_Index turns the field's position into that of its value, since
      // the two need not be equal.
      const auto* place = std::get_if<model::Atom_Place>(&line.fields[k].member);
      if (place != nullptr && place->step == 0 && on_layer_axis(place->column, Atom_Column::X))
        v[Value_Index(line, k)] = xyz(a, place->column);
    }
    w.put_line(line, what, std::move(v), trailer, tail);
  }
  // The values n-m of the atom, the columns of a line's places.
  std::string values_of(const Control_Line& line, const Atom_Record& a, std::size_t row = 0) const {
    // The first field must be an atom place, otherwise std::get throws. The row shifts the range
    // by the step of that field: with a step of 7, row 1 starts seven columns after row 0.
    const auto& first = std::get<model::Atom_Place>(line.fields.front().member);
    return columns("the values ", a, first.column + first.step * static_cast<int>(row),
                   static_cast<int>(line.fields.size()));
  }

  // Label, Typ and the five values of the first line, as stored.
  std::vector<Out_Value> head(const Atom_Record& a) const {
    std::vector<Out_Value> v{Pad(a.Label, 6), Pad(a.Typ, 4)};
    for (int k = 0; k < 5; ++k) v.push_back(value(a, Atom_Column::X + k));
    return v;
  }

  void table_lines(const Atom_Record& a) {
    // Counted before the test, so ff_table is the number, from 1, of the table this atom takes. A
    // number past the end of the list writes no lines, but the counter has still moved on.
    ++ff_table;
    if (ff_table > static_cast<int>(w.m.Form_Factor_Tables.size())) return;
    const Form_Factor_Table_Record& t =
        w.m.Form_Factor_Tables[static_cast<std::size_t>(ff_table - 1)];
    const Control_Line& line = model::atom_block_lines::Form_Factor_Table;
    w.put_line(line, "the form-factor table of " + of(a),
               Line_Values(line, {&w.m, nullptr, nullptr, nullptr, static_cast<std::size_t>(ff_table - 1)}));
    std::vector<Out_Value> idx;
    // A "ylmp" table has three indices per entry and the other kinds two, so three "ylmp" entries
    // give nine integers. The same number picks the format below, and the two must agree.
    const int per = t.Key == "ylmp" ? 3 : 2;
    // The limit of 12 entries matches the twelve groups of both formats, so the indices stay on
    // one record; a negative count gives none.
    for (int j = 0; j < std::clamp(t.N, 0, 12); ++j)
      for (int c = 0; c < per; ++c)
        idx.emplace_back(t.Index[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)]);
    // The reader takes one index line, also without indices; twelve klj
    // pairs fit on it.
    if (idx.empty()) {
      w.line("  0");
    } else {
      w.put(per == 3 ? "(12(1X,3I3))" : "(12(2X,2I3))",
            "the indices of the form-factor table of " + of(a), "", idx);
    }
  }

  // N_t decides what follows the atom line: 2 adds the betas, and 4 or 5 of either sign adds two
  // form-factor lines. A "SASH" type then takes the next table, and only +5 ends with betas. An
  // N_t outside these leaves the atom line alone.
  void nuclear(const Atom_Record& a) {
    put(lines::Nuclear_Atom, of(a), a, 0, "2X,A", {std::string(Trim_Right(a.Comment))});
    if (a.N_t == 2) {
      put(lines::Betas_Nuclear, values_of(lines::Betas_Nuclear, a), a);
    } else if (std::abs(a.N_t) == 4 || std::abs(a.N_t) == 5) {
      w.line("! Form-factor refinable parameters");
      put(lines::Form_Factor_Nuclear, values_of(lines::Form_Factor_Nuclear, a), a);
      put(lines::Form_Factor_Nuclear, values_of(lines::Form_Factor_Nuclear, a, 1), a, 1);
      if (a.Typ == "SASH") table_lines(a);
      if (a.N_t == 5)
        put(lines::Betas_Nuclear, "the betas of " + of(a), a, 0, "A", {" <- Betas 11,22,33,12,13,21"});
    }
  }

  // The order is the atom line, then what N_t asks for, then the dependencies. N_t 0 adds nothing
  // between them, and a value other than 0, 2, 4 and 5 gives the moment line.
  void jbt15(const Atom_Record& a) {
    put(lines::Modulated_Atom, of(a), a, 0, "2X,A", {std::string(Trim_Right(a.Comment))});
    if (a.N_t == 4 || a.N_t == 5) {
      put(lines::Form_Factor, values_of(lines::Form_Factor, a), a, 0, "A", {" <-FormFactor"});
      put(lines::Form_Factor, values_of(lines::Form_Factor, a, 1), a, 1);
      if (a.N_t == 5) put(lines::Betas, values_of(lines::Betas, a), a, 0, "A", {" <-Betas"});
    } else if (a.N_t == 2) {
      put(lines::Betas, values_of(lines::Betas, a), a, 0, "A", {" <-Betas"});
    } else if (a.N_t != 0) {
      const Control_Line& moment = lines::Moment_Line(ph.Jbt, ph.Isy, ph.Hel);
      put(moment, values_of(moment, a), a, 0, "A", {" <-MagPar"});
    }
    // The sign of Jbt picks the spherical or Cartesian wave line. atom_headings makes the same
    // choice for the header, so a change here must be made there too.
    const Control_Line& wave = ph.Jbt < 0 ? lines::Wave_Spherical : lines::Wave_Cartesian;
    // Nki is held to 0 to 6 waves. j counts from 1 for the text of the line, while the rows and
    // the Dep and Dvek arrays count from 0.
    for (std::size_t j = 1; j <= static_cast<std::size_t>(std::clamp(a.Nki, 0, 6)); ++j) {
      std::vector<Out_Value> v = Line_Values(wave, {&w.m, nullptr, &ph, nullptr, j - 1, &a});
      // Dep and Dvek are set from the arrays of the atom by wave. This is why the line is built
      // here and not by put(), which has no way to pass replaced values.
      Set_Value(v, wave, "Dep", a.Dep[j - 1]);
      Set_Value(v, wave, "Dvek", a.Dvek[j - 1]);
      w.put_line(wave, "dependency " + std::to_string(j) + " of " + of(a), std::move(v), "A", {" <-DepPar"});
    }
  }

  // Uses the current local_frame without moving it, so it writes the frame that belongs to the
  // exponents just written. A number outside the list writes nothing.
  void local_frame_lines(const Atom_Record& a) {
    if (local_frame > static_cast<int>(w.m.Local_Frames.size()) || local_frame < 1) return;
    const Local_Frame_Record& f = w.m.Local_Frames[static_cast<std::size_t>(local_frame - 1)];
    // A frame given by atoms is kept as text and goes out as it was stored, less its trailing
    // blanks; one given by numbers is formatted from its record.
    if (f.By_Atoms) {
      w.line(
          "! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame");
      w.line(Trim_Right(f.Frame_Text));
    } else {
      const Control_Line& line = model::atom_block_lines::Local_Frame;
      w.line(Line_Header(line));
      w.put_line(line, "the local frame of " + of(a),
                 Line_Values(line, {&w.m, nullptr, nullptr, nullptr, static_cast<std::size_t>(local_frame - 1)}));
    }
  }

  void exponents(const Atom_Record& a, int count) {
    // Without a frame record there are no exponents to take, and a single 0 keeps a line in their
    // place.
    if (local_frame > static_cast<int>(w.m.Local_Frames.size()) || local_frame < 1) {
      w.line("  0");
      return;
    }
    // The exponents of the type, unnamed in the writer's warnings.
    Control_Line line = model::atom_block_lines::Exponents;
    // Only this copy is shortened; the shared line description keeps its fields. The count is held
    // to 0 to 6 so that the cut stays within the six exponents.
    line.fields = line.fields.first(static_cast<std::size_t>(std::clamp(count, 0, 6)));
    w.put(Line_Format(line), "the exponents of " + of(a), "",
          Line_Values(line, {&w.m, nullptr, nullptr, nullptr, static_cast<std::size_t>(local_frame - 1)}));
  }

  // The coefficient lines of a form-factor atom by its Typ: the first line
  // carries a text after its values, its codes on a line of their own; the
  // others are values and codes lines; the five multipole types end with
  // their exponents and local frame.
  void form_factor_by_type(const Atom_Record& a) {
    // The values of each line are those the type gives (Form_Factor_Values,
    // Exponent_Values).
    struct Line {
      // A null comment means that no comment line is written above the values.
      const char* comment;
      Atom_Column first;
    };
    struct Kind {
      const char* typ;
      const char* first_comment;
      const char* tail;
      std::vector<Line> more;
      const char* exponent_comment;
    };
    // The comment lines name the values below them, so their columns must follow the order of the
    // FF columns. Each further line starts at FF plus a multiple of 7, from which its row is
    // computed.
    static const Kind kinds[] = {
        {"MULT",
         "!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   ",
         " <-Multipole",
         {{"!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  ",
           Atom_Column::FF + 7},
          {"!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) ",
           Atom_Column::FF + 14},
          {"!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) ",
           Atom_Column::FF + 21},
          {"!   A(42+)    A(43+)    A(44+)    Zed(4)", Atom_Column::FF + 28}},
         "! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):"},
        {"DIPO",
         "!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff",
         " <- p-orbital",
         {{nullptr, Atom_Column::FF + 7}},
         "! Exponent(n) & Radial Model :"},
        {"QUAD",
         "!      Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)",
         " <- d-orbital",
         {{"! Phi(21-)    A(20+)  Phi(20+)      Zeff", Atom_Column::FF + 7}},
         "! Exponent(n) & Radial Model :"},
        {"HXAP",
         "!      Occ    A(33+)    A(33-)  Phi(33-)    A(32+)  Phi(32+)    A(32-)",
         " <- f-orbital",
         {{"! Phi(32-)    A(31+)  Phi(31+)    A(31-)  Phi(31-)    A(30+)  Phi(30+)",
           Atom_Column::FF + 7},
          {"!     Zeff", Atom_Column::FF + 14}},
         "! Exponent(n) & Radial Model :"},
        {"DISP",
         "!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)    A(00+) ",
         " <- sp-hybrid orbital",
         {{"! Phi(00+)   Zeff(p)   Zeff(s)", Atom_Column::FF + 7}},
         "! Exponents(np, ns) & Radial Model :"},
    };
    // Used for a Typ that matches none of the five: two plain form-factor lines, with no comment
    // lines, exponents or local frame.
    static const Kind other{
        "", nullptr, " <-FormFactor", {{nullptr, Atom_Column::FF + 7}}, nullptr};
    const Kind* kind = &other;
    for (const Kind& k : kinds)
      if (a.Typ == k.typ) kind = &k;
    // Moved on before anything is written, since exponents() and local_frame_lines() both read
    // this number. Only the five multipole types take a frame; counting another type would shift
    // the frames of the atoms after it.
    if (kind->exponent_comment != nullptr) ++local_frame;
    if (kind->first_comment != nullptr) w.line(kind->first_comment);
    put(lines::Form_Factor, values_of(lines::Form_Factor, a), a, 0, "A", {kind->tail});
    // The further lines, the last ones of some objects shorter.
    for (const Line& l : kind->more) {
      if (l.comment != nullptr) w.line(l.comment);
      const std::size_t row = static_cast<std::size_t>(Slot_Number(l.first) - Slot_Number(Atom_Column::FF)) / 7;
      Control_Line part = lines::Form_Factor;
      part.fields = part.fields.first(static_cast<std::size_t>(
          model::atom_block_lines::Form_Factor_Values(a.Typ, static_cast<int>(row) + 1)));
      put(part, values_of(part, a, row), a, row);
    }
    if (kind->exponent_comment != nullptr) {
      w.line(kind->exponent_comment);
      exponents(a, model::atom_block_lines::Exponent_Values(a.Typ));
      local_frame_lines(a);
    }
  }

  // N_t 1 adds the moments, 2 the betas, and 3 both, moments first. N_t 4, 5 and -5 add the
  // form-factor lines of the type, and only 5 puts betas after them.
  void jbt10(const Atom_Record& a) {
    put(lines::Magnetic_Atom, of(a), a, 0, "2X,A", {std::string(Trim_Right(a.Comment))});
    auto moments = [&] {
      const Control_Line& moment = lines::Moment_Line(ph.Jbt, ph.Isy, ph.Hel);
      put(moment, values_of(moment, a), a, 0, "A", {" <-MagPar"});
    };
    auto betas_2x = [&] { put(lines::Betas_Magnetic, values_of(lines::Betas_Magnetic, a), a, 0, "A", {" <-Betas"}); };
    if (a.N_t == 1) {
      moments();
    } else if (a.N_t == 3) {
      moments();
      betas_2x();
    } else if (a.N_t == 2) {
      betas_2x();
    } else if (a.N_t == 4 || a.N_t == 5 || a.N_t == -5) {
      form_factor_by_type(a);
      // "SASH" is not among the multipole types, so its two plain form-factor lines are already
      // written when its table follows.
      if (a.Typ == "SASH") table_lines(a);
      if (a.N_t == 5) {
        w.line("! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)");
        put(lines::Betas, values_of(lines::Betas, a), a, 0, "A", {" <-Betas"});
      }
    }
  }

  void four_rows(const Atom_Record& a) {
    // Jbt, Isy and Hel choose the two line descriptions, with the same call as in atom_headings,
    // so the headers match the lines below them.
    const lines::Four_Rows rows = lines::Four_Row_Lines(ph.Jbt, ph.Isy, ph.Hel);
    put(*rows.first, of(a), a, 0, "2X,A", {std::string(Trim_Right(a.Comment))});
    put(*rows.second, of(a), a);
  }
};

// False for Jbt of +-3, and for +-2 without atoms. Write_Atoms then returns at once and writes
// neither symmetry modes nor a multiple cell. Another kind without atoms still reaches those two.
bool reads_atoms(const Phase_Record& ph) {
  const int a = std::abs(ph.Jbt);
  return !(a == 3 || (a == 2 && ph.Nat == 0));
}

// The headers of the atom lines of the phase's kind (those of the rigid
// bodies are written with their atoms).
void atom_headings(Writer& w, const Phase_Record& ph) {
  const int jbt = ph.Jbt;
  const int a = std::abs(jbt);
  // These groups of Jbt must stay the same as in the dispatch of Write_Atoms, or a header would
  // stand above lines of another layout. Kind 4 falls through without a header here.
  if (a == 0 || a == 2 || a == 6) {
    w.line(Line_Header(lines::Nuclear_Atom));
    if (ph.Phase_Atom_Level != 0) w.line(Line_Header(lines::Betas_Nuclear));
  } else if (a == 15) {
    w.line(Line_Header(lines::Modulated_Atom));
    w.line("!Line below:Codes");
    w.line(Line_Header(jbt == 15 ? lines::Wave_Cartesian : lines::Wave_Spherical));
    w.line(jbt == 15 ? "!Line below:Codes " : "!Line below:Codes");
    w.line(Line_Header(lines::Betas));
  } else if (a == 10) {
    w.line(Line_Header(lines::Magnetic_Atom));
    w.line(Line_Header(lines::Moment_Line(jbt, ph.Isy, ph.Hel)));
    w.line(Line_Header(lines::Betas_Magnetic));
  } else if (a != 4) {
    const lines::Four_Rows rows = lines::Four_Row_Lines(jbt, ph.Isy, ph.Hel);
    w.line(Line_Header(*rows.first));
    w.line(Line_Header(*rows.second));
  }
}

// Rigid-body atoms.  DEG sits in the Vek place and KIND in the Mag place.
void rigid_atoms(Atom_Writer& aw, int first_atom) {
  Writer& w = aw.w;
  const Phase_Record& ph = aw.ph;
  // One atom whose Rx rounds to 4 in size is enough to switch the second header line for the whole
  // phase; the values themselves are written the same way.
  bool distance_form = false;
  for (int i = 0; i < ph.Nat; ++i)
    distance_form =
        distance_form || orbelin::math::Nint(std::fabs(w.m.atom(first_atom + i).P(model::Atom_Column::Rx))) == 4;
  w.line(
      "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  w.line(distance_form ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    "
                         "Connectiv DEG  KIND"
                       : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    "
                         "P16:SAT   DEG  KIND");
  for (int i = 0; i < ph.Nat; ++i) {
    const Atom_Record& a = w.m.atom(first_atom + i);
    const int deg = a.Vek, kind = a.Mag;
    // Only the first seven characters of the label, less trailing blanks, decide the role of the
    // atom. Without a digit it is a free atom; otherwise the number test separates the atom that
    // carries the group's line from the other members.
    const std::string key = std::string(
        Trim_Right(std::string_view(a.Label).substr(0, std::min<std::size_t>(a.Label.size(), 7))));
    const bool free_atom = Has_No_Digit(key);
    const bool first = !free_atom && Label_Number_Is_One(key);
    // Angles the set-up turned into radians go back to degrees.
    auto angle = [&](Atom_Column k) {
      // Both conditions are needed: the angles were turned into radians and this atom has DEG
      // above 0. Otherwise the stored number is written unchanged.
      if (ph.Rigid_Angles_Radians && deg > 0)
        return w.scaled(a.slot(k).value, to_degrees);
      return aw.value(a, k);
    };
    // The internal coordinates Dm_In, TheIn, PhiIn: angles by KIND.
    auto internal = [&](Atom_Column k) {
      // KIND 0 and 3 have two angles, TheIn and PhiIn, and KIND 2 only TheIn. For other kinds the
      // three are lengths or coordinates and must not be multiplied. Dm_In is never converted.
      const bool converted = (kind == 0 || kind == 3) ? (k == Atom_Column::TheIn || k == Atom_Column::PhiIn)
                             : kind == 2              ? k == Atom_Column::TheIn
                                                      : false;
      return converted ? angle(k) : aw.value(a, k);
    };
    const std::string comment(Trim_Right(a.Comment));
    // The form-factor lines of an object (and its table of harmonics).
    auto form_factor_block = [&](const Atom_Record& o) {
      w.line("! Form-factor refinable parameters");
      aw.put(lines::Form_Factor_Nuclear, aw.values_of(lines::Form_Factor_Nuclear, o), o);
      aw.put(lines::Form_Factor_Nuclear, aw.values_of(lines::Form_Factor_Nuclear, o, 1), o, 1);
      if (o.Typ == "SASH") aw.table_lines(o);
    };
    if (free_atom) {
      // Seventeen items fill two records: label, type and five reals, then N_t, two zeros, Spc and
      // the comment, and last five codes. The zeros fill the second and third integer fields of
      // the layout.
      std::vector<Out_Value> v = aw.head(a);
      v.insert(v.end(), {a.N_t, 0, 0, a.Spc, comment});
      for (int k = 0; k < 5; ++k) v.push_back(aw.code(a, Atom_Column::X + k));
      w.put("(A,1X,A,2X,5F9.5,20X,4I3,2X,A/13X,5F9.2)", aw.of(a),
            "label Typ X Y Z B Occ N_t - - Spc comment", v);
      if (a.N_t == 2) {
        aw.pair("(4X,6F9.5/4X,6F9.2)", a, Atom_Column::Beta11, 6);
      } else if (std::abs(a.N_t) == 4 || std::abs(a.N_t) == 5) {
        form_factor_block(a);
        if (a.N_t == 5)
          aw.put(lines::Betas_Nuclear, "the betas of " + aw.of(a), a, 0, "A", {" <- Betas 11,22,33,12,13,21"});
      }
    } else if (first) {
      // KIND outside 0..3 keeps every real of the group line in F9.5.
      const bool degrees = deg > 0 && kind >= 0 && kind <= 3;
      std::string layout = degrees ? "(A,1X,A,2X,6F9.5,2F9.3,I3,2X,A/13X,8F9.2/4X,"
                                   : "(A,1X,A,2X,8F9.5,I3,2X,A/13X,8F9.2/4X,";
      // Whatever the choice, this part must describe eight reals: three internal coordinates, X0,
      // Y0, Z0, CHI and P16. The F9.3 fields stand where internal() gives an angle, so the kinds
      // here and there must change together.
      if (!degrees)
        layout += "8F9.5";
      else if (kind == 1)
        layout += "6F9.5,2F9.3";
      else if (kind == 2)
        layout += "F9.5,F9.3,4F9.5,2F9.3";
      else
        layout += "F9.5,2F9.3,3F9.5,2F9.3";
      layout += ",2I6/4X,7F9.2)";
      // The items must follow the layout exactly: 12 for the first record, 8 codes, 8 reals with
      // DEG and KIND, then 7 codes, 37 in all.
      std::vector<Out_Value> v{Pad(a.Label, 6), Pad(a.Typ, 4)};
      for (int k = 0; k < 6; ++k) v.push_back(aw.value(a, Atom_Column::X + k));
      v.push_back(angle(Atom_Column::ThRGB));
      v.push_back(angle(Atom_Column::PhRGB));
      v.emplace_back(a.Spc);
      v.emplace_back(comment);
      for (int k = 0; k < 8; ++k) v.push_back(aw.code(a, Atom_Column::X + k));
      for (int k = 0; k < 3; ++k) v.push_back(internal(Atom_Column::Dm_In + k));
      // The origin of the group has its own layer axis: Layer_Kind 2 multiplies back X_RGB + 1,
      // not the atom's Y.
      for (int k = 0; k < 3; ++k) v.push_back(aw.layer(a, Atom_Column::X_RGB + k, Atom_Column::X_RGB));
      v.push_back(angle(Atom_Column::ChRGB));
      // P16 is held in the Beta12 column. The last record has only seven codes for the eight reals
      // above, so P16 is written without one.
      v.push_back(aw.value(a, Atom_Column::Beta12));
      v.emplace_back(deg);
      v.emplace_back(kind);
      for (int k = 0; k < 7; ++k) v.push_back(aw.code(a, Atom_Column::Dm_In + k));
      w.put(layout, aw.of(a),
            "label Typ X Y Z B Occ P6 THETA PHI Spc comment - - - - - - - - P9 P10 P11 X0 Y0 Z0 "
            "CHI P16 DEG KIND",
            v);
    } else {
      std::vector<Out_Value> v = aw.head(a);
      // Rx, Ry and Rz hold whole numbers as reals here; they are rounded to the nearest integer,
      // so 1.9999 is written as 2 and not cut to 1.
      v.insert(v.end(), {orbelin::math::Nint(a.P(model::Atom_Column::Rx)), orbelin::math::Nint(a.P(model::Atom_Column::Ry)),
                         orbelin::math::Nint(a.P(model::Atom_Column::Rz)), a.Spc, comment});
      for (int k = 0; k < 5; ++k) v.push_back(aw.code(a, Atom_Column::X + k));
      // Covers just the three internal coordinates, with F9.3 where internal() gives an angle. DEG
      // and KIND of this atom choose the format but are not written on its lines.
      const char* middle = "3F9.5";
      if (deg > 0 && kind == 2)
        middle = "F9.5,F9.3,F9.5";
      else if (deg > 0 && (kind == 0 || kind == 3))
        middle = "F9.5,2F9.3";
      for (int k = 0; k < 3; ++k) v.push_back(internal(Atom_Column::Dm_In + k));
      for (int k = 0; k < 3; ++k) v.push_back(aw.code(a, Atom_Column::Dm_In + k));
      w.put("(A,1X,A,2X,5F9.5,8X,3I4,7X,I3,2X,A/13X,5F9.2/4X," + std::string(middle) + "/4X,3F9.2)",
            aw.of(a), "label Typ X Y Z B Occ P6 P7 P8 Spc comment", v);
      // An object carried by the group.
      if (model::Is_Object_Typ(a.Typ)) form_factor_block(a);
    }
  }
}

}  // namespace

// Both counters are read and moved on, so the caller must pass the same two variables from phase
// to phase, in phase order, for the numbering of tables and frames to run on.
void Write_Atoms(Writer& w, int k, int& ff_table, int& local_frame) {
  const Phase_Record& ph = w.m.phase(k);
  if (!reads_atoms(ph)) return;
  const int first = w.m.atoms_before(k) + 1;
  // Nat is cut to the atoms the model really holds: with 10 atoms in all, 8 before this phase and
  // Nat 5, first is 9 and only 2 are written.
  const int nat = std::min(ph.Nat, static_cast<int>(w.m.Atoms.size()) - first + 1);
  Atom_Writer aw{w, ph, k, ff_table, local_frame};
  if (nat > 0) {
    atom_headings(w, ph);
    const int a = std::abs(ph.Jbt);
    if (a == 4) {
      rigid_atoms(aw, first);
    } else {
      for (int i = 0; i < nat; ++i) {
        const Atom_Record& at = w.m.atom(first + i);
        // The rest of the kinds, after 4 was taken above, go to the four-row form.
        if (a == 0 || a == 2 || a == 6)
          aw.nuclear(at);
        else if (a == 15)
          aw.jbt15(at);
        else if (a == 10)
          aw.jbt10(at);
        else
          aw.four_rows(at);
      }
    }
  }
  if (std::abs(ph.Jbt) == model::jbt::Symmetry_Modes) Write_Symmetry_Modes(w, k);
  // The sign of Jdi changes only the convention named in the comment line; the three rows are
  // written as stored in both cases.
  if (std::abs(ph.Jdi) == 2) {
    const Control_Line& line = model::atom_block_lines::Cell_Transform;
    w.line(Line_Header(line));
    w.line(ph.Jdi == 2 ? "! IT convention : (a',b',c') = (a, b, c) . M "
                       : "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
    for (std::size_t i = 0; i < 3; ++i)
      w.put_line(line, "row " + std::to_string(i + 1) + " of the multiple cell of phase " + std::to_string(k),
                 Line_Values(line, {&w.m, nullptr, &ph, nullptr, i}));
  }
}

}  // namespace engine::control::detail
