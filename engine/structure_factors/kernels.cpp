#include "engine/structure_factors/kernels.h"

#include "engine/structure_factors/magnetic_kernel.h"
#include "engine/structure_factors/mode_kernel.h"
#include "engine/structure_factors/nuclear_kernel.h"

namespace engine::structure_factors {

namespace {

// Independent atoms: the nuclear kernel over the phase's own operators,
// atoms and centre.
float independent_atoms(run::Run_Context& rc, int pattern, int reflection, int phase,
                        const run::Vec3F& h, const std::array<int, 4>&, float s2,
                        bool derivatives) {
  return StrFac_Jbt0_Phase(rc, pattern, reflection, phase, h, s2, derivatives);
}

// Symmetry modes: the nuclear kernel at the displaced positions.
float symmetry_modes(run::Run_Context& rc, int pattern, int reflection, int phase, const run::Vec3F& h,
                     const std::array<int, 4>&, float s2, bool derivatives) {
  return StrFac_Jbt6_Phase(rc, pattern, reflection, phase, h, s2, derivatives);
}

// Magnetic moments (axis components or spherical coordinates): the
// magnetic kernel on the reflection's propagation vector.
float magnetic_moments(run::Run_Context& rc, int pattern, int reflection, int phase,
                       const run::Vec3F& h, const std::array<int, 4>& hkl, float s2, bool derivatives) {
  return StrFac_Jbt1_Phase(rc, pattern, reflection, phase, h, hkl[3], s2, derivatives);
}

// Conical structures: the listed atoms without operators.
float conical(run::Run_Context& rc, int pattern, int reflection, int phase, const run::Vec3F& h,
              const std::array<int, 4>& hkl, float s2, bool derivatives) {
  const run::Phase_Record& ph = rc.Model.phase(phase);
  return StrFac_Jbt5(rc, pattern, reflection, phase, ph.Nsym, ph.Nat, rc.Model.atoms_before(phase), ph.Cen,
                     {hkl[0], hkl[1], hkl[2]}, h, s2, derivatives, hkl[3]);
}

struct Kernel_Row {
  int jbt;
  Kernel kernel;
};

// One row per structure model that has a kernel.
constexpr Kernel_Row kernel_table[] = {
    {0, independent_atoms},
    {1, magnetic_moments},
    {-1, magnetic_moments},
    {5, conical},
    {6, symmetry_modes},
    {-6, symmetry_modes},
    {-5, conical},
};

}  // namespace

Kernel Kernel_For(int jbt) {
  for (const Kernel_Row& row : kernel_table)
    if (row.jbt == jbt) return row.kernel;
  return nullptr;
}

}  // namespace engine::structure_factors
