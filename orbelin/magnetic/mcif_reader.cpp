// The entry of the magnetic CIF reader and its second stage: the cell, the
// operators with their time reversals and centrings, the completion of the
// group, the irreducible representations and the propagation vectors.
#include "orbelin/magnetic/mcif_reader.h"

#include <algorithm>

#include "orbelin/formats/structure_file.h"
#include "orbelin/magnetic/group_reduction.h"
#include "orbelin/magnetic/mcif_scan.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/seitz.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::magnetic {

namespace detail {

namespace {

using symmetry::Sym_Operator;
using symmetry::Symm_Error;

std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// The time reversal written after the last comma of "x,y,z,+1"; the text
// keeps what stands before that comma.
bool split_time_reversal(std::string& op_text, int& t) {
  // "x+1/2,-y,z,-1" gives t = -1 and leaves "x+1/2,-y,z". For "x,y,z" the last piece is "z", no
  // integer, so the result is false and the text stays whole.
  const std::size_t comma = op_text.rfind(',');
  if (comma == std::string::npos) return false;
  if (!text::Parse_Integer(text::Trim(std::string_view(op_text).substr(comma + 1)), t)) return false;
  op_text.resize(comma);
  return true;
}

// The rotation of a moment text "mx,-my,mz" (read as x,-y,z).
bool moment_rotation(std::string_view moment_text, Mat3I& rot) {
  // Without the letter m and blanks, "mx,-my,mz" is ordinary operator text that the symmetry
  // parser can read. The rotation is copied out before the flag is looked at, so it means
  // something only when the result is true.
  std::string t;
  for (char c : moment_text)
    if (c != 'm' && c != 'M' && c != ' ') t += c;
  Sym_Operator op;
  symmetry::Parse_SymOp_Text(t, op, false);
  rot = op.Rot;
  return !Symm_Error.flag;
}

Mat3I scaled(const Mat3I& r, int s) {
  Mat3I out = r;
  for (auto& row : out)
    for (int& x : row) x *= s;
  return out;
}

// One component of a propagation vector: an integer, a decimal or n/m.
bool k_component(std::string_view text, float& value) {
  text = text::Trim(text);
  if (text.empty()) return false;
  // A fraction is split at its slash and each side read as a real: "1/3" gives 0.3333. A zero
  // denominator is refused before the division, and value is then left as it was.
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return text::Parse_Real(text, value);
  float num = 0.0f, den = 0.0f;
  if (!text::Parse_Real(text::Trim(text.substr(0, slash)), num) ||
      !text::Parse_Real(text::Trim(text.substr(slash + 1)), den) || den == 0.0f)
    return false;
  value = num / den;
  return true;
}

// A propagation vector written as one text: "1/2,1/2,0", "0 0 1/2" or
// "[0 0 0]" (the quotes are already gone).
bool k_text(std::string text, Vec3F& k) {
  text = std::string(text::Trim(text));
  // The brackets go first, so that "[0 0 0]" and "0 0 0" are split alike.
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  std::vector<std::string> parts;
  if (text.find(',') != std::string::npos) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = text.find(',', start);
      // Empty pieces are kept: "1/2,,0" still gives three parts, and k_component then refuses the
      // middle one instead of the vector being read with a component missing.
      parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  } else {
    parts = Cif_Values(text);
  }
  if (parts.size() != 3) return false;
  for (int i = 0; i < 3; ++i)
    if (!k_component(parts[static_cast<std::size_t>(i)], k[static_cast<std::size_t>(i)])) return false;
  return true;
}

// The rotation of a magnetic operator: entries of at most 2 in size and a
// determinant of +1 or -1 (as every crystallographic rotation has, in any
// setting the suite uses).
bool proper_rotation(const Mat3I& r) {
  for (const auto& row : r)
    for (int x : row)
      if (x < -2 || x > 2) return false;
  // With entries of at most 2 in size the determinant cannot overflow. Text such as "x,x,z" passes
  // the size test but has two equal rows and determinant 0, and is refused here.
  const int d = math::Det3_I(r);
  return d == 1 || d == -1;
}

// A magnetic space group holds at most 384 operators (F m -3 m 1').
constexpr int Max_Operators = 384;

void time_reversal_fault(const std::string& line) {
  Magnetic_Error.set(" Error reading the time inversion in line: " + text::Trim_Right_String(line));
}

// Fills the four operator lists in step, so that entry i of each belongs to the same operator. The
// operators as listed come first, followed by one block of nops more for each centring that is
// used. Multip is set only at the end; after a failure the lists may be partly filled.
bool read_operators(const Mcif_Scan& scan, std::string_view file_name, Magnetic_Space_Group_Type& g) {
  const Cif_Loop& loop = scan.operators;
  const int nops = static_cast<int>(loop.rows.size());
  if (scan.operator_form == Operator_Form::none || nops == 0) {
    Magnetic_Error.set(" No symmetry operators have been provided in the MCIF file " + text::Trim_Right_String(file_name));
    return false;
  }
  // In the old form the time reversal has a column of its own; otherwise it is the last item of
  // the operator text and must be split off before the text is parsed.
  const bool old_form = scan.operator_form == Operator_Form::separate_time_reversal;
  const int c_xyz = loop.column({"operation_xyz", ".xyz"});
  const int c_mxyz = loop.column({"operation_mxmymz", ".mxmymz"});
  const int c_time = loop.column({"operation_timereversal"});
  g.Symop.clear();
  g.MSymop.clear();
  g.Symop_Symbol.clear();
  g.MSymop_Symbol.clear();
  for (int l = 0; l < nops; ++l) {
    const std::size_t r = static_cast<std::size_t>(l);
    std::string op_text = loop.value(r, c_xyz);
    int t = 0;
    if (old_form) {
      if (!text::Parse_Integer(loop.value(r, c_time), t)) {
        time_reversal_fault(loop.lines[r]);
        return false;
      }
    } else if (!split_time_reversal(op_text, t)) {
      time_reversal_fault(loop.lines[r]);
      return false;
    }
    Sym_Operator op;
    symmetry::Parse_SymOp_Text(op_text, op);
    if (Symm_Error.flag || !proper_rotation(op.Rot)) {
      Magnetic_Error.set(" Error reading the symmetry operator in line: " + text::Trim_Right_String(loop.lines[r]));
      return false;
    }
    Magnetic_Operator mop;
    mop.phase = static_cast<float>(t);
    std::string moment_text = loop.value(r, c_mxyz);
    if (c_mxyz >= 0) {
      if (!moment_rotation(moment_text, mop.rotation) || !proper_rotation(mop.rotation)) {
        Magnetic_Error.set(" Error reading the moment operator in line: " + text::Trim_Right_String(loop.lines[r]));
        return false;
      }
    } else {
      // A moment is an axial vector, so it turns with time reversal times determinant times
      // rotation. The mirror x,-y,z with +1 has determinant -1 and gives -mx,my,-mz; the twofold
      // -x,y,-z with -1 gives mx,-my,mz.
      mop.rotation = scaled(op.Rot, t * math::Det3_I(op.Rot));
      moment_text = Moment_Rotation_Text(mop.rotation);
    }
    g.Symop.push_back(op);
    g.MSymop.push_back(mop);
    g.Symop_Symbol.push_back(cut(op_text, 40));
    g.MSymop_Symbol.push_back(cut(moment_text, 40));
  }
  // Centring translations (the identity among them adds nothing), with or
  // without time reversal.
  if (!old_form && scan.centrings.given) {
    const Cif_Loop& cen = scan.centrings;
    const int c_cxyz = cen.column({"centering_xyz", ".xyz"});
    for (std::size_t c = 0; c < cen.rows.size(); ++c) {
      std::string op_text = cen.value(c, c_cxyz);
      int tc = 0;
      if (!split_time_reversal(op_text, tc)) {
        time_reversal_fault(cen.lines[c]);
        return false;
      }
      Sym_Operator centring;
      symmetry::Parse_SymOp_Text(op_text, centring);
      if (Symm_Error.flag) {
        Magnetic_Error.set(" Error reading the centring operator in line: " + text::Trim_Right_String(cen.lines[c]));
        return false;
      }
      const Vec3F& tau = centring.Tr;
      // A whole-cell translation without time reversal would only repeat the listed operators.
      // With -1 it is kept, since it is then time reversal itself and doubles the group.
      if (tc == 1 && math::Integral_Vector(std::span<const float>(tau.data(), 3))) continue;
      // Tested before the block is added, so the lists stay within the limit: 96 operators with
      // three further centrings reach 384 and pass.
      if (static_cast<int>(g.Symop.size()) + nops > Max_Operators) {
        Magnetic_Error.set(" More than 384 symmetry operators in the MCIF file " + text::Trim_Right_String(file_name));
        return false;
      }
      for (int r = 0; r < nops; ++r) {
        // A copy, not a reference: the push_back below may move the list's storage. Since r runs
        // over the first nops entries, a centring is combined with the listed operators and not
        // with blocks added by earlier centrings.
        Sym_Operator op = g.Symop[static_cast<std::size_t>(r)];
        op.Tr = symmetry::Reduce_Into_Cell({op.Tr[0] + tau[0], op.Tr[1] + tau[1], op.Tr[2] + tau[2]});
        Magnetic_Operator mop = g.MSymop[static_cast<std::size_t>(r)];
        // The centring's time reversal goes into both the moment rotation and the phase, which
        // must agree: -1 on an operator that already has -1 gives +1.
        mop.rotation = scaled(mop.rotation, tc);
        mop.phase *= static_cast<float>(tc);
        g.Symop.push_back(op);
        g.MSymop.push_back(mop);
        // The texts are made anew because the translation, and perhaps the moment's sign, differ
        // from those of the listed operator.
        g.Symop_Symbol.push_back(symmetry::SymOp_To_Text(op));
        g.MSymop_Symbol.push_back(Moment_Rotation_Text(mop.rotation));
      }
    }
  }
  g.Multip = static_cast<int>(g.Symop.size());
  // The test inside the centring loop is not reached when no centring is used, so an operator list
  // that is too long by itself is caught here.
  if (g.Multip > Max_Operators) {
    Magnetic_Error.set(" More than 384 symmetry operators in the MCIF file " + text::Trim_Right_String(file_name));
    return false;
  }
  return true;
}

// Nothing here is an error: a number that is absent or unreadable becomes 0, and a missing
// direction or action column leaves empty texts.
void read_irreps(const Cif_Loop& loop, Magnetic_Space_Group_Type& g) {
  const int n = static_cast<int>(loop.rows.size());
  g.N_Irreps = n;
  if (n == 0) return;
  const std::size_t sn = static_cast<std::size_t>(n);
  g.Irrep_Dim.assign(sn, 0);
  g.Small_Irrep_Dim.assign(sn, 0);
  g.Irrep_Modes_Number.assign(sn, 0);
  g.Irrep_Id.assign(sn, "");
  g.Irrep_Direction.assign(sn, "");
  g.Irrep_Action.assign(sn, "");
  // The small dimension is looked up first because a tag ending in "_small_irrep_dimension" also
  // ends in "_irrep_dimension". The search for the full dimension must pass over that column, or
  // it could take the small one. It starts at 1 because column 0 holds the irrep's name.
  const int c_small = loop.column({"_small_irrep_dimension", "_irrep_small_dimension"});
  int c_dim = -1;
  for (std::size_t i = 1; i < loop.tags.size(); ++i)
    if (static_cast<int>(i) != c_small && loop.tags[i].ends_with("_irrep_dimension")) {
      c_dim = static_cast<int>(i);
      break;
    }
  const int c_dir = loop.column({"_irrep_direction_type"});
  const int c_act = loop.column({"_irrep_action"});
  const int c_modes = loop.column({"_irrep_modes_number"});
  auto integer = [&](std::size_t r, int c) {
    int v = 0;
    // The column test stands first, so a missing column gives 0 without a lookup at index -1.
    return c >= 0 && text::Parse_Integer(loop.value(r, c), v) ? v : 0;
  };
  for (std::size_t r = 0; r < sn; ++r) {
    g.Irrep_Id[r] = cut(loop.value(r, 0), 15);
    if (g.Irrep_Id[r] == "?") {
      // The placeholder row of a file without irreps.
      g.N_Irreps = 0;
      // Rows read before the placeholder are dropped as well, which keeps the lists in agreement
      // with the count of 0.
      for (auto* v : {&g.Irrep_Dim, &g.Small_Irrep_Dim, &g.Irrep_Modes_Number}) v->clear();
      for (auto* v : {&g.Irrep_Id, &g.Irrep_Direction, &g.Irrep_Action}) v->clear();
      return;
    }
    g.Irrep_Dim[r] = integer(r, c_dim);
    g.Small_Irrep_Dim[r] = integer(r, c_small);
    g.Irrep_Modes_Number[r] = integer(r, c_modes);
    if (c_dir >= 0) g.Irrep_Direction[r] = cut(loop.value(r, c_dir), 20);
    if (c_act >= 0) g.Irrep_Action[r] = cut(loop.value(r, c_act), 20);
  }
}

bool read_kvectors(const Cif_Loop& loop, Magnetic_Space_Group_Type& g) {
  const std::size_t n = loop.rows.size();
  g.N_Kv = static_cast<int>(n);
  g.Kv.assign(n, Vec3F{});
  g.Kv_Label.assign(n, "");
  const int c_text = loop.column({"kxkykz"});
  const int c_x = loop.column({"_kx", ".kx"}), c_y = loop.column({"_ky", ".ky"}),
            c_z = loop.column({"_kz", ".kz"});
  for (std::size_t k = 0; k < n; ++k) {
    g.Kv_Label[k] = cut(loop.value(k, 0), 15);
    bool ok = false;
    // A column with the whole vector as one text takes precedence over three separate component
    // columns. A loop without rows is no error and leaves N_Kv at 0.
    if (c_text >= 0) {
      ok = k_text(loop.value(k, c_text), g.Kv[k]);
    } else {
      ok = k_component(loop.value(k, c_x), g.Kv[k][0]) && k_component(loop.value(k, c_y), g.Kv[k][1]) &&
           k_component(loop.value(k, c_z), g.Kv[k][2]);
    }
    if (!ok) {
      Magnetic_Error.set(" Error reading the propagation vector in line: " + text::Trim_Right_String(loop.lines[k]));
      return false;
    }
  }
  return true;
}

}  // namespace

bool Read_Mcif_Symmetry(const Mcif_Scan& scan, std::string_view file_name, crystal::Cell_Type& cell,
                        Magnetic_Space_Group_Type& g) {
  // Without a magnetic cell the caller's cell is left untouched.
  if (g.Magnetic_Cell) {
    crystal::Build_Crystal_Cell(scan.lengths, scan.angles, cell);
    cell.Lengths_Sigma = scan.lengths_sigma;
    cell.Angles_Sigma = scan.angles_sigma;
  }
  if (!read_operators(scan, file_name, g)) return false;
  // The reduction reports failure only through Magnetic_Error, so that state has to be clear on
  // entry; an older error left in it would end the reading here.
  Reduce_Magnetic_Group(g);
  if (Magnetic_Error.flag) return false;
  read_irreps(scan.irreps, g);
  return read_kvectors(scan.kvectors, g);
}

}  // namespace detail

// Runs the stages in order and stops at the first that fails. There is no return value: the caller
// has to look at Magnetic_Error, and after a failure the group and atoms may be partly filled.
void Read_Magnetic_CIF_Lines(std::span<const std::string> lines, std::string_view file_name,
                             crystal::Cell_Type& cell, Magnetic_Space_Group_Type& group,
                             Magnetic_Atom_List& atoms, std::vector<std::string>* warnings) {
  crystal::Release_Magnetic_Atom_List(atoms);
  atoms = Magnetic_Atom_List{};
  // The fresh record is needed besides Init_Magnetic_Spg, which leaves the operator list at its
  // old length.
  group = Magnetic_Space_Group_Type{};
  Init_Err_Magnetic();
  Init_Magnetic_Spg(group);
  std::vector<std::string> copy(lines.begin(), lines.end());
  for (std::string& l : copy) {
    // Tabs become blanks up to the last visible character, in a copy because the caller's lines
    // are const. A line with nothing but blanks and tabs gives npos and is left alone.
    const std::size_t last = l.find_last_not_of(" \t");
    for (std::size_t i = 0; last != std::string::npos && i <= last; ++i)
      if (l[i] == '\t') l[i] = ' ';
  }
  detail::Mcif_Scan scan;
  if (!detail::Scan_Magnetic_CIF(copy, scan, group)) return;
  if (!detail::Read_Mcif_Symmetry(scan, file_name, cell, group)) return;
  // The atoms come last because their occupancies are divided by the group's Multip and missing
  // site multiplicities are counted from its operators. A fully occupied site of multiplicity 4 in
  // a group of 8 gets 0.5.
  detail::Read_Mcif_Atoms(scan, group, atoms, warnings);
}

void Read_Magnetic_CIF(std::string_view file_name, crystal::Cell_Type& cell,
                       Magnetic_Space_Group_Type& group, Magnetic_Atom_List& atoms,
                       std::vector<std::string>* warnings) {
  const std::vector<std::string> lines = formats::Load_Structure_Lines(text::Trim_Right(file_name));
  Read_Magnetic_CIF_Lines(lines, file_name, cell, group, atoms, warnings);
  // Set after the call, since the line reader clears Magnetic_Error at its start and may put in a
  // message of its own; for an empty input this one is to remain.
  if (lines.empty()) Magnetic_Error.set(formats::Nothing_Message(text::Trim_Right(file_name)));
}

}  // namespace orbelin::magnetic
