// The real structures of ../shared/ref/cif/, read in place through the
// library's CIF reader, against cctbx's structure factors of the same files
// (skipped when the folder is not there).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "orbelin/formats/format_error.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/structurefactors/fixtures_test.h"
#include "orbelin/structurefactors/list_tables.h"
#include "orbelin/structurefactors/single_reflection.h"

namespace orbelin::structurefactors {
namespace {

using testing::Reference_Structure;

// MgI2 (special positions, anisotropic atoms), CsSnCl3 (Sn and In sharing a
// site), SiC (F-centred, acentric) and FeN4 (triclinic).
TEST(ReferenceCifs, StructureFactorsOfTheRealFiles) {
  const std::filesystem::path dir = testing::Shared_Ref("cif");
  if (dir.empty()) GTEST_SKIP() << "../shared/ref/cif is not there";
  const std::vector<Reference_Structure> refs =
      testing::Read_Reference_Structures("reference_cifs.tsv");
  // Fatal on purpose: with an empty or short table the loop below would pass while comparing few
  // structures or none.
  ASSERT_EQ(refs.size(), 4u);
  for (const Reference_Structure& ref : refs) {
    SCOPED_TRACE(ref.Name);
    crystal::Cell_Type cell;
    Spg_Record spg;
    Atom_List atoms;
    // The name in the reference table doubles as the stem of the CIF file. The reader fills the
    // cell too, but nothing below compares it.
    formats::Read_Structure_File((dir / (ref.Name + ".cif")).string(), cell, spg, atoms, "CIF");
    ASSERT_FALSE(formats::Format_Error) << formats::Format_Error.message;
    // The reference takes the neutral elements as scattering types.
    for (Atom_Record& a : atoms.Atoms) a.Sfac_Symbol = a.Chem_Symbol;
    // The loop pairs atoms by position, so a differing count has to stop the test before either
    // list is indexed. The label check then shows whether the file and the table keep the same
    // atom order.
    ASSERT_EQ(atoms.Count, ref.Atoms.Count);
    for (int j = 0; j < atoms.Count; ++j) {
      const Atom_Record& a = atoms.Atoms[j];
      const Atom_Record& r = ref.Atoms.Atoms[j];
      EXPECT_EQ(a.Label, r.Label);
      EXPECT_NEAR(a.Occ, r.Occ, 1e-5f) << a.Label;
      EXPECT_EQ(a.Thermal_Kind, r.Thermal_Kind) << a.Label;
      EXPECT_NEAR(a.Biso, r.Biso, 2e-3f) << a.Label;
      for (int n = 0; n < 6; ++n) EXPECT_NEAR(a.Aniso[n], r.Aniso[n], 2e-5f) << a.Label;
    }
    // Pointers to members pick the A and B columns of each radiation, so one loop body serves the
    // three.
    const struct {
      const char* code;
      double testing::Reference_Reflection::*a;
      double testing::Reference_Reflection::*b;
    } radiations[] = {
        {"XRA", &testing::Reference_Reflection::Xa, &testing::Reference_Reflection::Xb},
        {"NUC", &testing::Reference_Reflection::Na, &testing::Reference_Reflection::Nb},
        {"ELE", &testing::Reference_Reflection::Ea, &testing::Reference_Reflection::Eb}};
    for (const auto& rc : radiations) {
      SCOPED_TRACE(rc.code);
      Refl_Set set = ref.Set();
      Init_StrFactors(
          atoms, spg, set, rc.code,
          std::string(rc.code) == "XRA" ? std::optional<float>(ref.Wavelength) : std::nullopt);
      ASSERT_FALSE(StrFactor_Error) << StrFactor_Error.message;
      // The tolerance follows the largest |F| of this radiation, so weak and forbidden reflections
      // get the same absolute margin: a largest |F| of 250 allows 0.005.
      double big = 0;
      for (const auto& r : ref.Refl) big = std::max(big, std::hypot(r.*rc.a, r.*rc.b));
      const double tol = 2e-5 * big;
      for (std::size_t i = 0; i < ref.Refl.size(); ++i) {
        EXPECT_NEAR(set.Ref[i].A, ref.Refl[i].*rc.a, tol)
            << ref.Refl[i].H[0] << ref.Refl[i].H[1] << ref.Refl[i].H[2];
        EXPECT_NEAR(set.Ref[i].B, ref.Refl[i].*rc.b, tol);
      }
    }
    // Calc_StrFactors takes no scattering factors as arguments, and the loop above ended on
    // electrons, so the X-ray factors have to be set up again first.
    Set_Form_Factors(atoms, "XRA", ref.Wavelength);
    // This is a largest |F|^2, not |F|. Squaring doubles a small relative error, hence 4e-5 here
    // against 2e-5 above.
    double big = 0;
    for (const auto& r : ref.Refl) big = std::max(big, r.Single);
    for (const auto& r : ref.Refl) {
      float single = 0, powder = 0;
      Calc_StrFactors("S", "X", r.H, r.S * r.S, atoms, spg, single);
      Calc_StrFactors("P", "X", r.H, r.S * r.S, atoms, spg, powder);
      EXPECT_NEAR(single, r.Single, 4e-5 * big);
      EXPECT_NEAR(powder, r.Powder, 4e-5 * big);
    }
  }
}

}  // namespace
}  // namespace orbelin::structurefactors
