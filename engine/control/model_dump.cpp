/*
 * Turns a run context into an ordered list of (name, value) texts and prints those that differ
 * from a freshly reset model. One collector gathers the pairs while small functions each walk one
 * part of the model, extending a name prefix such as "phase[1].pattern[2]" as they go down.
 * Model_Fields and Model_Field_Sources make the same walk, so their results match entry by entry.
 * Dump_Model makes it twice, for the given context and for a reset reference, and compares the
 * texts by name, so two values that print alike count as equal.
 */
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <span>
#include <ostream>
#include <sstream>

#include "engine/control/model.h"
#include "engine/model/control_lines.h"

namespace engine::control {

using namespace engine::run;
using namespace engine::model;

namespace {

// General format with seven significant digits: 0.1f gives "0.1", 1234567.0f gives "1234567" and
// 12345678.0f gives "1.234568e+07". Reals that differ only beyond the seventh digit get the same
// text, so the dump does not tell them apart.
std::string real_text(float v) {
  // Without this line a negative zero would print as "-0" and differ from "0" when the texts are
  // compared.
  if (v == 0.0f) return "0";  // also -0
  char buf[32];
  // The longest finite results look like "-1.234567e-38", 13 characters and the terminating null,
  // which fits in buf.
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
}

// Collects the fields: scalars always, table entries only when they are not
// zero or blank.
class Fields {
 public:
  // Filled in step with sources: index i is the same field in both. The order is that of the walk,
  // and Dump_Model prints in it.
  std::vector<std::pair<std::string, std::string>> out;
  std::vector<const float*> sources;  // the model real of each field, or null

  void scalar(const std::string& k, int v) { add(k, std::to_string(v)); }
  // The parameter is a reference on purpose: its address is stored, so it has to be the caller's
  // own float. A by-value parameter would leave a pointer to a dead local in sources.
  void scalar(const std::string& k, const float& v) { add(k, real_text(v), &v); }
  // A string literal given as v would end up here, because a pointer converts to bool before it
  // converts to std::string; texts have to arrive as std::string.
  void scalar(const std::string& k, bool v) { add(k, v ? "T" : "F"); }
  void scalar(const std::string& k, const std::string& v) { add(k, quote(v)); }
  // A blank character becomes an empty pair of quotes, as quote drops trailing blanks.
  void scalar(const std::string& k, char v) { add(k, quote(std::string(1, v))); }

  // The entry overloads add no pair at all for a zero, false or blank value. Dump_Model relies on
  // this: a name found only in the reference means that the value is now zero or blank.
  void entry(const std::string& k, int v) {
    if (v != 0) scalar(k, v);
  }
  void entry(const std::string& k, const float& v) {
    if (v != 0.0f) scalar(k, v);
  }
  void entry(const std::string& k, bool v) {
    if (v) scalar(k, v);
  }
  void entry(const std::string& k, const std::string& v) {
    if (v.find_first_not_of(' ') != std::string::npos) scalar(k, v);
  }
  // The blank overloads repeat the tests of entry so that array and list can skip an element
  // before building its name. A new element type needs an overload in both sets, and the two have
  // to agree.
  static bool blank(int v) { return v == 0; }
  static bool blank(float v) { return v == 0.0f; }
  static bool blank(bool v) { return !v; }
  static bool blank(const std::string& v) { return v.find_first_not_of(' ') == std::string::npos; }

  // Value, code and number become separate fields. A slot with value 0, code 21 and number 2 gives
  // ".code" and ".number" but no ".value". The early return only saves building the three names.
  void slot(const std::string& k, const Param_Slot& s) {
    if (s.value == 0.0f && s.code == 0.0f && s.number == 0) return;
    entry(k + ".value", s.value);
    entry(k + ".code", s.code);
    entry(k + ".number", s.number);
  }
  // Names count from 1: the array {0, 5, 0} under the name k gives the single pair k[2] = 5.
  // Elements are passed on by reference, so a float keeps its address in the array as its source.
  template <class T, std::size_t N>
  void array(const std::string& k, const std::array<T, N>& a) {
    for (std::size_t i = 0; i < N; ++i)
      if (!blank(a[i])) entry(k + "[" + std::to_string(i + 1) + "]", a[i]);
  }
  template <class T>
  void list(const std::string& k, const std::vector<T>& a) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!blank(a[i])) entry(k + "[" + std::to_string(i + 1) + "]", a[i]);
  }
  void vec3(const std::string& k, const Vec3F& v) { array(k, v); }
  // Row first, then column, both from 1: m[0][2] is named k[1,3].
  void mat3(const std::string& k, const Mat3F& m) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        entry(k + "[" + std::to_string(i + 1) + "," + std::to_string(j + 1) + "]", m[i][j]);
  }
  // Same naming as for the real matrix, but integer elements take the int overload and so have a
  // null source.
  void mat3(const std::string& k, const Mat3I& m) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        entry(k + "[" + std::to_string(i + 1) + "," + std::to_string(j + 1) + "]", m[i][j]);
  }

 private:
  // Every pair goes through here, which keeps out and sources the same length; Model_Field_Sources
  // indexes both with one counter.
  void add(const std::string& k, std::string v, const float* source = nullptr) {
    out.emplace_back(k, std::move(v));
    sources.push_back(source);
  }
  // Trailing blanks are dropped and leading ones kept, so "Fe  " and "Fe" give the same text and
  // padding alone is not reported as a difference. A text of blanks only gives an empty pair of
  // quotes.
  static std::string quote(const std::string& v) {
    std::size_t e = v.find_last_not_of(' ');
    return "\"" + (e == std::string::npos ? std::string() : v.substr(0, e + 1)) + "\"";
  }
};

// The members of the lines of the control-file tables, each once under its
// listing name (the places of the lines are listed with the record's places).
void line_fields(Fields& f, std::span<const Control_Line* const> lines, const Line_Const_Records& records,
                 const std::string& b) {
  // A member that occurs on several lines is listed at its first occurrence. The set lives for one
  // call, so names are not checked against those of another call with the same prefix.
  std::set<std::string_view> listed;
  for (const Control_Line* line : lines)
    for (const Line_Field& field : line->fields) {
      const Member_Const_Ref ref = Member_Of(field, records);
      // The null test comes before the insert on purpose: a field without a member does not use up
      // its name, and a later field of the same name that has one is still listed.
      if ((ref.i == nullptr && ref.f == nullptr && ref.b == nullptr && ref.s == nullptr) ||
          !listed.insert(field.name()).second)
        continue;
      // An empty prefix, as run_fields passes for the model's own fields, gives the bare name
      // without a leading dot.
      const std::string k = (b.empty() ? "" : b + ".") + std::string(field.name());
      // The last branch dereferences ref.b without a test; the check above has already ruled out
      // that all four pointers are null.
      if (ref.i != nullptr)
        f.scalar(k, *ref.i);
      else if (ref.f != nullptr)
        f.scalar(k, *ref.f);
      else if (ref.s != nullptr)
        f.scalar(k, *ref.s);
      else
        f.scalar(k, *ref.b);
    }
}

// The index is written as given, so callers with a 0-based counter add 1. Calls nest:
// idx(idx("phase", 1) + ".pattern", 2) gives "phase[1].pattern[2]".
std::string idx(const std::string& base, int i) { return base + "[" + std::to_string(i) + "]"; }

// The member of a field of a repeated line's row under b.listing, when it
// is not zero or blank.
void row_field(Fields& f, const Line_Field& field, const Line_Const_Records& row, const std::string& b) {
  // The row index travels inside row, so the same field table serves for each row. A reference
  // with no integer, real or text member adds nothing.
  const Member_Const_Ref ref = Member_Of(field, row);
  const std::string k = b + "." + std::string(field.name());
  if (ref.i != nullptr)
    f.entry(k, *ref.i);
  else if (ref.f != nullptr)
    f.entry(k, *ref.f);
  else if (ref.s != nullptr)
    f.entry(k, *ref.s);
}
void row_fields(Fields& f, const Control_Line& line, const Line_Const_Records& row, const std::string& b) {
  for (const Line_Field& field : line.fields) row_field(f, field, row, b);
}

void pattern_fields(Fields& f, const Pattern_Record& p, const std::string& b) {
  f.scalar(b + ".Flag", p.Flag);
  f.scalar(b + ".W_PAT", p.W_PAT);
  // The braces fill the record by position: model, pattern, phase, phase and pattern, then the row
  // index. The calls below depend on that order, and places left out stay null or zero.
  line_fields(f, control_lines::Pattern_Listing(), {nullptr, &p}, b);
  f.scalar(b + ".Intensity1", p.Intensity1);
  f.scalar(b + ".Plot_2Th1", p.Plot_2Th1);
  f.scalar(b + ".Plot_2Th2", p.Plot_2Th2);
  f.scalar(b + ".Resolution_File", p.Resolution_File);
  f.scalar(b + ".SPR_File", p.SPR_File);
  f.scalar(b + ".Vary_Line", p.Vary_Line);
  f.scalar(b + ".Vary_Given", p.Vary_Given);
  f.scalar(b + ".Fix_Line", p.Fix_Line);
  f.scalar(b + ".Fix_Given", p.Fix_Given);
  f.scalar(b + ".Nba_Sign", p.Nba_Sign);
  f.scalar(b + ".Bkg_No_Points", p.Bkg_No_Points);
  f.scalar(b + ".Bkg_Refined", p.Bkg_Refined);
  f.scalar(b + ".Ratio_Negative", p.Ratio_Negative);
  f.scalar(b + ".Pattern_Kind_Flag", p.Pattern_Kind_Flag);
  f.scalar(b + ".Multiphase", p.Multiphase);
  f.scalar(b + ".Scatt_Count", p.Scatt_Count);
  f.scalar(b + ".Dum3_Factor", p.Dum3_Factor);
  f.list(b + ".Bkg_Positions", p.Bkg_Positions);
  // The real member is dereferenced without a null test, so each field of Excluded_Region has to
  // refer to a float; an integer field added to that table would break this loop.
  for (std::size_t i = 0; i < p.Excluded.size(); ++i)
    for (const Line_Field& field : pattern_lines::Excluded_Region.fields)
      f.entry(idx(b + ".Excluded", static_cast<int>(i) + 1) + "." + std::string(field.name()),
              *Member_Of(field, Line_Const_Records{nullptr, &p, nullptr, nullptr, i}).f);
  for (std::size_t i = 0; i < p.Scatt.size(); ++i) {
    const Scattering_Factor_Entry& e = p.Scatt[i];
    const std::string s = idx(b + ".Scatt", static_cast<int>(i) + 1);
    f.entry(s + ".Name", e.Name);
    f.entry(s + ".Value1", e.Value1);
    f.entry(s + ".Value2", e.Value2);
    f.entry(s + ".Kind", e.Kind);
    f.array(s + ".Coeff", e.Coeff);
    // Each coordinate is dropped on its own when it is zero: a first point with x 0 and f 26 gives
    // Table[1].f but no Table[1].x.
    for (std::size_t j = 0; j < e.Table.size(); ++j) {
      f.entry(idx(s + ".Table", static_cast<int>(j) + 1) + ".x", e.Table[j][0]);
      f.entry(idx(s + ".Table", static_cast<int>(j) + 1) + ".f", e.Table[j][1]);
    }
  }
  for (std::size_t j = 0; j < p.Scatt_Pairs.size(); ++j) {
    f.entry(idx(b + ".Scatt_Pairs", static_cast<int>(j) + 1) + ".x", p.Scatt_Pairs[j][0]);
    f.entry(idx(b + ".Scatt_Pairs", static_cast<int>(j) + 1) + ".f", p.Scatt_Pairs[j][1]);
  }
  f.list(b + ".Intensity_Files", p.Intensity_Files);
  f.scalar(b + ".Histogram_File", p.Histogram_File);
  // The slot number in the name counts from 1, while the storage index is s - 1.
  for (int s = 1; s <= NGL; ++s) {
    const Param_Slot& place = p.Global[static_cast<std::size_t>(s - 1)];
    // A slot equal to a default one is passed over before its name is built, which matters because
    // most of the work here is building strings.
    if (!(place == Param_Slot{})) f.slot(idx(b + ".slot", s), place);
  }
  // line_fields takes a span of line pointers, so a single line is wrapped in a one-element array.
  const Control_Line* const profiles[] = {&pattern_lines::Background_Profiles};
  line_fields(f, profiles, {nullptr, &p}, b);
  f.array(b + ".Add_Bkg_Names", p.Add_Bkg_Names);
  f.scalar(b + ".Eff_Dtt1", p.Eff_Dtt1);
  f.scalar(b + ".Eff_Dtt2", p.Eff_Dtt2);
  f.scalar(b + ".Eff_Dtt1t", p.Eff_Dtt1t);
  f.scalar(b + ".Eff_Dtt2t", p.Eff_Dtt2t);
  f.scalar(b + ".Bank_Angle", p.Bank_Angle);
  f.scalar(b + ".itypd", p.itypd);
  f.scalar(b + ".ipow", p.ipow);
  f.mat3(b + ".UB", p.UB);
  f.scalar(b + ".UB_Given", p.UB_Given);
  // The count is listed even when it is 0, whereas X and Y show just their nonzero elements under
  // their own positions.
  f.scalar(b + ".Correction.Count", p.Correction.Count);
  f.scalar(b + ".Correction.Mark1", p.Correction.Mark1);
  f.scalar(b + ".Correction.Mark2", p.Correction.Mark2);
  f.array(b + ".Correction.X", p.Correction.X);
  f.array(b + ".Correction.Y", p.Correction.Y);
  f.scalar(b + ".NPTS", p.NPTS);
  f.scalar(b + ".Const_Step", p.Const_Step);
  f.scalar(b + ".Cnorm", p.Cnorm);
  f.scalar(b + ".Tsamp", p.Tsamp);
  f.scalar(b + ".Numor", p.Numor);
  f.scalar(b + ".Ymax", p.Ymax);
}

// The phase's header lines and commands.
void phase_header_fields(Fields& f, const Phase_Record& ph, const std::string& b) {
  f.scalar(b + ".Name", ph.Name);
  f.list(b + ".Commands", ph.Commands);
  // The list above skips blank commands, so the count is needed to show them: two commands of
  // which the second is blank give Commands[1] and a count of 2.
  f.scalar(b + ".Commands.count", static_cast<int>(ph.Commands.size()));
  f.scalar(b + ".Content_Given", ph.Content_Given);
  f.scalar(b + ".Layer_Kind", ph.Layer_Kind);
  f.scalar(b + ".Supercell_Order", ph.Supercell_Order);
  f.scalar(b + ".Mag_Merge", ph.Mag_Merge);
  f.scalar(b + ".Eff_Moment", ph.Eff_Moment);
  f.scalar(b + ".Save_Mag_Strf", ph.Save_Mag_Strf);
  f.scalar(b + ".Domain_Set", ph.Domain_Set);
  f.list(b + ".Reflection_Files", ph.Reflection_Files);
  line_fields(f, control_lines::Phase_Listing(), {nullptr, nullptr, &ph}, b);
  f.scalar(b + ".Minus_K", ph.Minus_K);
  line_fields(f, atom_block_lines::Phase_Listing(), {nullptr, nullptr, &ph}, b);
  f.list(b + ".Cations", ph.Cations);
  f.list(b + ".Anions", ph.Anions);
}

// The phase's symmetry: symbol, centring, operators and their matrices.
void phase_symmetry_fields(Fields& f, const Phase_Record& ph, const std::string& b) {
  f.scalar(b + ".Symbol", ph.Symbol);
  f.scalar(b + ".Symbol_Note", ph.Symbol_Note);
  f.scalar(b + ".Hall_Mark", ph.Hall_Mark);
  f.scalar(b + ".Mag_Symmetry_Below", ph.Mag_Symmetry_Below);
  f.scalar(b + ".Spg.Hall_Symbol", ph.Spg.Hall_Symbol);
  f.scalar(b + ".Spg.Multiplicity", ph.Spg.Multiplicity);
  f.scalar(b + ".Nsym", ph.Nsym);
  f.scalar(b + ".Cen", ph.Cen);
  f.scalar(b + ".Laue", ph.Laue);
  f.scalar(b + ".MagMat", ph.MagMat);
  f.scalar(b + ".DepMat", ph.DepMat);
  f.scalar(b + ".Ireps", ph.Ireps);
  f.scalar(b + ".N_Bas", ph.N_Bas);
  f.list(b + ".Basis_Imag_Flags", ph.Basis_Imag_Flags);
  for (std::size_t i = 0; i < ph.Centring.size(); ++i) {
    const std::string c = idx(b + ".Centring", static_cast<int>(i) + 1);
    f.vec3(c + ".T", ph.Centring[i].T);
    f.entry(c + ".Sign", ph.Centring[i].Sign);
  }
  // A centring with zero translation and zero sign leaves no pairs of its own, so this count is
  // what records it.
  f.scalar(b + ".Centring.count", static_cast<int>(ph.Centring.size()));
  f.scalar(b + ".Mult_Int", ph.Mult_Int);
  f.scalar(b + ".Mult_Real", ph.Mult_Real);
  f.list(b + ".Symmetry_Lines", ph.Symmetry_Lines);
  f.scalar(b + ".Generators", ph.Generators);
  // Listed ahead of the operators because an operator whose entries are all zero would otherwise
  // leave no trace.
  f.scalar(b + ".Operators.count", static_cast<int>(ph.Operators.size()));
  for (std::size_t i = 0; i < ph.Operators.size(); ++i) {
    const Phase_Operator& op = ph.Operators[i];
    const std::string o = idx(b + ".op", static_cast<int>(i) + 1);
    f.entry(o + ".Rot_Code", op.Rot_Code);
    f.vec3(o + ".Tr", op.Tr);
    f.list(o + ".Mag_Codes", op.Mag_Codes);
    f.list(o + ".Mag_Phases", op.Mag_Phases);
    f.list(o + ".Dep_Codes", op.Dep_Codes);
    f.list(o + ".Dep_Phases", op.Dep_Phases);
    // The vector adds its own index behind the pair: BasR[2,1][3] is the third component of
    // Basis_Real[1][0].
    for (std::size_t r = 0; r < op.Basis_Real.size(); ++r)
      for (std::size_t v = 0; v < op.Basis_Real[r].size(); ++v)
        f.vec3(o + ".BasR[" + std::to_string(r + 1) + "," + std::to_string(v + 1) + "]",
               op.Basis_Real[r][v]);
    for (std::size_t r = 0; r < op.Basis_Imag.size(); ++r)
      for (std::size_t v = 0; v < op.Basis_Imag[r].size(); ++v)
        f.vec3(o + ".BasI[" + std::to_string(r + 1) + "," + std::to_string(v + 1) + "]",
               op.Basis_Imag[r][v]);
  }
  f.list(b + ".Time_Reversal", ph.Time_Reversal);
}

// The phase's profile models, vectors and settings.
void phase_model_fields(Fields& f, const Phase_Record& ph, const std::string& b) {
  f.scalar(b + ".Strain_Model", ph.Strain_Model);
  f.scalar(b + ".Size_Model", ph.Size_Model);
  f.scalar(b + ".Ext_Model", ph.Ext_Model);
  f.scalar(b + ".ModS", ph.ModS);
  f.scalar(b + ".Cell_Info", ph.Cell_Info);
  f.array(b + ".Shift_Axis", ph.Shift_Axis);
  f.array(b + ".Size_Axis", ph.Size_Axis);
  f.array(b + ".Strain_Axis", ph.Strain_Axis);
  // Two indices follow each other here: Shift_Condition[2][1] is the first element of N in the
  // second condition.
  for (std::size_t i = 0; i < ph.Shift_Conditions.size(); ++i)
    f.array(idx(b + ".Shift_Condition", static_cast<int>(i) + 1), ph.Shift_Conditions[i].N);
  for (std::size_t i = 0; i < ph.Size_Conditions.size(); ++i) {
    f.array(idx(b + ".Size_Condition", static_cast<int>(i) + 1) + ".I", ph.Size_Conditions[i].I);
    f.array(idx(b + ".Size_Condition", static_cast<int>(i) + 1) + ".R", ph.Size_Conditions[i].R);
  }
  f.scalar(b + ".General_Size_Count", ph.General_Size_Count);
  for (std::size_t i = 0; i < ph.Further.size(); ++i)
    f.entry(idx(b + ".Further", static_cast<int>(i) + 1), ph.Further[i].Name);
  f.scalar(b + ".Further_Slot_End", ph.Further_Slot_End);
  for (std::size_t i = 0; i < ph.Vectors.size(); ++i) {
    const std::string v = idx(b + ".k", static_cast<int>(i) + 1);
    f.vec3(v + ".K", ph.Vectors[i].K);
    f.vec3(v + ".Code", ph.Vectors[i].Code);
    f.array(v + ".Number", ph.Vectors[i].Number);
  }
  f.scalar(b + ".Chiral_Flag", ph.Chiral_Flag);
  f.scalar(b + ".Setup_Counter", ph.Setup_Counter);
  f.mat3(b + ".Cell_Transform", ph.Cell_Transform);
  f.vec3(b + ".Origin_Shift", ph.Origin_Shift);
  // By propagation-vector number, from 0.
  for (std::size_t k = 0; k < ph.Vek_Used.size(); ++k)
    f.entry(idx(b + ".Vek_Used", static_cast<int>(k)), ph.Vek_Used[k]);
  for (std::size_t k = 0; k < ph.Dvek_Used.size(); ++k)
    f.entry(idx(b + ".Dvek_Used", static_cast<int>(k)), ph.Dvek_Used[k]);
  // Wrapped in an array for the same reason as the background profiles of a pattern.
  const Control_Line* const modes[] = {&atom_block_lines::Mode_Vector_Count};
  line_fields(f, modes, {nullptr, nullptr, &ph}, b);
  f.scalar(b + ".NA", ph.NA);
  f.scalar(b + ".Max_Amplitude", ph.Max_Amplitude);
  f.scalar(b + ".Max_Amplitude_Given", ph.Max_Amplitude_Given);
  f.scalar(b + ".Further_Base", ph.Further_Base);
  f.list(b + ".Amplitude_Flags", ph.Amplitude_Flags);
}

// The phase's amplitudes, mode vectors, soft restraints and flags.
void phase_restraint_fields(Fields& f, const Phase_Record& ph, const std::string& b) {
  for (std::size_t i = 0; i < ph.Amplitudes.size(); ++i) {
    const std::string a = idx(b + ".Amplitude", static_cast<int>(i) + 1);
    f.entry(a + ".Name", ph.Amplitudes[i].Name);
    // The slot uses the same prefix as the name, so one amplitude gives Amplitude[1].Name, .value,
    // .code and .number.
    f.slot(a, ph.Amplitudes[i].Amplitude);
  }
  for (std::size_t i = 0; i < ph.Mode_Vectors.size(); ++i) {
    const Mode_Vector_Record& v = ph.Mode_Vectors[i];
    const std::string mv = idx(b + ".Mode_Vector", static_cast<int>(i) + 1);
    f.entry(mv + ".Nm", v.Nm);
    f.entry(mv + ".Atm", v.Atm);
    f.entry(mv + ".Irrep", v.Irrep);
    f.entry(mv + ".Coeff", v.Coeff);
    f.vec3(mv + ".V", v.V);
  }
  // The soft constraints by their lines' rows, with the atoms their labels
  // resolve to.
  for (std::size_t i = 0; i < ph.Distances.size(); ++i) {
    const std::string s = idx(b + ".Distance", static_cast<int>(i) + 1);
    // The index i in the last place selects the row of the constraint. Atom1 and Atom2 are added
    // by hand below, under the same prefix.
    row_fields(f, tail_lines::Soft_Distance_Line, {nullptr, nullptr, &ph, nullptr, i}, s);
    f.entry(s + ".Atom1", ph.Distances[i].Atom1);
    f.entry(s + ".Atom2", ph.Distances[i].Atom2);
  }
  for (std::size_t i = 0; i < ph.Angles.size(); ++i) {
    const Soft_Angle& a = ph.Angles[i];
    const std::string s = idx(b + ".Angle", static_cast<int>(i) + 1);
    row_fields(f, tail_lines::Soft_Angle_Line, {nullptr, nullptr, &ph, nullptr, i}, s);
    f.entry(s + ".Atom1", a.Atom1);
    f.entry(s + ".Atom2", a.Atom2);
    f.entry(s + ".Atom3", a.Atom3);
  }
  for (std::size_t i = 0; i < ph.Moments.size(); ++i)
    row_fields(f, tail_lines::Soft_Moment_Line, {nullptr, nullptr, &ph, nullptr, i},
               idx(b + ".Moment", static_cast<int>(i) + 1));
  f.scalar(b + ".Nvk_Doubled", ph.Nvk_Doubled);
  f.scalar(b + ".Rigid_Angles_Radians", ph.Rigid_Angles_Radians);
  f.scalar(b + ".Layer_Length", ph.Layer_Length);
  // The first index is the cell parameter's place from 1 to 6, the second the position within its
  // saved limits.
  for (std::size_t c = 0; c < 6; ++c)
    f.array(idx(b + ".Cell_Limits_Saved", static_cast<int>(c) + 1), ph.Cell_Limits_Saved[c]);
  f.scalar(b + ".Cell_Limits_Kept", ph.Cell_Limits_Kept);
  f.scalar(b + ".Cell_Stored", ph.Cell_Stored);
  f.scalar(b + ".Phase_Inactive", ph.Phase_Inactive);
  f.scalar(b + ".Phase_Atom_Level", ph.Phase_Atom_Level);
  f.scalar(b + ".No_Atom_Refinement", ph.No_Atom_Refinement);
}

// The order of these calls is the order in which a phase's fields appear in the dump.
void phase_fields(Fields& f, const Phase_Record& ph, const std::string& b) {
  phase_header_fields(f, ph, b);
  phase_symmetry_fields(f, ph, b);
  phase_model_fields(f, ph, b);
  phase_restraint_fields(f, ph, b);
}

// The prefix b already names both the phase and the pattern, for example "phase[2].pattern[1]", so
// equal member names of different pairs stay apart.
void phase_pattern_fields(Fields& f, const Phase_Pattern_Record& pp, const std::string& b) {
  f.scalar(b + ".Contribution", pp.Contribution);
  line_fields(f, control_lines::Phase_Pattern_Listing(), {nullptr, nullptr, nullptr, &pp}, b);
  f.scalar(b + ".PO_Q", pp.PO_Q);
  f.scalar(b + ".Current_RBragg", pp.Current_RBragg);
  f.array(b + ".Phase_Cell", pp.Phase_Cell);
  f.scalar(b + ".Num_ScaleFact", pp.Num_ScaleFact);
  f.scalar(b + ".naxes", pp.naxes);
  f.scalar(b + ".N_Int_steps", pp.N_Int_steps);
  for (std::size_t i = 0; i < pp.PO_Axes.size(); ++i)
    f.array(idx(b + ".PO_Axis", static_cast<int>(i) + 1), pp.PO_Axes[i].Hkl_Q);
  for (int s = 1; s <= MPAR; ++s) {
    const Param_Slot& place = pp.Profile[static_cast<std::size_t>(s - 1)];
    if (!(place == Param_Slot{})) f.slot(idx(b + ".slot", s), place);
  }
  // Indices that are zero are left out: the reflection 0 0 2 gives only the ".l" entry, beside a
  // nonzero ".nvk" if there is one.
  for (std::size_t i = 0; i < pp.Special.size(); ++i) {
    const std::string r = idx(b + ".Special", static_cast<int>(i) + 1);
    f.entry(r + ".h", pp.Special[i].H);
    f.entry(r + ".k", pp.Special[i].K);
    f.entry(r + ".l", pp.Special[i].L);
    f.entry(r + ".nvk", pp.Special[i].Nvk);
  }
  f.scalar(b + ".Dlim", pp.Dlim);
  f.scalar(b + ".Reflection_Count", pp.Reflection_Count);
}

// Nothing here goes through scalar, so a blank or zero member of an atom adds no pair and long
// atom lists stay short.
void atom_fields(Fields& f, const Atom_Record& a, const std::string& b) {
  f.entry(b + ".Label", a.Label);
  f.entry(b + ".Typ", a.Typ);
  f.entry(b + ".Comment", a.Comment);
  // slot_at takes the 1-based column number. The three parts are named P[k], C[k] and Number[k]
  // instead of going through slot, which would put the index before the part.
  for (int k = 1; k <= NAT_P; ++k) {
    const Param_Slot& column = a.slot_at(k);
    if (column == Param_Slot{}) continue;
    f.entry(idx(b + ".P", k), column.value);
    f.entry(idx(b + ".C", k), column.code);
    f.entry(idx(b + ".Number", k), column.number);
  }
  // The counts of the atom lines (engine/model/control_lines.h), each once.
  std::set<std::string_view> listed;
  // Only integer members are taken. The insert stands last in the condition so that a field of
  // another kind does not mark its name as listed.
  for (const Control_Line* line : atom_lines::Listing())
    for (const Line_Field& field : line->fields)
      if (const Member_Const_Ref ref = Member_Of(field, Line_Const_Records{.atom = &a});
          ref.i != nullptr && listed.insert(field.name()).second)
        f.entry(b + "." + std::string(field.name()), *ref.i);
  f.array(b + ".Dep", a.Dep);
  f.array(b + ".Dvek", a.Dvek);
}

// The run's flags and controls.
void run_fields(Fields& f, const Run_Context& rc) {
  const PCR_Model& m = rc.Model;
  f.scalar("Title", m.Title);
  f.scalar("Current_Global_Chi2", m.Current_Global_Chi2);
  f.scalar("W_PAT_Sum", m.W_PAT_Sum);
  // Only the model is set in the record, and the empty prefix leaves these names bare, like
  // "Title" above.
  line_fields(f, control_lines::Model_Listing(), {&m}, "");
  f.scalar("NPATT", m.NPATT);
  f.scalar("Single_Pattern_Form", m.Single_Pattern_Form);
  f.scalar("Pattern_To_Plot", m.Pattern_To_Plot);
  f.scalar("Maximum_Lcode", m.Maximum_Lcode);
  f.scalar("Codewords_Decoded", m.Codewords_Decoded);
  f.scalar("Soft_Constraints_Present", m.Soft_Constraints_Present);
  f.scalar("Integrated_Present", m.Integrated_Present);
  f.scalar("Domains_Present", m.Domains_Present);
  f.scalar("Symmetry_Modes", m.Symmetry_Modes);
  f.scalar("Extinction_Flag", m.Extinction_Flag);
  f.scalar("Shift_Test_Flag", m.Shift_Test_Flag);
  f.array("Seeds", m.Seeds);
  f.scalar("Accept_Negative", m.Accept_Negative);
  f.list("Real_Imag_Switch", m.Real_Imag_Switch);
  f.scalar("SX_Lambda", m.SX_Lambda);
  f.scalar("Polarp", m.Polarp);
  f.scalar("Polarm", m.Polarm);
}

// The linear restraints, the contents and the domain sets.
void restraint_and_domain_fields(Fields& f, const Run_Context& rc) {
  const PCR_Model& m = rc.Model;
  // A restraint by the rows of its lines: the terms listed by member, the
  // coefficients before the parameter numbers.
  const std::span<const Line_Field> terms = tail_lines::Restraint_Terms.fields;
  for (std::size_t i = 0; i < m.Restraints.size(); ++i) {
    const Line_Const_Records row{&m, nullptr, nullptr, nullptr, i};
    const std::string s = idx("Restraint", static_cast<int>(i) + 1);
    // The terms that follow are walked in two passes with step 2: six term fields are listed in
    // the order 0, 2, 4 and then 1, 3, 5.
    row_fields(f, tail_lines::Restraint_Line, row, s);
    for (const std::size_t first : {0u, 1u})
      for (std::size_t k = first; k < terms.size(); k += 2) row_field(f, terms[k], row, s);
    f.entry(s + ".Calculated", m.Restraints[i].Calculated);
  }
  for (std::size_t i = 0; i < m.Content.size(); ++i) {
    f.entry(idx("Content", static_cast<int>(i) + 1) + ".Symbol", m.Content[i].Symbol);
    f.entry(idx("Content", static_cast<int>(i) + 1) + ".Number", m.Content[i].Number);
  }
  for (int s = 0; s < 3; ++s) {
    const Domain_Set& d = m.Domain_Sets[static_cast<std::size_t>(s)];
    const std::string b = idx("Domain_Set", s + 1);
    f.entry(b + ".Twin", d.Twin);
    f.entry(b + ".MagdomT", d.MagdomT);
    f.entry(b + ".Pairs", d.Pairs);
    f.entry(b + ".Chirality", d.Chirality);
    // This count goes through entry, so a set without domains adds no count, unlike the scalar
    // counts of a phase.
    f.entry(b + ".count", static_cast<int>(d.Domains.size()));
    for (std::size_t i = 0; i < d.Domains.size(); ++i) {
      const Domain_Entry& e = d.Domains[i];
      const std::string de = idx(b + ".Domain", static_cast<int>(i) + 1);
      f.mat3(de + ".Rot", e.Rot);
      f.vec3(de + ".Tr", e.Tr);
      f.array(de + ".Population", e.Population);
      f.array(de + ".Code", e.Code);
      f.array(de + ".Number", e.Number);
    }
  }
}

// The form-factor tables and the local frames.
void table_fields(Fields& f, const Run_Context& rc) {
  const PCR_Model& m = rc.Model;
  for (std::size_t i = 0; i < m.Form_Factor_Tables.size(); ++i) {
    const Form_Factor_Table_Record& t = m.Form_Factor_Tables[i];
    const std::string b = idx("FF_Table", static_cast<int>(i) + 1);
    f.entry(b + ".Key", t.Key);
    f.entry(b + ".N", t.N);
    // Twelve index rows per table: Index[3][1] is the first element of the third row.
    for (int j = 0; j < 12; ++j) f.array(idx(b + ".Index", j + 1), t.Index[static_cast<std::size_t>(j)]);
    f.array(b + ".Matrix", t.Matrix);
  }
  for (std::size_t i = 0; i < m.Local_Frames.size(); ++i) {
    const Local_Frame_Record& t = m.Local_Frames[i];
    const std::string b = idx("Local_Frame", static_cast<int>(i) + 1);
    f.entry(b + ".By_Atoms", t.By_Atoms);
    f.entry(b + ".Frame_Text", t.Frame_Text);
    f.array(b + ".Exponents", t.Exponents);
    f.entry(b + ".Angle", t.Angle);
    f.vec3(b + ".Axis", t.Axis);
  }
}

// The points of the simulated-annealing pattern.
void point_fields(Fields& f, const Run_Context& rc) {
  const PCR_Model& m = rc.Model;
  f.scalar("Npoi", m.Npoi);
  f.scalar("Sum_Yobs", m.Sum_Yobs);
  f.scalar("Mean_Sigma2", m.Mean_Sigma2);
  // The points below list only nonzero members, so the count is needed to show points that are
  // entirely zero.
  f.scalar("SPR_Points.count", static_cast<int>(m.SPR_Points.size()));
  for (std::size_t i = 0; i < m.SPR_Points.size(); ++i) {
    const SPR_Point& p = m.SPR_Points[i];
    const std::string b = idx("SPR", static_cast<int>(i) + 1);
    f.entry(b + ".yobs", p.yobs);
    f.entry(b + ".ycal", p.ycal);
    f.entry(b + ".backg", p.backg);
    f.entry(b + ".sigma2", p.sigma2);
    f.entry(b + ".Position", p.Position);
    f.entry(b + ".NRef_Count", p.NRef_Count);
    f.entry(b + ".Slot_First", p.Slot_First);
    f.entry(b + ".Slot_Last", p.Slot_Last);
    f.list(b + ".jLPC", p.jLPC_x_Omega);
  }
}

// The context's data-file names, and the lists of the work arrays that the
// reader fills.
void context_fields(Fields& f, const Run_Context& rc) {
  // Runs over the full capacity, not the current number of patterns, so a name held beyond the
  // patterns in use is listed too.
  for (int n = 1; n <= NPATT_Max; ++n) {
    f.entry(idx("Data_File", n), rc.Data_File[static_cast<std::size_t>(n - 1)]);
    f.entry(idx("Data_Ext", n), rc.Data_Ext[static_cast<std::size_t>(n - 1)]);
  }
  const Work_Arrays& a = rc.Arrays;
  // The arrays are read through their 1-based call operator, with the length of ILI as the bound
  // for all of them; they have to be at least that long.
  for (int j = 1; j <= static_cast<int>(a.ILI.data.size()); ++j) {
    // Skips an unused row before nine names are built for it. The entry calls would drop the zero
    // values anyway.
    if (a.ILI(j) == 0 && a.DVX(j) == 0.0f && a.JPOUT(j) == 0 && a.VX(j) == 0.0f &&
        a.VLIM1(j) == 0.0f && a.VLIM2(j) == 0.0f && a.NUMPAR(j) == 0 && a.NAMPAR(j).empty() &&
        a.VL_Ch(j) == 0)
      continue;
    f.entry(idx("ILI", j), a.ILI(j));
    f.entry(idx("DVX", j), a.DVX(j));
    f.entry(idx("JPOUT", j), a.JPOUT(j));
    f.entry(idx("VX", j), a.VX(j));
    f.entry(idx("VLIM1", j), a.VLIM1(j));
    f.entry(idx("VLIM2", j), a.VLIM2(j));
    f.entry(idx("NUMPAR", j), a.NUMPAR(j));
    f.entry(idx("NAMPAR", j), a.NAMPAR(j));
    f.entry(idx("VL_Ch", j), a.VL_Ch(j));
  }
  for (int n = 1; n <= static_cast<int>(a.WGHT.data.size()); ++n) {
    const Weighting_Record& w = a.WGHT(n);
    // A default record is the yardstick here, not zero. The values go through scalar so that a 0
    // is still listed where the default is something else.
    const Weighting_Record d;
    const std::string b = idx("WGHT", n);
    if (w.Refined) f.scalar(b + ".Refined", true);
    for (int i = 0; i < 6; ++i)
      if (w.Values[i] != d.Values[i]) f.scalar(idx(b + ".Values", i + 1), w.Values[i]);
  }
}

// The loops take their bounds from the table sizes and not from NPATT, which lets Dump_Model
// change NPATT in its reference without losing pattern fields.
void model_fields(Fields& f, const Run_Context& rc) {
  const PCR_Model& m = rc.Model;
  run_fields(f, rc);
  restraint_and_domain_fields(f, rc);
  for (int n = 1; n <= static_cast<int>(m.Patterns.size()); ++n)
    pattern_fields(f, m.pattern(n), idx("pattern", n));
  // Each phase is followed by its entries for every pattern, before the next phase begins.
  for (int k = 1; k <= static_cast<int>(m.Phases.size()); ++k) {
    phase_fields(f, m.phase(k), idx("phase", k));
    for (int n = 1; n <= static_cast<int>(m.Patterns.size()); ++n)
      phase_pattern_fields(f, m.phase_pattern(k, n), idx(idx("phase", k) + ".pattern", n));
  }
  for (int i = 1; i <= static_cast<int>(m.Atoms.size()); ++i)
    atom_fields(f, m.atom(i), idx("atom", i));
  table_fields(f, rc);
  point_fields(f, rc);
  context_fields(f, rc);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> Model_Fields(const Run_Context& rc) {
  Fields f;
  model_fields(f, rc);
  // f.out is a member of a local object, which a plain return would copy; the move hands over the
  // whole list.
  return std::move(f.out);
}

// The names are copied, but the pointers lead into rc, so the result must not outlive it or a
// resize of its tables.
std::vector<std::pair<std::string, const float*>> Model_Field_Sources(const Run_Context& rc) {
  Fields f;
  model_fields(f, rc);
  std::vector<std::pair<std::string, const float*>> out;
  out.reserve(f.out.size());
  for (std::size_t i = 0; i < f.out.size(); ++i) out.emplace_back(f.out[i].first, f.sources[i]);
  return out;
}

void Dump_Model(const Run_Context& rc, std::ostream& out) {
  // The reference: a freshly reset model of the same size in a fresh
  // context (so the fields the reset keeps are listed too).
  Run_Context ref;
  // The reset keeps NPATT and sizes the pattern tables by it, so it has to be set first.
  ref.Model.NPATT = static_cast<int>(rc.Model.Patterns.size());
  Reset_PCR_Model(ref);
  // Set back after the sizing: the tables keep their length, while NPATT itself is listed whenever
  // the context has a value other than 1.
  ref.Model.NPATT = 1;
  // The reset leaves tables for one phase. They are enlarged to the context's number so that the
  // fields of a second or later phase also have something to be compared with.
  if (!rc.Model.Phases.empty()) model::Size_Phase_Tables(ref.Model, static_cast<int>(rc.Model.Phases.size()));
  const auto current = Model_Fields(rc);
  const auto reference = Model_Fields(ref);
  // The map serves for lookup only; current stays a vector so that the lines come out in walk
  // order.
  std::map<std::string, std::string> ref_map(reference.begin(), reference.end());
  std::map<std::string, bool> seen;
  for (const auto& [key, value] : current) {
    seen[key] = true;
    auto it = ref_map.find(key);
    // A name that the reference lacks is printed as well, for example a table entry that is zero
    // after a reset and nonzero now.
    if (it == ref_map.end() || it->second != value) out << key << " = " << value << '\n';
  }
  // Covers the opposite case: if the reference holds 0.5 for a table entry and the context holds
  // 0, the walk over the context gave no pair, and "name = 0" is written here.
  for (const auto& [key, value] : reference) {
    if (seen.count(key)) continue;
    // A reset entry that is now zero or blank.
    std::string zero = "0";
    // The kind of the field is read off the reference text: an opening quote means a text, so its
    // blank form is a pair of quotes.
    if (!value.empty() && value.front() == '"') zero = "\"\"";
    if (value == "T") zero = "F";
    out << key << " = " << zero << '\n';
  }
}

// The result is empty when nothing differs; otherwise each line, the last included, ends with a
// newline.
std::string Dump_Model(const Run_Context& rc) {
  std::ostringstream s;
  Dump_Model(rc, s);
  return s.str();
}

}  // namespace engine::control
