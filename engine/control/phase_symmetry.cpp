// The space-group line of a phase and its symmetry block: the count line and
// the operators (numeric, text, Shubnikov, with basis functions), their
// magnetic and atomic-shift matrices and the time-reversal line.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>

#include "engine/control/reader_internal.h"
#include "engine/data/data_messages.h"
#include "engine/model/flag_codes.h"
#include "engine/run/boxes.h"
#include "engine/run/free_form.h"
#include "engine/run/messages.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/structurefactors/module_state.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/operator_products.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::control::detail {

using orbelin::symmetry::Symm_Error;
using orbelin::text::Trim_Right;

namespace {

bool magnetic_jbt(int jbt) {
  const int a = std::abs(jbt);
  return a == 1 || a == 5 || a == 10 || a == 15;
}

std::string shrink_blanks(std::string s) {
  std::size_t at;
  while ((at = s.find("  ")) != std::string::npos) s.erase(at, 1);
  return s;
}

// Working state of one phase's symmetry block.
struct Symmetry_Work {
  int first = 1, last = 24;  // reference rotations of the phase's setting
  std::vector<Vec3F> lattice;  // centring vectors besides the null vector
  bool time_inversion_form = false;
  std::vector<std::string> texts;  // operator texts for the group
};

// The Laue class of the count line chooses the reference rotations that the
// operators are looked up in: the refusal of a rotation says which class it
// used and which classes take the other settings.
std::array<std::string, 2> laue_class_lines(const Phase_Record& ph, const Symmetry_Work& w) {
  const std::string_view symbol = orbelin::symmetry::Laue_Symbol(ph.Laue);
  const std::string laue = std::to_string(ph.Laue) + " (" + std::string(symbol.empty() ? "no class" : symbol) + ")";
  if (w.first == 25)
    return {" The Laue class " + laue + " of the count line (Nsym Cen Laue MagMat) selects the rotations of "
            "the hexagonal settings (P 6/m m m);",
            " the Laue classes 1 to 7, 13 and 14 select those of the cubic settings (P m -3 m)"};
  return {" The Laue class " + laue + " of the count line (Nsym Cen Laue MagMat) selects the rotations of "
          "the cubic settings (P m -3 m);",
          " hexagonal and trigonal groups need a Laue class from 8 to 12 (-3, -3m1, -31m, 6/m, 6/mmm)"};
}

bool rotation_code(Reader& r, int phase, const Mat3I& rot, const Symmetry_Work& w, int& code) {
  code = orbelin::symmetry::Search_Reference_Rotation(rot, w.first, w.last);
  if (code != 0) return true;
  r.fail(100, {" Error in a symmetry operator of phase " + I_Text(phase, 2) + " -> line " +
                   std::to_string(r.line()),
               " " + Symm_Error.message});
  if (r.m.phase(phase).Isy != model::isy::Space_Group) {
    const std::array<std::string, 2> laue = laue_class_lines(r.m.phase(phase), w);
    r.fail(100, {laue[0], laue[1]}, true);
  }
  return false;
}

// A line of nine integers (a matrix row by row) and a phase: a magnetic
// matrix, or an atomic-shift matrix when `shift`.
bool matrix_line(Reader& r, int phase, const Symmetry_Work& w, int& code, float& ph, bool shift = false) {
  Values v;
  if (!r.read_line(shift ? model::phase_lines::Shift_Matrix : model::phase_lines::Magnetic_Matrix, {}, v))
    return false;
  Mat3I m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = v[static_cast<std::size_t>(3 * i + j)].i;
  ph = v[9].f;
  return rotation_code(r, phase, m, w, code);
}

// A raw record of the symmetry block: comment records skipped, the record
// kept among the phase's symmetry lines.
bool symmetry_record(Reader& r, int phase, std::string& rec) {
  for (;;) {
    if (!r.raw(rec, 256)) {
      r.fail(-1, {" => Non FATAL End of file !,  logical unit: " + I_Text(1, 4)});
      return false;
    }
    if (!rec.empty() && rec[0] == '!') continue;
    rec.assign(Trim_Right(rec));
    r.m.phase(phase).Symmetry_Lines.push_back(rec);
    return true;
  }
}

// A phase written as one number or a fraction n/m ("0.5", "-1/2"); a
// second slash ("1/2/3") makes it neither.
bool phase_value(std::string_view field, float& value) {
  const auto single = [](std::string_view text, float& v) {
    return text.find('/') == std::string_view::npos && Free_Form_Items(text).size() == 1 &&
           Read_Free_Form(text, v) && std::isfinite(v);
  };
  const std::size_t slash = field.find('/');
  if (slash == std::string_view::npos) return single(field, value);
  float n = 0.0f, d = 0.0f;
  if (!single(field.substr(0, slash), n) || !single(field.substr(slash + 1), d) || d == 0.0f)
    return false;
  value = n / d;
  return true;
}

// A u,v,w operator text (after its key word MSYM or DSYM) into a matrix
// code and its phase, the text after the third component up to a comment
// ("!" and what follows it): one number or a fraction.  The operator parser
// takes the phase from the text after the last comma up to a blank or a
// slash, so that "1/2" would be 1, "0.5,7" 7 and a phase missing or not a
// number 0; these are refused, naming the line.
bool uvw_line(Reader& r, int phase, const std::string& text, const Symmetry_Work& w, int& code,
              float& ph) {
  const std::string where = " Error in a magnetic operator of phase " + I_Text(phase, 2) +
                            " -> line " + std::to_string(r.line());
  const std::string left = Left(text), low = Lower(left);
  const std::size_t from = low.compare(0, 4, "msym") == 0 || low.compare(0, 4, "dsym") == 0 ? 4 : 0;
  const std::string op = Left(left.substr(from));
  std::size_t third = std::string::npos;
  for (std::size_t k = 0, separators = 0; k < op.size() && third == std::string::npos; ++k)
    if ((op[k] == ',' || op[k] == '*') && ++separators == 3) third = k;
  const std::string after = third == std::string::npos ? std::string() : op.substr(third + 1);
  const std::string field(orbelin::text::Trim(std::string_view(after).substr(0, after.find('!'))));
  if (field.empty()) {
    r.fail(100, {where, " The operator " + op + " has no phase after its third component"});
    return false;
  }
  if (!phase_value(field, ph)) {
    r.fail(100, {where, " The phase \"" + field + "\" after the third component of " + op +
                            " is no number or fraction"});
    return false;
  }
  Mat3I m{};
  float unused = 0.0f;
  const std::string key = from > 0 ? left.substr(0, from) + " " : std::string();
  orbelin::symmetry::Read_SymOp_Checked(key + op.substr(0, third) + ",0", m, unused);
  if (Symm_Error) {
    r.fail(100, {where, " " + Symm_Error.message});
    return false;
  }
  return rotation_code(r, phase, m, w, code);
}

// An operator is dropped when an earlier one with the same rotation has its
// translation plus a lattice vector.
bool centred_copy(const Phase_Record& ph, int code, const Vec3F& tr, const Symmetry_Work& w) {
  for (const Phase_Operator& op : ph.Operators) {
    if (op.Rot_Code != code) continue;
    for (const Vec3F& l : w.lattice) {
      float diff = 0.0f;
      for (int i = 0; i < 3; ++i) {
        float t = op.Tr[static_cast<std::size_t>(i)] + l[static_cast<std::size_t>(i)];
        if (t >= 1.0f) t -= 1.0f;
        diff += std::fabs(t - tr[static_cast<std::size_t>(i)]);
      }
      if (diff < 1.0e-4f) return true;
    }
  }
  return false;
}

// What a symmetry-operator text holds after its third component, or an
// empty text.  The operator parser skips blanks and reads the third
// component to the end of the line, so "z+1/2  7" would be read as z + 1/27:
// a separator after the third component, or two operands with only blanks
// between them ("1/2  7", "z 1"), ends the operator.
std::string text_after_operator(std::string_view text) {
  std::size_t at = 0;
  for (int commas = 0; commas < 2; ++at) {
    if (at >= text.size()) return {};
    if (text[at] == ',' || text[at] == '*') ++commas;
  }
  auto operand = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.'; };
  char last = 0;
  for (std::size_t k = at; k < text.size(); ++k) {
    const char c = text[k];
    if (c == ',' || c == '*') return std::string(Trim_Right(text.substr(k)));
    if (c == ' ') continue;
    if (last != 0 && text[k - 1] == ' ' && operand(last) && operand(c)) return std::string(Trim_Right(text.substr(k)));
    last = c;
  }
  return {};
}

// The group as a Hermann-Mauguin symbol with its number, or by its
// operators when no table names it.
std::string group_name(const orbelin::symmetry::Spg_Record& g) {
  std::string hm(orbelin::text::Trim(g.HM_Symbol));
  if (!hm.empty() && hm != "unknown" && hm != "Unknown")
    return hm + (g.Number > 0 ? " (No. " + std::to_string(g.Number) + ")" : std::string());
  std::string ops;
  for (int k = 0; k < g.Multiplicity && k < static_cast<int>(g.Sym_Op_Text.size()); ++k)
    ops += (k == 0 ? "" : "; ") + g.Sym_Op_Text[static_cast<std::size_t>(k)];
  return "of the operators " + ops;
}

}  // namespace

void Read_Space_Group_Line(Reader& r, int phase) {
  PCR_Model& m = r.m;
  Phase_Record& ph = m.phase(phase);
  std::string rec;
  for (;;) {
    if (!r.raw(rec, 512)) {
      r.fail(100, {"  Error reading the space group symbol of phase " + I_Text(phase, 2)}, true);
      return;
    }
    if (!rec.empty() && rec[0] == '!') continue;
    break;
  }
  std::string symbol = rec.substr(0, std::min<std::size_t>(rec.size(), 20));
  ph.Symbol_Note = rec.size() > 20 ? Cut(rec.substr(20), 10) : std::string();
  const std::size_t lt = symbol.find('<');
  if (lt != std::string::npos) symbol.resize(lt);
  ph.Symbol = shrink_blanks(Left(symbol));
  const int ajbt = std::abs(ph.Jbt);
  // A reflection file may carry the symbol on its second line.
  if (ajbt == 3) {
    for (const std::string& name : ph.Reflection_Files) {
      if (name.empty()) continue;
      orbelin::text::Text_Input in(Run_Path(r.rc, name));
      if (!in.is_open()) {
        Stop_Warning_Box(r.rc, " => Error opening the file " + name + " when checking space group", 0);
        continue;
      }
      std::string line;
      std::getline(in, line);
      if (!std::getline(in, line)) continue;
      const std::size_t colon = line.find(':');
      const std::size_t semi = line.find(';');
      if (colon == std::string::npos || semi == std::string::npos || colon > semi) continue;
      const std::string between = line.substr(colon + 1, semi - colon - 1);
      if (!Contains(between, ph.Symbol)) ph.Symbol = Left(between).substr(0, 20);
    }
  }
  if (ajbt == 2) {
    // Profile matching: the run's flags change, and the control file written
    // at the end carries them; the screen says so where they change.
    auto changed = [&](const char* name, int from, int to, const char* what) {
      Write_Msg(r.rc, " => Phase " + std::to_string(phase) + " is profile matching (Jbt " + std::to_string(ph.Jbt) +
                          "): " + name + " set from " + std::to_string(from) + " to " + std::to_string(to) + what +
                          ", in this run and in the control file written at its end");
    };
    if (m.Ias != 1 && !r.for_edit) changed("Ias", m.Ias, 1, " (the reflections are ordered at every cycle)");
    if (m.Dum == 0 && !r.for_edit) changed("Dum", 0, 1, "");
    m.Ias = 1;
    if (m.Dum == 0) m.Dum = 1;
    ph.Mag_Symmetry_Below = false;
  } else {
    ph.Mag_Symmetry_Below = (ajbt == 10 || ajbt == 15) && Contains(ph.Symbol_Note, "Mag");
  }
  if (ph.Isy == model::isy::Space_Group) {
    orbelin::symmetry::Init_Err_Symm();
    if (Upper(ph.Symbol.substr(0, 4)) == "HALL") {
      ph.Hall_Mark = 1;
      const std::string hall = Left(ph.Symbol.substr(4)).substr(0, 16);
      orbelin::symmetry::Set_SpaceGroup(hall, ph.Spg, {}, -1, "HAL");
    } else {
      ph.Hall_Mark = 0;
      orbelin::symmetry::Set_SpaceGroup(ph.Symbol, ph.Spg);
    }
    if (Symm_Error || ph.Spg.Num_Ops < 1) {
      r.fail(100, {" Error building the space group \"" + ph.Symbol + "\" of phase " +
                       I_Text(phase, 2) + " -> line " + std::to_string(r.line()),
                   " " + Symm_Error.message});
      return;
    }
    // The operators the kernels sum: the reduced set, and for a centre off
    // the origin also their products with it, which no centric factor can
    // stand for (the phase is then summed as acentric, Cen 1).
    ph.Nsym = static_cast<int>(orbelin::structurefactors::Summed_Operators(ph.Spg).size());
    // Read as a Hall symbol: "P 2 1" (meant as P 21) gives P 1 1 2, and only
    // the listing's setting line would show it.
    if (ph.Hall_Mark == 0 && ph.Spg.Read_As_Hall)
      data::Warning_Line(r.rc, " => Warning: file " + r.file_name() + ", line " + std::to_string(r.line()) +
                                   ": the space-group symbol \"" + ph.Symbol + "\" of phase " +
                                   std::to_string(phase) +
                                   " is no Hermann-Mauguin symbol of the tables; it was read as a Hall symbol, "
                                   "which gives the group " + group_name(ph.Spg));
  } else if (ph.Isy == model::isy::Shubnikov) {
    ph.Centring.clear();
    const std::string up = Upper(ph.Symbol);
    if (!up.empty() && (up[0] == 'Z' || up[0] == 'X')) {
      const std::size_t blank = ph.Symbol.find_last_of(' ');
      int t = -1;
      if (blank == std::string::npos || !Read_Free_Form(ph.Symbol.substr(blank + 1), t) || t < 0) {
        r.fail(100,
               {"  Error reading the number of lattice centring (anti)translations of phase " +
                I_Text(phase, 2) + " -> line " + std::to_string(r.line())},
               true);
        return;
      }
      if (r.out_of("the number of lattice centring (anti)translations", t + 1, 1, 48)) return;
      ph.Centring.push_back({Vec3F{0.0f, 0.0f, 0.0f}, 1.0f});
      for (int i = 0; i < t; ++i) {
        Values v;
        if (!r.data("ffff", v, Layout{"the centring translation", "t1 t2 t3 sign"})) return;
        ph.Centring.push_back({Vec3F{v[0].f, v[1].f, v[2].f}, v[3].f});
      }
    }
  } else {
    ph.Hall_Mark = 2;
  }
  ph.Mult_Int = 1;
  ph.Mult_Real = 1.0f;
}

namespace {

// The phase whose symmetry block is read, after its space-group line.
struct Symmetry_Phase {
  Reader& r;
  const int phase;
  PCR_Model& m;
  Phase_Record& ph;
  const int ajbt;
  const bool magnetic;

  Symmetry_Phase(Reader& r_, int phase_)
      : r(r_), phase(phase_), m(r_.m), ph(m.phase(phase_)), ajbt(std::abs(ph.Jbt)),
        magnetic(magnetic_jbt(ph.Jbt)) {}
};

// The count line: operators, centre, Laue class and the matrices per
// operator (or the group's own for a symbol).
bool count_line(const Symmetry_Phase& s) {
  Reader& r = s.r;
  Phase_Record& ph = s.ph;
  Values v;
  if (ph.Isy == model::isy::Space_Group) {
    ph.Laue = orbelin::symmetry::Laue_Symbol_Index(ph.Spg.Laue_Class);
    ph.Cen = std::max(ph.Spg.Centre_Code, 1);
  } else if (s.ajbt == 15) {
    if (!r.read_line(model::phase_lines::Symmetry_Count_Modulated, {&s.m, nullptr, &ph}, v)) return false;
  } else if (ph.Isy == model::isy::Basis_Functions) {
    if (!r.read_line(model::phase_lines::Symmetry_Count_Basis, {&s.m, nullptr, &ph}, v)) return false;
    if (r.out_of("N_Bas", ph.N_Bas, 0, NBASIS)) return false;
    // One real(0)/imaginary(1) indicator for each of the N_Bas functions.
    const std::string indicators = Numbered_Fields("C", 1, ph.N_Bas);
    if (!r.data("iiiiiiiiiiii", v, Layout{"the real-imaginary indicators", indicators})) return false;
    ph.Basis_Imag_Flags.clear();
    for (int i = 0; i < ph.N_Bas; ++i) ph.Basis_Imag_Flags.push_back(v[static_cast<std::size_t>(i)].i);
  } else {
    if (!r.read_line(model::phase_lines::Symmetry_Count, {&s.m, nullptr, &ph}, v)) return false;
  }
  return true;
}

// The counts of representations and matrices within their tables.
bool counts_in_range(const Symmetry_Phase& s) {
  Reader& r = s.r;
  Phase_Record& ph = s.ph;
  const int phase = s.phase;
  if (ph.Isy == model::isy::Shubnikov) ph.MagMat = 1;
  if (ph.Isy == model::isy::Basis_Functions && s.magnetic) {
    int total = std::abs(ph.Ireps);
    for (int k = 1; k < phase; ++k)
      total += std::abs(s.m.phase(k).Isy == model::isy::Basis_Functions ? s.m.phase(k).Ireps
                                                                        : s.m.phase(k).MagMat);
    if (total > NIREPS) {
      r.fail(100, {" Too many irreducible representations. Phase: " + I_Text(phase, 3)});
      return false;
    }
  }
  if (!s.magnetic) ph.MagMat = 0;
  if (s.ajbt != 15) ph.DepMat = 0;
  if (ph.MagMat > NMAGM) {
    r.fail(100, {" Too many magnetic rotation matrices in phase " + I_Text(phase, 2)});
    return false;
  }
  if (ph.DepMat > NMAGM) {
    r.fail(100, {" Too many atomic shifts rotation matrices in phase " + I_Text(phase, 2)});
    return false;
  }
  return true;
}

// The factors of F and F^2 for the lattice points (and the centre a phase
// leaves out of its sums) that the kernels' sums do not hold.
void set_multipliers(Phase_Record& ph, int lattice_points) {
  const int n = ph.MagMat != 0 ? lattice_points : lattice_points * ph.Cen;
  ph.Mult_Int = n * n;
  ph.Mult_Real = static_cast<float>(n);
}

// The centring vectors, the multiplicities and the reference rotations.
int centring(const Symmetry_Phase& s, Symmetry_Work& w) {
  Phase_Record& ph = s.ph;
  int n = 1;
  if (ph.Isy == model::isy::Shubnikov && ph.Centring.size() > 1) {
    n = static_cast<int>(ph.Centring.size());
    for (std::size_t i = 1; i < ph.Centring.size(); ++i) w.lattice.push_back(ph.Centring[i].T);
  } else if (ph.Isy == model::isy::Space_Group) {
    n = std::max(ph.Spg.Num_Lattice, 1);
    for (int i = 1; i < n; ++i) w.lattice.push_back(ph.Spg.Centring_Vectors[static_cast<std::size_t>(i)]);
  } else {
    orbelin::symmetry::Lattice_Centring_Vectors(ph.Symbol);
    if (!Symm_Error) {
      n = std::max(orbelin::symmetry::Current_Lattice.Count, 1);
      for (int i = 1; i < n; ++i)
        w.lattice.push_back(orbelin::symmetry::Current_Lattice.Vectors[static_cast<std::size_t>(i)]);
    }
    orbelin::symmetry::Init_Err_Symm();
  }
  set_multipliers(ph, n);
  if (ph.Laue >= 8 && ph.Laue <= 12) {
    w.first = 25;
    w.last = 36;
  }
  return n;
}

// Isy 1: the numeric operator, then its atomic-shift and magnetic matrices.
bool numeric_operator(const Symmetry_Phase& s, Symmetry_Work& w, Phase_Operator& op, Mat3I& rot) {
  Reader& r = s.r;
  const Phase_Record& ph = s.ph;
  const int phase = s.phase;
  Values v;
  if (!r.read_line(model::phase_lines::Symmetry_Operator, {}, v)) return false;
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 3; ++c) rot[row][c] = v[static_cast<std::size_t>(4 * row + c)].i;
    op.Tr[static_cast<std::size_t>(row)] = v[static_cast<std::size_t>(4 * row + 3)].f;
  }
  w.texts.push_back(orbelin::symmetry::SymOp_To_Text(rot, op.Tr));
  for (int d = 0; d < (s.ajbt == 15 ? ph.DepMat : 0); ++d) {
    int code = 0;
    float p = 0.0f;
    if (!matrix_line(r, phase, w, code, p, true)) return false;
    op.Dep_Codes.push_back(code);
    op.Dep_Phases.push_back(p);
  }
  for (int d = 0; d < (s.magnetic ? ph.MagMat : 0); ++d) {
    int code = 0;
    float p = 0.0f;
    if (!matrix_line(r, phase, w, code, p)) return false;
    op.Mag_Codes.push_back(code);
    op.Mag_Phases.push_back(p);
  }
  return true;
}

// Isy 2: a Shubnikov operator, its time inversion as a sign or as the
// magnetic part of the operator.
bool shubnikov_operator(const Symmetry_Phase& s, Symmetry_Work& w, Phase_Operator& op, Mat3I& rot) {
  Reader& r = s.r;
  const int phase = s.phase;
  std::string rec;
  if (!symmetry_record(r, phase, rec)) return false;
  std::string line = rec;
  const std::size_t bang = line.find('!');
  if (bang != std::string::npos) line.resize(bang);
  std::array<std::string, 10> words;
  int count = 0;
  orbelin::text::Split_Words(line, words, count, 40);
  const std::string at = " -> line " + std::to_string(r.line());
  const std::string op_error = " Error in Shubnikov operator: " + rec + ", for phase: " + I_Text(phase, 3) + at;
  if (count < 2 || count > 4) {
    r.fail(100, {op_error});
    return false;
  }
  std::string optext = words[1];
  float t = 0.0f;
  bool by_time = count == 2 || w.time_inversion_form;
  Mat3I mag{};
  const std::string tr_error = " Error Reading the time inversion part of the operator: " + rec +
                               "  for phase: " + I_Text(phase, 3) + at;
  if (count == 2) {
    const std::size_t comma = optext.rfind(',');
    if (comma == std::string::npos || !Read_Free_Form(optext.substr(comma + 1), t)) {
      r.fail(100, {tr_error});
      return false;
    }
    optext.resize(comma);
  } else if (!by_time) {
    std::string third = Lower(words[2]);
    const bool uvw = third.find_first_of("uvw") != std::string::npos;
    const bool mxyz = !uvw && Contains(third, "m") && third.find_first_of("xyz") != std::string::npos;
    if (uvw || mxyz) {
      if (mxyz) {
        third.erase(std::remove(third.begin(), third.end(), 'm'), third.end());
        for (char& c : third) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
        third = orbelin::text::Remove_Blanks(third);
      }
      float dummy = 0.0f;
      orbelin::symmetry::Read_SymOp_Checked(third + ",0.0", mag, dummy);
      if (Symm_Error) {
        r.fail(100, {tr_error});
        return false;
      }
    } else {
      by_time = true;
    }
  }
  if (by_time && count > 2) {
    if (!Read_Free_Form(words[2], t)) {
      r.fail(100, {tr_error});
      return false;
    }
    w.time_inversion_form = true;
  }
  int start = 1;
  orbelin::symmetry::Parse_SymOp_Text(optext, start, rot, &op.Tr);
  if (Symm_Error) {
    r.fail(100, {op_error});
    return false;
  }
  if (by_time) {
    const int det = orbelin::math::Det3_I(rot);
    const int sign = static_cast<int>(std::lround(t));
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) mag[a][b] = rot[a][b] * det * sign;
  }
  w.texts.push_back(orbelin::symmetry::SymOp_To_Text(rot, op.Tr));
  int code = 0;
  if (!rotation_code(r, phase, mag, w, code)) return false;
  op.Mag_Codes.push_back(code);
  op.Mag_Phases.push_back(0.0f);
  return true;
}

// The basis functions of the representations (real, and imaginary for
// negative Ireps) of one operator.
bool basis_functions(const Symmetry_Phase& s, Phase_Operator& op) {
  Reader& r = s.r;
  const Phase_Record& ph = s.ph;
  const int phase = s.phase;
  for (int rep = 0; rep < std::abs(ph.Ireps); ++rep) {
    for (int kind = 0; kind < (ph.Ireps < 0 ? 2 : 1); ++kind) {
      std::string basis;
      if (!symmetry_record(r, phase, basis)) return false;
      std::vector<float> x(static_cast<std::size_t>(3 * ph.N_Bas), 0.0f);
      const std::string values = basis.size() > 4 ? basis.substr(4) : std::string();
      if (!Read_Free_Form(values, std::span<float>(x))) {
        r.fail(100, {std::string(kind == 0 ? " Error Reading BASR!" : " Error Reading BASI!") +
                     " ...less Basis Functions than asked. Phase: " + I_Text(phase, 2) + " -> line " +
                     std::to_string(r.line())});
        return false;
      }
      std::vector<Vec3F> vecs;
      for (int b = 0; b < ph.N_Bas; ++b)
        vecs.push_back({x[static_cast<std::size_t>(3 * b)], x[static_cast<std::size_t>(3 * b + 1)],
                        x[static_cast<std::size_t>(3 * b + 2)]});
      (kind == 0 ? op.Basis_Real : op.Basis_Imag).push_back(vecs);
    }
  }
  return true;
}

// The text form: the operator, then its basis functions or its
// atomic-shift and magnetic lines.
bool text_operator(const Symmetry_Phase& s, Symmetry_Work& w, Phase_Operator& op, Mat3I& rot) {
  Reader& r = s.r;
  Phase_Record& ph = s.ph;
  const int phase = s.phase;
  std::string rec;
  if (!symmetry_record(r, phase, rec)) return false;
  const std::string low = Lower(Left(rec));
  if (low.compare(0, 3, "neg") == 0) ph.Generators = true;
  const std::string optext = rec.size() > 5 ? rec.substr(5) : std::string();
  int start = 1;
  orbelin::symmetry::Parse_SymOp_Text(optext, start, rot, &op.Tr);
  const std::string after = Symm_Error ? std::string() : text_after_operator(optext);
  if (Symm_Error || !after.empty()) {
    r.fail(100, {" Error in a symmetry operator of phase " + I_Text(phase, 2) + " -> line " +
                     std::to_string(r.line()),
                 Symm_Error ? " " + Symm_Error.message
                            : " The operator " + std::string(Trim_Right(optext)) + " has \"" + after +
                                  "\" after its third component"});
    return false;
  }
  w.texts.push_back(orbelin::symmetry::SymOp_To_Text(rot, op.Tr));
  if (ph.Isy == model::isy::Basis_Functions && s.magnetic && ph.Ireps != 0)
    return basis_functions(s, op);
  for (int d = 0; d < (s.ajbt == 15 ? ph.DepMat : 0); ++d) {
    std::string line;
    if (!symmetry_record(r, phase, line)) return false;
    int code = 0;
    float p = 0.0f;
    if (!uvw_line(r, phase, line, w, code, p)) return false;
    op.Dep_Codes.push_back(code);
    op.Dep_Phases.push_back(p);
  }
  for (int d = 0; d < (s.magnetic ? ph.MagMat : 0); ++d) {
    std::string line;
    if (!symmetry_record(r, phase, line)) return false;
    int code = 0;
    float p = 0.0f;
    if (!uvw_line(r, phase, line, w, code, p)) return false;
    op.Mag_Codes.push_back(code);
    op.Mag_Phases.push_back(p);
  }
  return true;
}

// Every operator, kept unless it is a centred copy of one kept or beyond
// the table.
bool operators(const Symmetry_Phase& s, Symmetry_Work& w, int n) {
  Reader& r = s.r;
  Phase_Record& ph = s.ph;
  const int phase = s.phase;
  bool warned = false;
  ph.Operators.clear();
  ph.Symmetry_Lines.clear();
  ph.Generators = false;
  for (int i = 1; i <= ph.Nsym; ++i) {
    Phase_Operator op;
    Mat3I rot{};
    if (ph.Isy == model::isy::Space_Group) {
      const auto& g = ph.Spg.Sym_Op[static_cast<std::size_t>(i - 1)];
      rot = g.Rot;
      op.Tr = g.Tr;
    } else if (ph.Isy == model::isy::Operators) {
      if (!numeric_operator(s, w, op, rot)) return false;
    } else if (ph.Isy == model::isy::Shubnikov) {
      if (!shubnikov_operator(s, w, op, rot)) return false;
    } else {
      if (!text_operator(s, w, op, rot)) return false;
    }
    if (!rotation_code(r, phase, rot, w, op.Rot_Code)) return false;
    if (n > 1 && ph.Isy != model::isy::Shubnikov && centred_copy(ph, op.Rot_Code, op.Tr, w))
      continue;
    if (static_cast<int>(ph.Operators.size()) >= N_EQ) {
      if (!warned) {
        Write_Msg(r.rc, " Warning!!, symmetry op. are possibly wrong!");
        Write_Msg(r.rc, " Please, supply your own symmetry operators");
        warned = true;
      }
      continue;
    }
    ph.Operators.push_back(std::move(op));
  }
  return true;
}

// The rotation of an operator the reader took: its reference rotation,
// negated for a negative code.
Mat3I rotation_of(const Phase_Operator& op) {
  Mat3I rot = orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(op.Rot_Code) - 1)];
  if (op.Rot_Code < 0)
    for (auto& row : rot)
      for (int& x : row) x = -x;
  return rot;
}

// An operator list that is no group sums the images of no structure: the
// screen and the listing say which product is missing (with Cen 2 the
// list holds the products with a centre at the origin too).
void say_open_list(const Symmetry_Phase& s, const Symmetry_Work& w) {
  Reader& r = s.r;
  const Phase_Record& ph = s.ph;
  if (ph.Generators || ph.Operators.empty() || r.for_edit) return;
  std::vector<orbelin::symmetry::Sym_Operator> ops;
  for (const Phase_Operator& op : ph.Operators) {
    orbelin::symmetry::Sym_Operator o;
    o.Rot = rotation_of(op);
    o.Tr = op.Tr;
    ops.push_back(o);
  }
  const std::size_t n = ops.size();
  if (ph.Cen == 2)
    for (std::size_t k = 0; k < n; ++k) {
      orbelin::symmetry::Sym_Operator o = ops[k];
      for (auto& row : o.Rot)
        for (int& x : row) x = -x;
      for (float& t : o.Tr) t = -t;
      ops.push_back(o);
    }
  std::vector<Vec3F> centring{Vec3F{0.0f, 0.0f, 0.0f}};
  centring.insert(centring.end(), w.lattice.begin(), w.lattice.end());
  const std::array<int, 2> pair = orbelin::symmetry::Product_Outside_List(ops, centring);
  if (pair[0] == 0) return;
  const auto name = [&](int i) {
    const std::size_t k = static_cast<std::size_t>(i - 1) % n;
    const std::string text(Trim_Right(orbelin::symmetry::SymOp_To_Text(ops[k])));
    if (static_cast<std::size_t>(i) <= n) return text;
    return text == "x,y,z" ? std::string("the centre") : "the centre times " + text;
  };
  const std::string product(Trim_Right(orbelin::symmetry::SymOp_To_Text(
      orbelin::symmetry::Sym_Op_Product_Reduced(ops[static_cast<std::size_t>(pair[0] - 1)],
                                                ops[static_cast<std::size_t>(pair[1] - 1)]))));
  data::Warning_Line(r.rc, " => Warning: file " + r.file_name() + ", phase " + std::to_string(s.phase) + ": its " +
                               std::to_string(n) + " operators" +
                               (ph.Cen == 2 ? " with the centre at the origin (Cen 2)" : "") +
                               " are no group: " + name(pair[0]) + " after " + name(pair[1]) + " is " + product +
                               ", none of them; the structure factors sum the operators as given");
}

// The group of the operators given.
bool group_of_operators(const Symmetry_Phase& s, const Symmetry_Work& w) {
  Reader& r = s.r;
  Phase_Record& ph = s.ph;
  const int phase = s.phase;
  if (ph.Isy != model::isy::Space_Group) {
    orbelin::symmetry::Init_Err_Symm();
    std::vector<std::string> texts;
    for (const Phase_Operator& op : ph.Operators)
      texts.push_back(orbelin::symmetry::SymOp_To_Text(rotation_of(op), op.Tr));
    if (!texts.empty()) {
      orbelin::symmetry::Set_SpaceGroup(ph.Symbol, ph.Spg, texts, static_cast<int>(texts.size()),
                                        ph.Generators ? "GEN" : "FIX");
      if (Symm_Error) {
        r.fail(100, {" Error building the space group of the operators of phase " +
                         I_Text(phase, 2),
                     " " + Symm_Error.message});
        return false;
      }
    }
    say_open_list(s, w);
  }
  ph.Nsym = static_cast<int>(ph.Operators.size());
  return true;
}

// A magnetic phase of a group whose centre lies at the origin and reverses
// time: the cosine sums of a centric phase take the centre as keeping time,
// so the phase sums the products of the reduced operators with the centre
// as operators of their own (acentric, Cen 1), as a group whose centre lies
// off the origin does.
bool sum_products_with_centre(const Symmetry_Phase& s, const Symmetry_Work& w) {
  Phase_Record& ph = s.ph;
  const int n = ph.Spg.Num_Ops;
  if (static_cast<int>(ph.Spg.Sym_Op.size()) < 2 * n) return true;
  for (int i = n; i < 2 * n; ++i) {
    const auto& g = ph.Spg.Sym_Op[static_cast<std::size_t>(i)];
    Phase_Operator op;
    op.Tr = g.Tr;
    if (!rotation_code(s.r, s.phase, g.Rot, w, op.Rot_Code)) return false;
    ph.Operators.push_back(std::move(op));
  }
  ph.Nsym = static_cast<int>(ph.Operators.size());
  ph.Cen = 1;
  set_multipliers(ph, std::max(ph.Spg.Num_Lattice, 1));
  return true;
}

// The time-reversal line of a magnetic phase given by its symbol.
void time_reversal(const Symmetry_Phase& s, const Symmetry_Work& w) {
  Reader& r = s.r;
  Phase_Record& ph = s.ph;
  Values v;
  if (!((s.ajbt == 10 || s.ajbt == 15) && ph.Isy == model::isy::Space_Group &&
        ph.Mag_Symmetry_Below))
    return;
  ph.MagMat = 1;
  // A sign for each reduced operator of the group, and one more for its
  // centre when it has one, at the origin or off it.
  const int reduced = ph.Reduced_Operators();
  const int count = ph.Spg.Centre_Code != 1 ? reduced + 1 : reduced;
  const std::string signs = Numbered_Fields("T", 1, std::min(count, 25));
  if (!r.data(std::string(25, 'i'), v, Layout{"the time-reversal line", signs})) return;
  ph.Time_Reversal.clear();
  for (int i = 0; i < count; ++i) {
    const int t = i < 25 ? v[static_cast<std::size_t>(i)].i : 0;
    if (t == 0) {
      const std::string first = " Error Reading time reversal symbols! ...please provide +1 or -1 for the first " +
                                I_Text(count, 2) + " symmetry operators";
      if (count > reduced)
        r.fail(100, {first, " The group " + std::string(Trim_Right(ph.Symbol)) + " has " + std::to_string(reduced) +
                                " reduced operators and a centre: sign " + std::to_string(count) +
                                ", the last, is the centre's"});
      else
        r.fail(100, {first});
      return;
    }
    ph.Time_Reversal.push_back(t);
  }
  if (ph.Spg.Centre_Code == 2 && ph.Time_Reversal[static_cast<std::size_t>(reduced)] == -1 &&
      !sum_products_with_centre(s, w))
    return;
  // The products of the reduced operators with a centre off the origin,
  // which the phase sums as operators of their own, take the product of the
  // two signs.
  const auto sign = [&](std::size_t i) {
    const std::size_t n = static_cast<std::size_t>(reduced);
    return i < n ? ph.Time_Reversal[i] : ph.Time_Reversal[i - n] * ph.Time_Reversal[n];
  };
  for (std::size_t i = 0; i < ph.Operators.size(); ++i) {
    Phase_Operator& op = ph.Operators[i];
    const int det = op.Rot_Code < 0 ? -1 : 1;
    op.Mag_Codes.assign(1, op.Rot_Code * sign(i) * det);
    op.Mag_Phases.assign(1, 0.0f);
  }
}

}  // namespace

void Read_Phase_Symmetry(Reader& r, int phase) {
  const Symmetry_Phase s(r, phase);
  if (!count_line(s) || !counts_in_range(s)) return;
  Symmetry_Work w;
  const int n = centring(s, w);
  if (!operators(s, w, n) || !group_of_operators(s, w)) return;
  time_reversal(s, w);
}

}  // namespace engine::control::detail
