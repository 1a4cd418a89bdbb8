/*
 * Provides the basic operations on a magnetic group record: its initial values, the orbit of a
 * point, a check of k-vector symmetry generators, the turning of a Fourier coefficient and the
 * text of a moment rotation. The functions share no data beyond the records passed to them and the
 * error records. Set_Magnetic_Space_Group and Check_K_Symmetry_Generators return nothing, so their
 * callers read Symm_Error for the outcome.
 */
#include "orbelin/magnetic/magnetic_group.h"

#include <cmath>

#include "orbelin/math/integer_vector.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/seitz.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::magnetic {

// Num_Lat, Num_ALat, Num_Ops, Centred and N_Irreps are not set here, so a reused record is first
// assigned a default-constructed one, as Check_K_Symmetry_Generators does.
void Init_Magnetic_Spg(Magnetic_Space_Group_Type& g) {
  g.Shubnikov_Number = 0;
  g.BNS_Number.clear();
  g.OG_Number.clear();
  g.BNS_Symbol.clear();
  g.OG_Symbol.clear();
  g.Mag_Type = 0;
  g.Parent_Number = 0;
  g.Parent_Symbol.clear();
  g.Standard_Setting = false;
  // The one value that differs from a default-constructed record.
  g.From_Mcif = true;
  g.Magnetic_Cell = false;
  g.Moment_Constraints = false;
  g.Trn_From_Parent.clear();
  g.Trn_To_Standard.clear();
  g.Multip = 0;
  g.N_Kv = 0;
}

void Set_Magnetic_Space_Group(std::string_view, std::string_view mode,
                              Magnetic_Space_Group_Type& group,
                              const std::vector<std::string>* generators,
                              const int* generator_count) {
  group = Magnetic_Space_Group_Type{};
  Init_Err_Magnetic();
  symmetry::Init_Err_Symm();
  // The cut comes first, so characters past the eighth have no effect on the match.
  const std::string m(text::Trim(text::Upper_Case(mode.substr(0, std::min<std::size_t>(mode.size(), 8)))));
  const bool with_generators = generators != nullptr && generator_count != nullptr;
  if (m == "GEN" && !with_generators) {
    symmetry::Symm_Error.set(" Generators should be provided in GEN calling Set_SpaceGroup");
    return;
  }
  if (m == "FIX" && !with_generators) {
    symmetry::Symm_Error.set(" Generators should be provided if FIX option is Used");
    return;
  }
  if (m != "NUMBER" && m != "BNSS" && m != "BNSN" && m != "OGS" && m != "OGN" && m != "GEN" &&
      m != "FIX") {
    symmetry::Symm_Error.set(" Problems in MSpG");
    return;
  }
  symmetry::Symm_Error.set(" Magnetic space groups by number, symbol or generators are not provided");
}

int Magnetic_Orbit(const Vec3F& x, const Magnetic_Space_Group_Type& group,
                   std::vector<Vec3F>& orbit, std::vector<int>* operator_index) {
  orbit.assign(1, x);
  if (operator_index) operator_index->assign(1, 1);
  const int m = std::min<int>(group.Multip, static_cast<int>(group.Symop.size()));
  // Entry 0 is the identity, whose image x is already in the orbit.
  for (int b = 1; b < m; ++b) {
    const Vec3F y = symmetry::Reduce_Into_Cell(symmetry::Apply_Sym_Op(group.Symop[static_cast<std::size_t>(b)], x));
    bool known = false;
    for (const Vec3F& p : orbit) {
      const Vec3F d{p[0] - y[0], p[1] - y[1], p[2] - y[2]};
      // "P" admits integer vectors only, so points related by a centring vector stay distinct.
      // Under -x,-y,-z the point (1/4,0,0) gives (3/4,0,0), a second position, while (0,0,0) gives
      // itself and is dropped.
      if (symmetry::Is_Lattice_Translation(d, "P")) {
        known = true;
        break;
      }
    }
    if (known) continue;
    orbit.push_back(y);
    // When several operators give the same position, the first one is recorded.
    if (operator_index) operator_index->push_back(b + 1);
  }
  return static_cast<int>(orbit.size());
}

void Check_K_Symmetry_Generators(const Magnetic_K_Symmetry& s, Magnetic_Space_Group_Type& group) {
  group = Magnetic_Space_Group_Type{};
  Init_Magnetic_Spg(group);
  std::vector<std::string> gen;
  const int n = std::min<int>(s.op_count, static_cast<int>(s.op_texts.size()));
  // Starts at 1 because the identity, taken to be entry 0, is no useful generator.
  for (int i = 1; i < n; ++i) gen.push_back(s.op_texts[static_cast<std::size_t>(i)]);
  if (s.centring_type == 2) gen.push_back("-x,-y,-z");
  // The centring translations are generators of their own.
  for (int l = 1; l < std::min(s.lattice_count, Magnetic_K_Symmetry::max_lattice); ++l)
    gen.push_back(symmetry::SymOp_To_Text(symmetry::Identity_Rotation,
                                          s.lattice_translations[static_cast<std::size_t>(l)]));
  // Serves only to receive the result and is dropped on return.
  symmetry::Spg_Record spg;
  symmetry::Set_SpaceGroup(" ", spg, gen, static_cast<int>(gen.size()), "GEN");
}

Vec3C Rotate_Fourier_Coefficient(const Magnetic_Operator& op, const Vec3C& v) {
  // The phase is a fraction of a turn: 0.5 gives the factor -1. A time reversal stored as +1 or -1
  // is a whole turn, factor 1, so it acts through the rotation matrix alone.
  const double a = 6.283185307179586 * static_cast<double>(op.phase);
  const std::complex<double> f(std::cos(a), std::sin(a));
  Vec3C out{};
  for (int i = 0; i < 3; ++i) {
    std::complex<double> w = 0.0;
    for (int j = 0; j < 3; ++j)
      w += static_cast<double>(op.rotation[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) *
           std::complex<double>(v[static_cast<std::size_t>(j)]);
    out[static_cast<std::size_t>(i)] = Complex(w * f);
  }
  return out;
}

std::string Moment_Rotation_Text(const Mat3I& rotation) {
  // The zero translation keeps the text to axis letters and signs, so putting m before each letter
  // is enough: -x,-y,z becomes -mx,-my,mz.
  const std::string t = symmetry::SymOp_To_Text(rotation, Vec3F{});
  std::string out;
  for (char c : t) {
    if (c == 'x' || c == 'y' || c == 'z') out += 'm';
    out += c;
  }
  return out;
}

}  // namespace orbelin::magnetic
