#include "engine/structure_factors/kernels.h"

#include "engine/model/flag_codes.h"
#include "engine/structure_factors/magnetic_domains.h"
#include "engine/structure_factors/magnetic_kernel.h"
#include "engine/structure_factors/mode_kernel.h"
#include "engine/structure_factors/modulated_kernel.h"
#include "engine/structure_factors/nuclear_kernel.h"

namespace engine::structure_factors {

namespace {

// Independent atoms: the nuclear kernel over the phase's own operators,
// atoms and centre.
float independent_atoms(run::Run_Context& rc, int pattern, int reflection, int phase,
                        const orbelin::Vec3F& h, const std::array<int, 4>&, float s2,
                        bool derivatives) {
  return StrFac_Jbt0_Phase(rc, pattern, reflection, phase, h, s2, derivatives);
}

// Symmetry modes: the nuclear kernel at the displaced positions.
float symmetry_modes(run::Run_Context& rc, int pattern, int reflection, int phase, const orbelin::Vec3F& h,
                     const std::array<int, 4>&, float s2, bool derivatives) {
  return StrFac_Jbt6_Phase(rc, pattern, reflection, phase, h, s2, derivatives);
}

// Magnetic moments (axis components or spherical coordinates): the
// magnetic kernel on the reflection's propagation vector.
float magnetic_moments(run::Run_Context& rc, int pattern, int reflection, int phase,
                       const orbelin::Vec3F& h, const std::array<int, 4>& hkl, float s2, bool derivatives) {
  return StrFac_Jbt1_Phase(rc, pattern, reflection, phase, h, hkl[3], s2, derivatives);
}

// Conical structures: the listed atoms without operators.
float conical(run::Run_Context& rc, int pattern, int reflection, int phase, const orbelin::Vec3F& h,
              const std::array<int, 4>& hkl, float s2, bool derivatives) {
  const model::Phase_Record& ph = rc.Model.phase(phase);
  return StrFac_Jbt5(rc, pattern, reflection, phase, ph.Nsym, ph.Nat, rc.Model.atoms_before(phase), ph.Cen,
                     {hkl[0], hkl[1], hkl[2]}, h, s2, derivatives, hkl[3]);
}

// A nuclear phase with its magnetic structure (Jbt 10 and -10): the
// satellites are magnetic alone (helix, basis-function or moment kernel);
// a reflection without a propagation vector is nuclear, plus, for a phase
// without vectors that has magnetic matrices or representation sets, the
// magnetic part of its moments or basis functions (never a helix), summed
// over its domains.
float combined(run::Run_Context& rc, int pattern, int reflection, int phase, const orbelin::Vec3F& h,
               const std::array<int, 4>& hkl, float s2, bool derivatives) {
  const model::Phase_Record& ph = rc.Model.phase(phase);
  float nuclear = 0.0f, magnetic = 0.0f;
  if (hkl[3] != 0) {
    magnetic = StrFac_Jbt1_Phase(rc, pattern, reflection, phase, h, hkl[3], s2, derivatives);
  } else {
    nuclear = StrFac_Jbt0_Phase(rc, pattern, reflection, phase, h, s2, derivatives);
    const bool has_moments = ph.Isy == model::isy::Basis_Functions ? ph.Ireps != 0 : ph.MagMat > 0;
    if (ph.Nvk == 0 && has_moments)
      magnetic = Magnetic_Value(rc, pattern, reflection, phase, h, 0, s2, derivatives, false);
  }
  rc.Arrays.Store_Magnetic_F2(reflection, pattern, magnetic);
  return nuclear + magnetic;
}

// A commensurately modulated phase (Jbt 15 and -15): the supercell sum,
// plus the moments of its magnetic atoms at the reflections of a magnetic
// vector when the phase has magnetic matrices.
float modulated(run::Run_Context& rc, int pattern, int reflection, int phase, const orbelin::Vec3F& h,
                const std::array<int, 4>& hkl, float s2, bool derivatives) {
  const model::Phase_Record& ph = rc.Model.phase(phase);
  const int iat0 = rc.Model.atoms_before(phase);
  const float nuclear = StrFac_Jbt15(rc, pattern, reflection, phase, ph.Nsym, ph.Nat, iat0, ph.Cen, h, s2,
                                     derivatives);
  const int k = hkl[3];
  const bool magnetic_vector =
      k >= 0 && k < static_cast<int>(ph.Vek_Used.size()) && ph.Vek_Used[static_cast<std::size_t>(k)] != 0;
  float magnetic = 0.0f;
  if (magnetic_vector && ph.MagMat > 0) {
    Magnetic_Call_Options opt;
    opt.Vector = k;
    magnetic = StrFac_Jbt1(rc, pattern, reflection, phase, ph.Nsym, ph.Nat, iat0, ph.Cen, h, s2, derivatives, opt);
  }
  rc.Arrays.Store_Magnetic_F2(reflection, pattern, magnetic);
  return nuclear + magnetic;
}

struct Kernel_Row {
  int jbt;
  Kernel kernel;
};

// One row per structure model that has a kernel.
constexpr Kernel_Row kernel_table[] = {
    {model::jbt::Nuclear, independent_atoms},
    {model::jbt::Magnetic, magnetic_moments},
    {model::jbt::Magnetic_Spherical, magnetic_moments},
    {model::jbt::Cone, conical},
    {model::jbt::Symmetry_Modes, symmetry_modes},
    {-model::jbt::Symmetry_Modes, symmetry_modes},
    {-model::jbt::Cone, conical},
    {model::jbt::Nuclear_Magnetic, combined},
    {model::jbt::Nuclear_Magnetic_Spherical, combined},
    {model::jbt::Modulated, modulated},
    {model::jbt::Modulated_Spherical, modulated},
};

}  // namespace

Kernel Kernel_For(int jbt) {
  for (const Kernel_Row& row : kernel_table)
    if (row.jbt == jbt) return row.kernel;
  return nullptr;
}

}  // namespace engine::structure_factors
