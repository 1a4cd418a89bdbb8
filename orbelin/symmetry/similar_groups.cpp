#include "orbelin/symmetry/similar_groups.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/crystal_system.h"
#include "orbelin/symmetry/element_symbols.h"
#include "orbelin/symmetry/hall_writer.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/setting_change.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace {

constexpr int max_generators = 60;

struct Bounds {
  double lower = 0.0;
  double upper = 1.0;
  // A component is compared as the fraction it stands for: single precision
  // reduces 1/6 to 0.166666031 as well as to 0.16666667, and 1 - 2e-7 is 0.
  bool Pass(float c) const {
    constexpr double tolerance = 1.0e-4;
    const double x = c;
    if (std::fabs(x) <= tolerance || std::fabs(x - 1.0) <= tolerance) return true;
    return x >= lower - tolerance && x <= upper + tolerance;
  }
  bool Pass(const Vec3F& v) const { return Pass(v[0]) && Pass(v[1]) && Pass(v[2]); }
};

Bounds Bounds_Of_Kind(int kind, char letter) {
  switch (kind) {
    case 1:
      return {0.0, 1.0};
    case 2:
      return {0.5, 0.5};
    case 3:
      return letter == 'F' ? Bounds{0.25, 0.75} : Bounds{0.5, 0.5};
    case 4:
      return {0.25, 0.75};
    case 5:
    case 6:
      return {static_cast<double>(1.0f / 6.0f), static_cast<double>(5.0f / 6.0f)};
    case 7:
      return {0.25, 0.75};
    default:
      return {0.0, 1.0};
  }
}

Bounds Bounds_Of_System(std::string_view system, char letter) {
  const std::string s = std::string(text::Trim_Right(system));
  if (s == "Triclinic") return Bounds_Of_Kind(1, letter);
  if (s == "Monoclinic") return Bounds_Of_Kind(2, letter);
  if (s == "Orthorhombic") return Bounds_Of_Kind(3, letter);
  if (s == "Tetragonal") return Bounds_Of_Kind(4, letter);
  if (s == "Rhombohedral" || s == "Hexagonal" || s == "Trigonal") return Bounds_Of_Kind(5, letter);
  if (s == "Cubic") return Bounds_Of_Kind(7, letter);
  return {0.5, 0.5};
}

// The rotation has a form of its crystal system in the new cell: for the
// triclinic, monoclinic and orthorhombic systems a diagonal matrix; for the
// tetragonal, trigonal and hexagonal systems one whose principal axis is a
// cell axis (x, y or z: its row and column hold no other entry), and for
// the trigonal and hexagonal systems also the forms on rhombohedral axes
// (a permutation of the axes, all signs equal, as z,x,y and -y,-x,-z); the
// cubic system accepts every rotation.
bool Conventional_Form(const Mat3I& r, int kind) {
  auto off_diagonal_free = [&r](int a) {
    for (int k = 0; k < 3; ++k)
      if (k != a && (r[a][k] != 0 || r[k][a] != 0)) return false;
    return true;
  };
  if (kind >= 1 && kind <= 3) return off_diagonal_free(0) && off_diagonal_free(1);
  if (kind < 4 || kind > 6) return true;
  if (off_diagonal_free(0) || off_diagonal_free(1) || off_diagonal_free(2)) return true;
  if (kind == 4) return false;
  int sign = 0;
  for (int i = 0; i < 3; ++i) {
    int nonzero = 0;
    for (int j = 0; j < 3; ++j) {
      if (r[i][j] == 0) continue;
      if (r[i][j] != 1 && r[i][j] != -1) return false;
      if (sign != 0 && r[i][j] != sign) return false;
      sign = r[i][j];
      ++nonzero;
    }
    if (nonzero != 1) return false;
  }
  return true;
}

// The lattice letter of the new cell: the first character of `lat` when
// given, else the letter its centring translations name; false
// (Symm_Error set) when they are too many or name none.
bool New_Cell_Letter(const Mat3F& pinv, const Spg_Record& spg, float n,
                     std::optional<std::string_view> lat, char& letter) {
  if (lat) {
    letter = lat->empty() ? ' ' : (*lat)[0];
    return true;
  }
  std::vector<Vec3F> list;
  if (!Setting_Centring_Candidates(pinv, spg, n, list)) {
    Symm_Error.set("Too many centring vectors for a lattice: similar_SG");
    return false;
  }
  int count = static_cast<int>(list.size());
  std::string found;
  if (Status s = detail::Lattice_Letter_From_Vectors(count, list, found); s.failed()) {
    Symm_Error.set(s.message());
    return false;
  }
  if (found == "Z") found = Lattice_Symbol_From_Vectors(count, list);
  letter = found.empty() ? 'P' : found[0];
  return true;
}

// Centring generators of the letter.
std::vector<std::string> Centring_Generators(char letter) {
  switch (letter) {
    case 'A': return {"x,y+1/2,z+1/2"};
    case 'B': return {"x+1/2,y,z+1/2"};
    case 'C': return {"x+1/2,y+1/2,z"};
    case 'I': return {"x+1/2,y+1/2,z+1/2"};
    case 'F': return {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"};
    case 'R': return {"x+2/3,y+1/3,z+1/3"};
    default: return {};
  }
}

// Appends to gen the operators 1..nops-1 of spg whose rotation P^-1 R P is
// integral with entries -1, 0, 1 and whose translation in the new cell
// passes the bounds; false (Symm_Error set) when they are too many.
bool Add_Conventional_Operators(const Spg_Record& spg, int nops, const Mat3F& p, const Mat3F& pinv,
                                const Vec3F& orig, const Bounds& bounds,
                                std::vector<std::string>& gen) {
  for (int k = 1; k < nops; ++k) {
    const Sym_Operator& op = spg.Sym_Op[static_cast<std::size_t>(k)];
    Mat3F s{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b)
            s[i][j] += pinv[i][a] * static_cast<float>(op.Rot[a][b]) * p[b][j];
    bool keep = true;
    Mat3I r{};
    for (int i = 0; i < 3 && keep; ++i)
      for (int j = 0; j < 3 && keep; ++j) {
        r[i][j] = math::Nint(s[i][j]);
        if (std::abs(r[i][j]) >= 2) keep = false;
      }
    if (!keep) continue;
    Matrix<float> sm(3, 3);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        sm(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) = s[i][j];
    if (!math::Integral_Matrix(sm)) continue;
    const Vec3F u = Setting_Translation(pinv, op.Rot, op.Tr, orig);
    if (!bounds.Pass(u)) continue;
    if (static_cast<int>(gen.size()) >= max_generators) {
      Symm_Error.set("Too many generators: similar_SG");
      return false;
    }
    gen.push_back(SymOp_To_Text(r, u).substr(0, 40));
  }
  return true;
}

// The crystal-system kind of the generators' rotations: 1 for none, 0 when
// one is not crystallographic.
int Kind_Of_Generators(const std::vector<std::string>& gen) {
  if (gen.empty()) return 1;
  std::vector<Mat3I> rots;
  for (const std::string& g : gen) {
    Mat3I r{};
    int start = 1;
    (void)detail::Parse_SymOp_Text(g, start, r, nullptr, false);
    rots.push_back(r);
  }
  char family = 'a';
  int kind = 0;
  (void)detail::Crystal_System_From_Rotations(rots, kind, family);
  return kind;
}

// Keeps the generators whose translation as written passes the bounds and
// whose rotation has a conventional form of the crystal system.
void Keep_Conventional_Generators(const Bounds& bounds, int kind, std::vector<std::string>& gen) {
  std::vector<std::string> kept;
  for (const std::string& g : gen) {
    Mat3I r{};
    Vec3F t{};
    int start = 1;
    (void)detail::Parse_SymOp_Text(g, start, r, &t, false);
    if (bounds.Pass(t) && Conventional_Form(r, kind)) kept.push_back(g);
  }
  gen = kept;
}

// The group holds a translation its lattice does not know.
bool Stray_Translation(const Spg_Record& g) {
  for (const Sym_Operator& op : g.Sym_Op) {
    std::string symbol = detail::Symmetry_Element_Symbol(op.Rot, op.Tr);
    const std::size_t b = symbol.find_first_not_of(' ');
    symbol = b == std::string::npos ? std::string() : symbol.substr(b);
    if (!symbol.empty() && symbol[0] == 't' && !Is_Lattice_Translation(op.Tr, g.Lattice_Letter))
      return true;
  }
  return false;
}

// Builds the group of the generators; while it holds a translation its
// lattice does not know (a lattice translation of the old cell that is none
// of the new one, as a three-fold screw along a doubled axis brings), the
// last generator is left out and the group built again.  The inversion is
// the last generator of a centric input, so it is the first to go.
Status Build_From_Generators(std::vector<std::string> gen, Spg_Record& new_spg) {
  for (;;) {
    const Status built =
        detail::Set_SpaceGroup("  ", new_spg, gen, static_cast<int>(gen.size()), "GEN");
    if (gen.empty() || !Stray_Translation(new_spg)) return built;
    gen.pop_back();
  }
}

}  // namespace

void similar_SG(const Mat3F& mat, const Vec3F& orig, const Spg_Record& spg, Spg_Record& new_spg,
                std::string_view convention, std::optional<std::string_view> lat) {
  new_spg = Spg_Record{};
  Init_Err_Symm();

  std::string transformation = Transformation_Text(mat, orig, convention).substr(0, 80);
  const std::string bare =
      text::Remove_Blanks(std::string(text::Trim_Right(spg.HM_Symbol))).substr(0, 80);
  const std::string_view two = convention.substr(0, std::min<std::size_t>(2, convention.size()));
  Mat3F p = mat;
  if (two != "IT" && two != "it")
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) p[i][j] = mat[j][i];
  // The determinant truncated toward zero (kept real: a cell of any size may
  // come in, and is refused by the centring search when too large).
  const float n = std::trunc(math::Det3_R(mat));
  Mat3F pinv{};
  int ifail = 0;
  math::Invert_Matrix3(p, pinv, ifail);
  if (ifail != 0) {
    Symm_Error.set("Inversion Matrix Failed on: similar_SG");
    return;
  }

  char letter = ' ';
  if (!New_Cell_Letter(pinv, spg, n, lat, letter)) return;
  std::vector<std::string> gen = Centring_Generators(letter);

  // Operators that keep a conventional form in the new cell, then a second
  // filter with the bounds of the crystal system of the rotations kept.
  const int nops = std::min<int>(spg.Num_Ops, static_cast<int>(spg.Sym_Op.size()));
  if (!Add_Conventional_Operators(spg, nops, p, pinv, orig,
                                  Bounds_Of_System(spg.Crystal_System, letter), gen))
    return;
  const int kind = Kind_Of_Generators(gen);
  const Bounds bounds = Bounds_Of_Kind(kind, letter);
  Keep_Conventional_Generators(bounds, kind, gen);

  // The inversion, last.
  if (spg.Centre_Code != 1 && nops < static_cast<int>(spg.Sym_Op.size())) {
    const Sym_Operator& inv = spg.Sym_Op[static_cast<std::size_t>(nops)];
    Vec3F u = Setting_Translation(pinv, inv.Rot, inv.Tr, orig);
    if (Is_Lattice_Translation(u, std::string(1, letter))) u = Vec3F{};
    if (bounds.Pass(u)) {
      if (static_cast<int>(gen.size()) >= max_generators) {
        Symm_Error.set("Too many generators: similar_SG");
        return;
      }
      gen.push_back(SymOp_To_Text(inv.Rot, u).substr(0, 40));
    }
  }

  const Status built = Build_From_Generators(gen, new_spg);
  Set_From(Symm_Error, built);
  if (built.failed() && new_spg.Sym_Op.empty()) {
    // The generators build no group: the construction's message is left for
    // the caller rather than an empty record identified.
    new_spg = Spg_Record{};
    return;
  }

  std::string label = "From(" + bare + ")";
  if (lat) label += " Lat:" + std::string(*lat);
  new_spg.HM_Symbol = label.substr(0, 20);
  Hall_Symbol_From_Operators(new_spg);
  // A group that no Hall symbol names is still the result: named Unknown.
  if (Symm_Error && Symm_Error.message == No_Hall_Symbol_Message) Symm_Error.clear();
  new_spg.Setting_Type = std::string(text::Trim_Right(transformation)).substr(0, 90);
}

}  // namespace orbelin::symmetry
