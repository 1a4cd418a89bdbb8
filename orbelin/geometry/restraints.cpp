/*
 * Finds the neighbours of the atoms, derives distances, triangle angles and their standard
 * uncertainties, and reports them to the neighbour table and, on request, to a listing, a
 * restraints file and a CIF block. Write_Restraints takes one central atom at a time;
 * Distance_With_Sigma gives it both the distances from the centre and the third side of a
 * triangle. Restraints_File keeps its text in memory until Close, while Cif_Block writes its
 * symmetry part on construction and its loops at the end. A row that overflows ends the run
 * through Geometry_Error, without closing lists or loops.
 */
#include "orbelin/geometry/restraints.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "orbelin/geometry/listing_lines.h"
#include "orbelin/geometry/neighbour_search.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/geometry/vector3.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/symmetry/element_symbols.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::geometry {

using listing::Fixed;
using text::Trim_Right;
using text::Write_F;
using text::Write_Formatted;

namespace {

constexpr double deg_to_rad = 0.0174532925199433;
constexpr double rad_to_deg = 57.2957795130823;

// The text padded on the right to at least n characters, never cut.
std::string at_least(std::string_view text, std::size_t n) {
  return Fixed(text, std::max(n, text.size()));
}

// The display name: short labels move right (one character by two blanks,
// two or three by one).  The listing cuts the label to five characters; the
// restraint lines and the CIF block keep it whole, so that every line names
// an atom of the structure.
std::string display_name(std::string_view label, bool whole) {
  // A label "O1" becomes " O1  " and "C" becomes "  C  ". The result has at least five characters,
  // so the restraint lines trim its right side again; the leading blanks stay.
  std::string s(Trim_Right(whole ? label : label.substr(0, 5)));
  if (s.size() == 1)
    s.insert(0, "  ");
  else if (s.size() == 2 || s.size() == 3)
    s.insert(0, " ");
  return at_least(s, 5);
}

std::string value_text(float value, float sigma) {
  return text::Value_Sigma_Text(value, sigma, 20);
}

// " nnn_klm": the operator and one digit per whole-cell translation (t + 5),
// "*" for a translation beyond -5 .. 4.
std::string cif_code(int op, const Vec3F& t) {
  std::string code = " " + text::Write_I(op, 3) + "_";
  for (float c : t) {
    // Operator 3 with translation (0, -1, 1) gives "   3_546". A translation of 5 would need 10,
    // which is not one digit, so it becomes "*".
    const int k = math::Nint(c) + 5;
    code += k >= 0 && k <= 9 ? static_cast<char>('0' + k) : '*';
  }
  return code;
}

Vec3F plus(const Vec3F& a, const Vec3F& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// What the search keeps of one neighbour for the angle section.
struct Neighbour_Data {
  // The position is that of the image in cell fractions, but the sigma belongs to the coordinates
  // of the atom as listed. Distance_With_Sigma turns the gradient back by the operator's rotation
  // to match them.
  Vec3F pos, sigma;
  // The atom index counts from 0 and the operator from 1, so the operator needs 1 subtracted
  // before it indexes Sym_Op.
  int atom, op;
  Vec3F shift;
  float dist, dist_sigma;
};

// The first line of the restraints file, and the rule and the first heading
// of the CIF geometry block, after its one blank line.
constexpr const char* Restraints_Title =
    " FILE with lines for soft distance and angle constraints (restraints).";
constexpr const char* Cif_Rule =
    "#=============================================================================#";
constexpr const char* Cif_Cell_Heading =
    "#                      UNIT CELL INFORMATION                                  #";

// Collects the restraints text during the search. Help_Header comes before the angles of a centre,
// two calls of Angle for a pair of neighbours are followed by End_Pair, and Close comes last. Help
// lines go into file_ at once; distance and restraint lines wait in vectors because their counts
// are printed ahead of them.
class Restraints_File {
 public:
  // The file at `path`, or when `stream` is given, its content to that
  // stream (which the caller opened and closes).
  Restraints_File(std::string path, std::ostream* stream, const symmetry::Spg_Record& group)
      : path_(std::move(path)), stream_(stream) {
    for (const char* line :
         {Restraints_Title,
          " It is intended to help editing PCR files with restraints by pasting, ",
          " after correcting the values as wished, to the appropriate lines.  ",
          " Lines with repeated identical distances have been excluded because symmetry ",
          " already force a hard constraint.",
          " Accidental coincidences have also been excluded, check that in list of distances! ", "",
          " Warning! ", " Symmetry constrained angles have not been eliminated,",
          " this has to be performed by hand!", ""})
      file_ << line << '\n';
    // The signed number of each rotation among the reference rotations.
    const bool hexagonal = group.Hexagonal_Axes;
    // The numbers are looked up once for the group, among 25 to 36 for hexagonal axes and 1 to 24
    // otherwise; entry n - 1 belongs to operator n.
    for (const symmetry::Sym_Operator& op : group.Sym_Op)
      rotation_.push_back(hexagonal ? symmetry::Search_Reference_Rotation(op.Rot, 25, 36)
                                    : symmetry::Search_Reference_Rotation(op.Rot, 1, 24));
  }

  int Rotation(int op) const { return rotation_[static_cast<std::size_t>(op - 1)]; }

  // A candidate distance, kept unless the same two labels already have a
  // distance with the same value and uncertainty as written.
  void Distance(std::string_view label_i, std::string_view label_k, int op, const Vec3F& shift,
                const Vec3F& op_translation, float d, float s_d) {
    const std::string values = Write_F(d, 7, 4) + Write_F(s_d, 7, 4);
    // The smaller label comes first so that a pair met from both ends gives one key. The values
    // are compared as printed, with four decimals: 1.52341 and 1.52344 both read 1.5234 and count
    // as equal. The line break keeps the labels apart, so "O1" with "2" cannot match "O" with
    // "12".
    const std::string key = std::string(std::min(label_i, label_k)) + '\n' +
                            std::string(std::max(label_i, label_k)) + '\n' + values;
    if (!distance_keys_.insert(key).second) return;
    const Vec3F t = plus(shift, op_translation);
    candidates_.push_back(
        at_least(at_least(label_i, 4) + "  " + at_least(label_k, 4) +
                     Write_Formatted("(i5,3f10.5,5x,a)", {Rotation(op), t[0], t[1], t[2], values}),
                 132));
    dfix_.push_back(at_least("DFIX " + Write_F(d, 9, 5) + Write_F(s_d, 9, 5) + "  " +
                                 std::string(label_i) + "  " + std::string(label_k) +
                                 std::string(Trim_Right(symmetry::Site_Symmetry_Code(op, shift))),
                             132));
  }

  void Help_Header(std::string_view label) {
    file_ << "=> Help for possible angle restraints around atom " << at_least(label, 20) << '\n';
  }

  // The help line and the restraint line of the angle at `second` between
  // the central atom and `third`.
  void Angle(std::string_view label_i, const crystal::Atom_List& atoms,
             const symmetry::Spg_Record& group, const Neighbour_Data& second,
             const Neighbour_Data& third, float angle, float sigma) {
    const std::string name2(Trim_Right(display_name(label_of(atoms, second.atom), true)));
    const std::string name3(Trim_Right(display_name(label_of(atoms, third.atom), true)));
    const Vec3F t2 = plus(second.shift, group.Sym_Op[static_cast<std::size_t>(second.op - 1)].Tr);
    const Vec3F t3 = plus(third.shift, group.Sym_Op[static_cast<std::size_t>(third.op - 1)].Tr);
    // The help line is written before the repeat check, so it appears even for an angle whose AFIX
    // line is dropped.
    file_ << at_least(label_i, 4) << ' ' << at_least(name2, 4) << ' ' << at_least(name3, 4) << ' '
          << Write_Formatted("(i3,i4,1x,3f8.4,1x,3f8.4,2f7.2)",
                             {Rotation(second.op), Rotation(third.op), t2[0], t2[1], t2[2], t3[0],
                              t3[1], t3[2], angle, sigma})
          << '\n';
    // The line is a repeat when the same angle at the same two atoms is
    // held already: compared up to the first site-symmetry code (the whole
    // line without one), on whole labels.
    const std::string code2(Trim_Right(symmetry::Site_Symmetry_Code(second.op, second.shift)));
    const std::string code3(Trim_Right(symmetry::Site_Symmetry_Code(third.op, third.shift)));
    const std::string head = "AFIX " + Write_F(angle, 9, 3) + Write_F(sigma, 9, 3) + "  " +
                             std::string(label_i) + " " + name2;
    const std::string line = head + code2 + " " + name3 + code3;
    // True for both calls of the first pair, when afix_ holds 0 and then 1 line and End_Pair has
    // not run. Their keys are still stored, so later lines are compared with them.
    const bool first_pair = afix_.size() < 2 && !pairs_started_;
    if (!first_pair) {
      const bool repeat = code2.empty() ? heads_without_code_.count(head + " " + name3) > 0
                                        : heads_.count(head) > 0;
      if (repeat) return;
    }
    // This set takes the head of every kept line, coded or not, so a line with a code on its
    // second atom can also be dropped because of one without. The set below serves lines without
    // that code and includes the third label.
    heads_.insert(head);
    if (code2.empty()) heads_without_code_.insert(head + " " + name3);
    afix_.push_back(at_least(line, 132));
  }
  // The two lines of the first pair are stored without comparison.
  void End_Pair() {
    if (!afix_.empty()) pairs_started_ = true;
  }

  // Writes the file, with the closing lists when complete: it replaces an
  // earlier one only once it is whole on disk.  A file that could not be
  // written sets Geometry_Error with its path and the system's reason.  The
  // caller's stream takes the same text (its failures are the caller's).
  void Close(bool complete) {
    // After an overflow only the preamble and the help lines gathered so far go out, with no
    // totals that could pass for those of a full search.
    if (complete) {
      file_ << "\n=> Total number of independent distances: "
            << text::Write_I(static_cast<long long>(candidates_.size()), 5) << '\n'
            << "   List of possible restraints: \n\n"
            << " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA\n";
      for (const std::string& l : candidates_) file_ << "  " << l << '\n';
      file_ << "\n   ========================================= \n"
            << "   List of possible restraints in QRL format \n"
            << "   ========================================= \n\n\n"
            << "=> Total number of independent distance restraints: "
            << text::Write_I(static_cast<long long>(dfix_.size()), 5) << '\n';
      for (const std::string& l : dfix_) file_ << l << '\n';
      file_ << "\n=> Total number of possible angle restraints: "
            << text::Write_I(static_cast<long long>(afix_.size()), 5) << '\n';
      for (const std::string& l : afix_) file_ << l << '\n';
    }
    if (stream_ != nullptr) {
      *stream_ << file_.str();
      return;
    }
    std::string reason;
    const text::Replace_Outcome outcome = text::Replace_File(path_, file_.str(), reason);
    if (outcome != text::Replace_Outcome::Done)
      Geometry_Error.set((outcome == text::Replace_Outcome::Open_Failed
                              ? "Error opening the restraints file: "
                              : "Error writing the restraints file: ") +
                         path_ + ": " + reason);
  }

 private:
  static std::string_view label_of(const crystal::Atom_List& atoms, int k) {
    return atoms.Atoms[static_cast<std::size_t>(k)].Label;
  }

  std::string path_;
  std::ostream* stream_ = nullptr;
  std::ostringstream file_;
  std::vector<int> rotation_;
  std::vector<std::string> candidates_, dfix_, afix_;
  std::unordered_set<std::string> distance_keys_, heads_, heads_without_code_;
  bool pairs_started_ = false;
};

// Writes the symmetry part as soon as it is built and holds bond and angle lines until Loops,
// because the search produces the two kinds by turns. The stream is kept by reference and must
// outlive the object.
class Cif_Block {
 public:
  Cif_Block(std::ostream& out, const symmetry::Spg_Record& group) : out_(out) {
    const std::string rule = Cif_Rule;
    // Geometry_CIF_Test expects these first four lines in this order, from the line of one blank
    // to the second rule.
    out_ << " \n" << rule << '\n' << Cif_Cell_Heading << '\n' << rule << '\n'
         << "_symmetry_cell_setting                " << Trim_Right(group.Crystal_System) << '\n'
         << "_symmetry_space_group_name_H-M       '" << Trim_Right(group.HM_Symbol) << "'\n"
         << "_symmetry_space_group_name_Hall      '" << Trim_Right(group.Hall_Symbol) << "'\n"
         << " \nloop_\n    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'\n";
    for (const std::string& s : group.Sym_Op_Text) out_ << "'" << Trim_Right(s) << "'\n";
    out_ << " \n"
         << rule << '\n'
         << "#                       MOLECULAR GEOMETRY                                    #\n"
         << rule << '\n';
  }

  void Bond(std::string_view label_i, std::string_view label_k, float d, float s_d, int op,
            const Vec3F& shift) {
    // Repeats are not removed here, unlike in the restraints file. The first atom is the centre as
    // listed, so a symmetry code is given for the second alone; "?" is the CIF mark for an unknown
    // value and fills the publication flag.
    bonds_.push_back(
        std::string(Trim_Right(std::string(label_i) + "  " + std::string(label_k) + " " +
                               Fixed(value_text(d, s_d), 12) + cif_code(op, shift) + " ?")));
  }

  void Angle(std::string_view label_u, std::string_view label_i, std::string_view label_v,
             float angle, float sigma, const Neighbour_Data& u, const Neighbour_Data& v) {
    // Angles of 45 degrees or less are left out of the CIF block, and the negated test drops NaN
    // as well. The listing and the restraints file have no such limit.
    if (!(angle > 45.0f)) return;
    angles_.push_back(std::string(
        Trim_Right(std::string(label_u) + " " + std::string(label_i) + " " + std::string(label_v) +
                   " " + Fixed(value_text(angle, sigma), 12) + " " + cif_code(u.op, u.shift) + " " +
                   cif_code(v.op, v.shift) + " ?")));
  }

  void Loops() {
    // A CIF loop needs at least one row of values, so an empty list gets no header.
    if (!bonds_.empty()) {
      out_ << "loop_\n   _geom_bond_atom_site_label_1\n   _geom_bond_atom_site_label_2\n"
           << "   _geom_bond_distance\n   _geom_bond_site_symmetry_2\n   _geom_bond_publ_flag\n";
      for (const std::string& l : bonds_) out_ << l << '\n';
    }
    if (!angles_.empty()) {
      out_ << "\nloop_\n   _geom_angle_atom_site_label_1\n   _geom_angle_atom_site_label_2\n"
           << "   _geom_angle_atom_site_label_3\n   _geom_angle\n"
           << "   _geom_angle_site_symmetry_1\n   _geom_angle_site_symmetry_3\n"
           << "   _geom_angle_publ_flag\n";
      for (const std::string& l : angles_) out_ << l << '\n';
    }
  }

 private:
  std::ostream& out_;
  std::vector<std::string> bonds_, angles_;
};

}  // namespace

// Adds up the squares of d times a partial derivative times its sigma, and divides by d once at
// the end. Since d squared is c . c, d times the derivative of d is c . dc, which needs no
// division. Parameters are taken as uncorrelated, apart from the shared coordinates of one atom.
void Distance_With_Sigma(const crystal::Cell_Type& cell,
                         const crystal::Cr_Orth_Derivative_Table& derivatives, const Vec3F& x0,
                         const Vec3F& x1, const Vec3F& s0, const Vec3F& s1, float& d, float& s_d,
                         const Mat3I* r0, const Mat3I* r1, bool same_atom) {
  const Vec3F dx{x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]};
  const Vec3F c = vector3::Times(cell.Cr_Orth_cel, dx);
  d = vector3::Norm(c);
  s_d = 0.0f;
  // Coincident points would make the final division 0 / 0.
  if (d <= 0.0f) return;
  // d dd/dp = (D_p dx) . c for the cell parameters, h = M^T c for the
  // coordinates: R1^T h for those of a1, -R0^T h for those of a0.
  float sum = 0.0f;
  for (int q = 0; q < 6; ++q) {
    const float sigma = q < 3 ? cell.Lengths_Sigma[q] : cell.Angles_Sigma[q - 3];
    if (sigma == 0.0f) continue;  // a term of zero
    const float g = vector3::Dot(vector3::Times(derivatives[static_cast<std::size_t>(q)], dx), c);
    if (q < 3) {
      const float t = g * cell.Lengths_Sigma[q];
      sum += t * t;
    } else {
      // Angle sigmas are in degrees and the derivatives per radian: 0.05 degrees enters as about
      // 0.00087.
      const double t = static_cast<double>(g) * (cell.Angles_Sigma[q - 3] * deg_to_rad);
      sum += static_cast<float>(t * t);
    }
  }
  const Vec3F h = vector3::Transposed_Times(cell.Cr_Orth_cel, c);
  const Vec3F g1 = r1 ? vector3::Transposed_Times(*r1, h) : h;
  const Vec3F g0 = r0 ? vector3::Transposed_Times(*r0, h) : h;
  for (int m = 0; m < 3; ++m) {
    if (same_atom) {
      // One error moves both ends. For a pure cell translation g1 equals g0 and the coordinates
      // add nothing. For an inversion g1 = -h and g0 = h, so the term is 2 h s in size, where two
      // independent ends would give about 1.41 h s.
      const float t = (g1[m] - g0[m]) * s0[m];
      sum += t * t;
    } else {
      const float t1 = g1[m] * s1[m], t0 = g0[m] * s0[m];
      sum += t1 * t1 + t0 * t0;
    }
  }
  s_d = std::sqrt(sum) / d;
}

// Handles a central atom in two passes: the first fills its table row and the list near, the
// second takes pairs from near and solves their triangles with the centre. The table is filled
// whichever outputs are chosen.
void Write_Restraints(float dmax, float dangl, const crystal::Cell_Type& cell,
                      const symmetry::Spg_Record& group, const crystal::Atom_List& atoms,
                      Neighbour_Table& table, const Restraint_Outputs& outputs) {
  Reset_Geometry_Error();
  Allocate_Neighbour_Table(atoms.Count, group.Multiplicity, dmax, table);
  crystal::Cr_Orth_Derivative_Table derivatives{};
  crystal::Cr_Orth_Derivatives(cell, derivatives, cell.Cartesian_Frame);

  std::optional<Restraints_File> file;
  if (outputs.restraints_stream != nullptr) {
    file.emplace(std::string(), outputs.restraints_stream, group);
  } else if (outputs.restraints_file) {
    file.emplace(outputs.restraints_file->empty() ? std::string("ORBL_Restraints.tpcr")
                                                  : std::string(*outputs.restraints_file),
                 nullptr, group);
  }
  std::optional<Cif_Block> cif;
  if (outputs.cif) cif.emplace(*outputs.cif, group);
  std::ostream* out = outputs.listing;

  const std::vector<Vec3F> x = Atom_Positions(atoms);
  // Rows are indexed by atom below, so there must be at least one for each position.
  if (table.Rows.size() < x.size()) table.Rows.resize(x.size());
  const Image_Search search(dmax, cell, group.Sym_Op, {}, x);
  const std::string heading =
      " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. "
      "op.";
  // The uncertainties side by side, read for every neighbour.
  std::vector<Vec3F> sigma(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) sigma[i] = atoms.Atoms[i].X_Sigma;
  std::vector<Found_Image> found;
  std::vector<Neighbour_Data> near;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const crystal::Atom_Record& centre = atoms.Atoms[i];
    const Vec3F& x0 = x[i];
    const std::string name_i = display_name(centre.Label, false);
    if (out) listing::Write_Atom_Header(*out, dmax, name_i, x0, heading);
    search.Find(x0, found);
    std::vector<Neighbour>& row = table.Rows[i];
    row.clear();
    row.reserve(found.size());
    near.clear();
    // A dangl of 0.001 or less turns off the angle part, and near then stays empty.
    const bool angles = dangl > 0.001f;
    for (const Found_Image& f : found) {
      // The test comes before the insertion, so a row may hold exactly Max_Neighbours entries and
      // one more ends the run. Returning here also skips Loops.
      if (static_cast<int>(row.size()) >= table.Max_Neighbours) {
        row.clear();
        Geometry_Error.set(" => Too many distances around atom: " + name_i);
        if (file) file->Close(false);
        return;
      }
      const auto k = static_cast<std::size_t>(f.Atom);
      const symmetry::Sym_Operator& op = group.Sym_Op[static_cast<std::size_t>(f.Op - 1)];
      float d = 0.0f, s_d = 0.0f;
      // The centre is used as listed and has no rotation; its neighbour carries that of the
      // operator. With k == i the neighbour is an image of the centre itself, and the coordinate
      // errors are shared.
      Distance_With_Sigma(cell, derivatives, x0, f.Pos, sigma[i], sigma[k], d, s_d, nullptr,
                          &op.Rot, k == i);
      row.push_back({f.Atom, f.Op, d, s_d, f.Shift});
      if (angles) near.push_back({f.Pos, sigma[k], f.Atom, f.Op, f.Shift, d, s_d});
      if (!out && !file && !cif) continue;
      const crystal::Atom_Record& atom = atoms.Atoms[k];
      if (out)
        listing::Write_Neighbour_Line(*out, static_cast<int>(i) + 1, f.Atom + 1, f.Op, name_i,
                                      display_name(atom.Label, false), d, f.Pos, f.Shift,
                                      group.Sym_Op_Text[static_cast<std::size_t>(f.Op - 1)]);
      if (file) file->Distance(centre.Label, atom.Label, f.Op, f.Shift, op.Tr, d, s_d);
      if (cif) cif->Bond(centre.Label, atom.Label, d, s_d, f.Op, f.Shift);
    }
    if (!angles) continue;

    // Angles between pairs of neighbours within dangl.
    if (file) file->Help_Header(centre.Label);
    if (out) listing::Write_Angle_Header(*out, name_i, x0);
    // The lower limit excludes an image lying on the centre, where the angle is undefined and the
    // sigmas below would divide by a vanishing length.
    const auto usable = [&](float dist) { return dist >= 0.001f && dist <= dangl; };
    for (std::size_t u = 0; u < near.size(); ++u) {
      if (!usable(near[u].dist)) continue;
      // Starting at u + 1 takes each unordered pair once: four usable neighbours give at most six
      // triangles.
      for (std::size_t v = u + 1; v < near.size(); ++v) {
        if (!usable(near[v].dist)) continue;
        const Neighbour_Data& nu = near[u];
        const Neighbour_Data& nv = near[v];
        const float a = nu.dist, b = nv.dist, s_a = nu.dist_sigma, s_b = nv.dist_sigma;
        float c = 0.0f, s_c = 0.0f;
        // Both ends of the third side may be images, so both rotations are passed, along with
        // whether the two come from one atom.
        Distance_With_Sigma(cell, derivatives, nv.pos, nu.pos, nv.sigma, nu.sigma, c, s_c,
                            &group.Sym_Op[static_cast<std::size_t>(nv.op - 1)].Rot,
                            &group.Sym_Op[static_cast<std::size_t>(nu.op - 1)].Rot,
                            nu.atom == nv.atom);
        // Two images at the same place form no triangle, and c is a divisor below.
        if (c < 0.0001f) continue;
        // The angles come back in the order centre, v, u, which is not the order of the arguments.
        const std::array<double, 3> t =
            Triangle_Angles_Deg(cell.Cr_Orth_cel, x0, nu.pos, nv.pos);
        const float theta_i = static_cast<float>(t[0]);
        const float theta_v = static_cast<float>(t[1]);
        const float theta_u = static_cast<float>(t[2]);
        const auto quadrature = [](float x, float y, float z) {
          return static_cast<float>(rad_to_deg * std::sqrt(x * x + y * y + z * z));
        };
        // The three sides are treated as independent. The side opposite the angle enters as s_c c
        // / (a b), the adjacent ones as relative errors. With a = b = c = 2 and sigmas of 0.002
        // the terms are 0.001 each, giving 0.00173 rad or about 0.099 degrees.
        const float sigma_i = quadrature(s_c * c / (a * b), s_a / a, s_b / b);
        const float sigma_v = quadrature(s_a * a / (b * c), s_c / c, s_b / b);
        const float sigma_u = quadrature(s_b * b / (a * c), s_a / a, s_c / c);
        const std::string& label_u = atoms.Atoms[static_cast<std::size_t>(nu.atom)].Label;
        const std::string& label_v = atoms.Atoms[static_cast<std::size_t>(nv.atom)].Label;
        // Atom 1 is u, atom 2 the centre and atom 3 v, so d12 is a, d23 is b and d13 is c. In the
        // three angle lines the middle label is the vertex.
        if (out) {
          const std::string du = display_name(label_u, false), dv = display_name(label_v, false);
          *out << "\n     Atm-1   Atm-2   Atm-3           "
               << Fixed(" d12 =" + value_text(a, s_a), 21)
               << Fixed("  d23 =" + value_text(b, s_b), 21)
               << Fixed("   d13 =" + value_text(c, s_c), 21) << '\n';
          *out << "    (" << du << ")-(" << name_i << ")-(" << dv
               << "):" << Fixed(value_text(theta_i, sigma_i), 12) << '\n';
          *out << "    (" << name_i << ")-(" << dv << ")-(" << du
               << "):" << Fixed(value_text(theta_v, sigma_v), 12) << '\n';
          *out << "    (" << name_i << ")-(" << du << ")-(" << dv
               << "):" << Fixed(value_text(theta_u, sigma_u), 12) << '\n';
          *out << Write_Formatted("(a,a,a,3f9.5,a,a,a,3f9.5)",
                                  {"         (", du, ") :", nu.pos[0], nu.pos[1], nu.pos[2], "  (",
                                   dv, ") :", nv.pos[0], nv.pos[1], nv.pos[2]})
               << '\n';
        }
        if (file) {
          // From this centre the file gets the angles at the two neighbours, with the vertex as
          // second label; the angle at the centre goes to the listing and the CIF block.
          file->Angle(centre.Label, atoms, group, nu, nv, theta_u, sigma_u);
          file->Angle(centre.Label, atoms, group, nv, nu, theta_v, sigma_v);
          file->End_Pair();
        }
        if (cif) cif->Angle(label_u, centre.Label, label_v, theta_i, sigma_i, nu, nv);
      }
    }
  }
  if (file) file->Close(true);
  if (cif) cif->Loops();
}

// The writer and this test share one constant, so changing the title means that files written
// earlier are no longer recognised.
text::Own_Output_Test Restraints_File_Test() {
  return text::Line_By_Line_Test({{text::Layout_Literal(Restraints_Title)}});
}

text::Own_Output_Test Geometry_CIF_Test() {
  return text::Line_By_Line_Test({{" "}, {Cif_Rule}, {Cif_Cell_Heading}, {Cif_Rule}});
}

}  // namespace orbelin::geometry
