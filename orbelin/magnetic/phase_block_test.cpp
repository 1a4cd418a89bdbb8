/*
 * Runs short structure texts through Read_Magnetic_Block and checks the filled records, the block
 * limits, the echoed lines and the error message. The helper Read gives each call fresh records,
 * so results never leak from one call to the next. The exception is Magnetic_Error, which lives
 * outside those records and must be inspected before the next Read. The tests go from ordinary
 * Fourier coefficient input through field-induced, spherical, basis function and Shubnikov input
 * to a table of failing blocks.
 */
#include "orbelin/magnetic/phase_block.h"

#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/magnetic/fixtures_test.h"
#include "orbelin/tables/magnetic_ff_table.h"

namespace orbelin::magnetic {
namespace {

struct Block {
  Magnetic_K_Symmetry symmetry;
  Magnetic_Atom_List atoms;
  Magnetic_Domain_Set domains;
  Shubnikov_Group shubnikov;
  // Zero in both asks for a search of the whole text; after the call they hold the 1-based lines
  // of the block, or zeros when there is none.
  int first = 0, last = 0;
  std::string echo;
};

// The optional arguments change what the reader does, not only what it returns: a null domain set
// makes it pass over domain lines, and a Shubnikov group makes a "shubnikov" line compulsory. The
// echo goes to a string stream so that a test can compare it.
Block Read(const std::string& text, bool with_domains = false, const crystal::Cell_Type* cell = nullptr,
           bool with_shubnikov = false) {
  Block b;
  text::File_Lines lines;
  lines.lines = testing::Lines(text);
  std::ostringstream echo;
  Read_Magnetic_Block(lines, b.first, b.last, b.symmetry, b.atoms, with_shubnikov ? &b.shubnikov : nullptr,
                      with_domains ? &b.domains : nullptr, cell, &echo);
  b.echo = echo.str();
  return b;
}

const std::string Fourier_Block =
    "Title line\n"
    "mag_structure\n"
    "  MAGMOD Fe_Model\n"
    "lattice -P\n"
    "kvect 0.5 0 0\n"
    "symm x,y,z\n"
    "msym u,v,w,0.0\n"
    "symm -x,y+1/2,-z\n"
    "msym -u,v,-w,0.5\n"
    "matom Fe1 MFE3 0.1 0.2 0.3 0.5 1.0\n"
    "skp 1 1 1.0 0.0 2.0 0.0 0.0 0.5 0.25\n"
    "! a comment inside the run\n"
    "skp 2 2 0.0 3.0 0.0 0.0 0.0 0.0 0.0\n"
    "matom Mn2 mmn3 0.5 0.5 0.5 0.3 0.5\n"
    "skp 1 1 1.0 1.0 1.0 0 0 0 0\n"
    "end_mag\n";

TEST(ReadMagneticBlock, FourierCoefficientsAndCentre) {
  const Block b = Read(Fourier_Block);
  ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
  EXPECT_EQ(b.first, 2);
  EXPECT_EQ(b.last, 16);
  const Magnetic_K_Symmetry& s = b.symmetry;
  EXPECT_EQ(s.model_name, "fe_model");
  EXPECT_EQ(s.lattice_symbol, "P");
  EXPECT_EQ(s.centring_type, 2);
  EXPECT_EQ(s.magnetic_centring, 1);
  EXPECT_EQ(s.kvector_count, 1);
  EXPECT_EQ(s.kvectors[0], (Vec3F{0.5f, 0, 0}));
  // Two operators are read; the centre of "lattice -P" doubles them and P adds no further
  // translation, so the multiplicity is 2 x 2 x 1 = 4.
  EXPECT_EQ(s.op_count, 2);
  EXPECT_EQ(s.msym_count, 1);
  EXPECT_EQ(s.multiplicity, 4);
  ASSERT_EQ(s.ops.size(), 4u);
  // The centre: operator 4 is operator 2 inverted, translation reduced,
  // its magnetic operator negated (anti-centre).
  EXPECT_EQ(s.ops[3].Rot, symmetry::Negated(s.ops[1].Rot));
  // Inverting y+1/2 gives -y-1/2, and the -1/2 is brought back into the cell as 1/2.
  EXPECT_EQ(s.ops[3].Tr, (Vec3F{0.0f, 0.5f, 0.0f}));
  EXPECT_EQ(s.op_texts[3], "x,-y+1/2,z");
  EXPECT_EQ(s.mops[1][0].phase, 0.5f);
  EXPECT_EQ(s.mops[3][0].phase, -0.5f);
  EXPECT_EQ(s.mops[3][0].rotation, symmetry::Negated(s.mops[1][0].rotation));
  ASSERT_EQ(b.atoms.Count, 2);
  const Magnetic_Atom_Record& fe = b.atoms.Atoms[0];
  EXPECT_EQ(fe.Label, "Fe1");
  EXPECT_EQ(fe.Sfac_Symbol, "MFE3");
  EXPECT_EQ(fe.X, (Vec3F{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(fe.Biso, 0.5f);
  // The comment line between the two "skp" lines does not end the run, so both sets belong to Fe1.
  EXPECT_EQ(fe.Coef_Count, 2);
  // After its two integers a "skp" line holds three real parts, three imaginary parts and the
  // phase: 1 0 2, then 0 0 0.5, then 0.25.
  EXPECT_EQ(fe.Coef_Real[0], (Vec3F{1, 0, 2}));
  EXPECT_EQ(fe.Coef_Imag[0], (Vec3F{0, 0, 0.5f}));
  EXPECT_EQ(fe.Coef_Phase[0], 0.25f);
  EXPECT_EQ(fe.Coef_Kvec[1], 2);
  EXPECT_EQ(fe.Int_Vars[0], tables::Magnetic_FF_Row_Of("MFE3"));
  // Each atom counts its own sets; the key is looked up in upper case.
  EXPECT_EQ(b.atoms.Atoms[1].Coef_Count, 1);
  EXPECT_EQ(b.atoms.Atoms[1].Int_Vars[0], tables::Magnetic_FF_Row_Of("MMN3"));
}

TEST(ReadMagneticBlock, BlockLimitsAndRuns) {
  // A block without "end_mag" counts as no block at all, so both limits come back as 0.
  Block b = Read("mag_structure\nkvect 0 0 0\n");
  EXPECT_EQ(Magnetic_Error.message, " No magnetic phase found in file!");
  EXPECT_EQ(b.first, 0);
  EXPECT_EQ(b.last, 0);
  // The commented start line does not open a block, which leaves "end_mag" without a partner.
  b = Read("!mag_structure\nend_mag\n");
  EXPECT_TRUE(Magnetic_Error.flag);
  b = Read("mag_structure\nkvect 1 0 0\nmag_structure\nkvect 0.5 0 0\n"
           "kvector 0 0.5 0\n! comment\nkvect 0 0 0.5\nlattice I\nkvect 0.1 0.1 0.1\nend_mag\n");
  ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
  EXPECT_EQ(b.first, 3);
  EXPECT_EQ(b.symmetry.kvector_count, 3);
  EXPECT_EQ(b.symmetry.kvectors[1], (Vec3F{0, 0.5f, 0}));
  EXPECT_EQ(b.symmetry.lattice_symbol, "I");
  EXPECT_EQ(b.symmetry.centring_type, 1);
  EXPECT_EQ(b.symmetry.lattice_count, 2);
  // Unlike a comment, a blank line ends the run, and the second vector is not taken.
  b = Read("mag_structure\nkvect 0.5 0 0\n\nkvect 0 0 0.5\nend_mag\n");
  EXPECT_EQ(b.symmetry.kvector_count, 1);
  // The lattice letter is raised to upper case, and the minus sign in front of it becomes centring
  // type 2 instead of part of the symbol.
  b = Read("mag_structure\nlattice -c\nend_mag\n");
  EXPECT_EQ(b.symmetry.lattice_symbol, "C");
  EXPECT_EQ(b.symmetry.centring_type, 2);
  // The images by the centre reverse the moments unless the centre is
  // magnetic (primed).
  const std::string centric = "mag_structure\nlattice -P\nsymm x,y,z\nmsym u,v,w,0.25\n";
  for (const bool primed : {false, true}) {
    b = Read(centric + (primed ? "magcent\n" : "") + "end_mag\n");
    ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
    // Must stop the test on a mismatch, since the next line indexes the image at 1.
    ASSERT_EQ(b.symmetry.mops.size(), 2u);
    const Magnetic_Operator& image = b.symmetry.mops[1][0];
    EXPECT_EQ(b.symmetry.magnetic_centring, primed ? 2 : 1);
    EXPECT_EQ(image.rotation, primed ? symmetry::Identity_Rotation : symmetry::Negated(symmetry::Identity_Rotation));
    EXPECT_EQ(image.phase, primed ? 0.25f : -0.25f);
  }
}

TEST(ReadMagneticBlock, FieldInducedStructure) {
  // The field value is stored even though the field is not marked as applied.
  Block b = Read("mag_structure\nmag_field 0.00005 0 0 1\nend_mag\n");
  EXPECT_FALSE(b.atoms.Field_Applied);
  EXPECT_EQ(b.atoms.Field_Value, 0.00005f);
  // The block has no "symm", "msym" or "kvect" line: with the field applied, the operators come
  // from the "spgr" line ahead of the block. P 21/c has four operators, held as two plus their
  // images by the centre, hence op_count 2 and multiplicity 4.
  b = Read("spgr P 21/c\nmag_structure\nmag_field 5.0 0 0 1\nmatom Co1 MCO2 0.1 0.2 0.3 0.5 1\n"
           "chi 0.1 0.1 0.2 0 0 0\nend_mag\n");
  ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
  EXPECT_TRUE(b.atoms.Field_Applied);
  EXPECT_EQ(b.atoms.Field_Dir, (Vec3F{0, 0, 1}));
  const Magnetic_K_Symmetry& s = b.symmetry;
  EXPECT_EQ(s.centring_type, 2);
  EXPECT_EQ(s.op_count, 2);
  EXPECT_EQ(s.multiplicity, 4);
  EXPECT_EQ(s.msym_count, 1);
  EXPECT_EQ(s.kvector_count, 1);
  EXPECT_EQ(s.mop_texts[1][0], "-u,v,-w, 0.0");
  // The diagonal 0.1 0.1 0.2 is unequal, so the tensor is anisotropic; the equal diagonal with
  // zero off-diagonal terms further down is classed as isotropic.
  EXPECT_EQ(b.atoms.Atoms[0].Chi_Kind, "aniso");
  b = Read("mag_structure\nmatom Co1 MCO2 0.1 0.2 0.3 0.5 1\nchi 0.1 0.1 0.1 0 0 0\nend_mag\n");
  EXPECT_EQ(b.atoms.Atoms[0].Chi_Kind, "isotr");
}

TEST(ReadMagneticBlock, SphericalComponentsNeedTheCell) {
  crystal::Cell_Type cell;
  // With equal edges and right angles the Cartesian axes lie along the cell axes, so the converted
  // components can be checked by hand.
  crystal::Build_Crystal_Cell({4, 4, 4}, {90, 90, 90}, cell);
  const std::string text =
      "mag_structure\nspherical\nmatom Fe1 MFE3 0 0 0 0.5 1\nskp 1 1 3.0 90 90 0 0 0 0\n"
      "skp 2 1 3.0 0 90 0 0 0 0\nend_mag\n";
  const Block b = Read(text, false, &cell);
  ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
  EXPECT_EQ(b.symmetry.coefficient_frame, "Spherical_Frame");
  const Magnetic_Atom_Record& a = b.atoms.Atoms[0];
  // The input triple stays in Coef_Real_Sph while Coef_Real gets the converted vector. The order
  // is modulus, azimuth, polar angle: 3 90 90 points along y, giving 0 3 0, and 3 0 90 points
  // along x, giving 3 0 0.
  EXPECT_EQ(a.Coef_Real_Sph[0], (Vec3F{3, 90, 90}));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(a.Coef_Real[0][i], (Vec3F{0, 3, 0})[i], 1e-5f);
    EXPECT_NEAR(a.Coef_Real[1][i], (Vec3F{3, 0, 0})[i], 1e-5f);
  }
  // A first call with a cell does not serve a later one without.
  Read(text);
  EXPECT_EQ(Magnetic_Error.message,
            " Cell argument is needed when Spherical components are used for Fourier Coefficients!");
}

TEST(ReadMagneticBlock, DomainsIrrepsAndBasisFunctions) {
  // The negative count in "irreps 2 -3 3" says that the first representation has complex basis
  // functions, so its "basr" line needs a "basi" line after it; the second, with a positive count,
  // has "basr" alone.
  const std::string text =
      "mag_structure\n"
      "magdomt -x,-y,-z,1: 0.6 0.4\n"
      "magdomt x,y,z: 0.3 twin\n"
      "irreps 2 -3 3\n"
      "icomp 0 1 0\n"
      "icomp 1 1 1\n"
      "symm x,y,z\n"
      "basr 1 0 0  0 1 0  0 0 1\n"
      "basi 0 0 1  0 0 0  1 0 0\n"
      "basr 0 0 1  0 1 0  1 0 0\n"
      "matom Ho1 JHO3 0 0 0 0.5 1\n"
      "bfcoef 1 1 0.5 0.0 0.0 0.25\n"
      "bfcoef 2 2 1.0 2.0 3.0 0.0\n"
      "end_mag\n";
  const Block b = Read(text, true);
  ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
  const Magnetic_Domain_Set& d = b.domains;
  EXPECT_EQ(d.domain_count, 2);
  EXPECT_TRUE(d.magdomt_form);
  EXPECT_TRUE(d.twin);
  EXPECT_FALSE(d.chiral);  // the last line decides
  EXPECT_EQ(d.populations[0], (std::array<float, 2>{0.6f, 0.4f}));
  // Default labels are numbered on through the populations: the first domain has two, so the
  // second starts at magdom03.
  EXPECT_EQ(d.labels[0][0], "magdom01");
  EXPECT_EQ(d.labels[0][1], "magdom02");
  EXPECT_EQ(d.labels[1][0], "magdom03");
  EXPECT_EQ(d.matrices[0], symmetry::Negated(symmetry::Identity_Rotation));
  EXPECT_EQ(d.translations[0], (Vec3F{0, 0, 0}));
  const Magnetic_K_Symmetry& s = b.symmetry;
  EXPECT_EQ(s.irrep_count, 2);
  EXPECT_EQ(s.basis_count[0], -3);
  EXPECT_EQ(s.imag_indicator[0][1], 1);
  EXPECT_EQ(s.imag_indicator[1][2], 1);
  // The indices are representation, operator, function, component. The third real triple is 0 0 1
  // and the third imaginary one 1 0 0, so component z of that function is 1 + 0i; for the first
  // function the z parts are 0 and 1.
  EXPECT_EQ(s.basis_functions[0][0][2][2], Complex(1, 0));
  EXPECT_EQ(s.basis_functions[0][0][0][2], Complex(0, 1));
  EXPECT_EQ(s.basis_functions[1][0][0][2], Complex(1, 0));
  const Magnetic_Atom_Record& a = b.atoms.Atoms[0];
  EXPECT_EQ(a.Coef_Count, 2);
  // The number of coefficients on a "bfcoef" line follows the function count of its
  // representation, here three, and the value after them is the phase.
  EXPECT_EQ(a.Basis_Coef[1][2], 3.0f);
  EXPECT_EQ(a.Coef_Phase[0], 0.25f);
  EXPECT_EQ(a.Coef_Kvec[1], 2);
  // The second line of the run and the line that ends it are echoed.
  EXPECT_EQ(b.echo, "    13  -> bfcoef 2 2 1.0 2.0 3.0 0.0\n");
  // Without a domain set the domain lines are not read.
  EXPECT_EQ(Read(text).domains.domain_count, 0);
}

TEST(ReadMagneticBlock, ShubnikovSymbol) {
  // The "symm" line after the symbol adds no operator, since the symmetry is then given by the
  // group.
  const std::string text = "mag_structure\nkvect 0 0 0\nshubnikov P 4' 2 2'\nsymm x,y,z\nend_mag\n";
  const Block b = Read(text, false, nullptr, true);
  ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
  EXPECT_EQ(b.shubnikov.symbol, "P 4' 2 2'");
  EXPECT_EQ(b.shubnikov.group.Multiplicity, 8);
  EXPECT_EQ(b.symmetry.op_count, 0);
  // What was read before the symbol stays.
  EXPECT_EQ(b.symmetry.kvector_count, 1);
  Read("mag_structure\nsymm x,y,z\nend_mag\n", false, nullptr, true);
  EXPECT_EQ(Magnetic_Error.message, " Shubnikov Group has not been provided");
  // A primed three-fold axis cannot exist: its cube is the identity, which would then have to
  // reverse time.
  Read("mag_structure\nshubnikov P 3'\nend_mag\n", false, nullptr, true);
  EXPECT_TRUE(Magnetic_Error.flag);
}

TEST(ReadMagneticBlock, FailuresAndCapacities) {
  std::string many_k, many_skp;
  // One vector, and below one coefficient set, more than the 12 that fit.
  for (int i = 0; i < 13; ++i) many_k += "kvect 0 0 0\n";
  for (int i = 1; i <= 13; ++i) many_skp += "skp " + std::to_string(i) + " 1 1 0 0 0 0 0 0\n";
  // Each pair is the body of a block and the start of its message. Counts in the messages are
  // 1-based, so "chi" before the first "matom" reports atom 0, and a second "basr" under one
  // declared representation is reported as irrep 2.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"magmod\n", " Error reading magnetic model name in magnetic phase"},
      {"mag_field 1 0\n", " Error reading magnetic field in magnetic phase"},
      {"lattice\n", " Error reading lattice type in magnetic phase"},
      {"kvect 0 x 0\n", " Error reading propagation vectors"},
      {many_k, " Too many propagation vectors, the maximum allowed is 12!"},
      {"irreps x\n", " Error reading number of irreducible representations"},
      {"irreps 2 3\n", " Error reading number of basis functions of irreducible representations"},
      {"irreps 5 1 1 1 1 1\n", " Too many irreducible representations, the maximum allowed is 4!"},
      {"irreps 1 -2\nsymm x,y,z\nbasr 1 0 0 0 1 0\nmatom A MFE3 0 0 0 0 1\n",
       " Lacking BASI keyword of irrep   1 for symmetry operator #   1"},
      {"irreps 1 2\nsymm x,y,z\nbasr 1 0 0\n", " Error reading basis fuctions (BASR) of irrep   1 for symmetry operator #   1"},
      {"irreps 1 1\nsymm x,y,z\nbasr 1 0 0\nbasr 0 1 0\n",
       " Error reading basis fuctions (BASR) of irrep   2 for symmetry operator #   1"},
      {"irreps 1 -1\nsymm x,y,z\nbasr 1 0 0\nbasi 0 x 0\n",
       " Error reading basis fuctions (BASI) of irrep   1 for symmetry operator #   1"},
      {"irreps 1 13\n", " Too many basis functions, the maximum allowed is 12!"},
      {"irreps 1 2\nicomp 0 x\n", " Error reading real/imaginary indicators of BF coeff. of irreducible representations"},
      {"irreps 1 2\nicomp 0 1\nicomp 1 0\n",
       " Error reading real/imaginary indicators of BF coeff. of irreducible representations"},
      {"matom Fe1 MFE3 0 0\n", " Error reading magnetic atom #   1"},
      {"matom Fe1 MFE3 0 0 0 0 1\n" + many_skp, " Too many Fourier Coefficients, the maximum allowed is 12!"},
      {"matom Fe1 MFE3 0 0 0 0 1\nskp 1 1 1 0\n", " Error reading Fourier Coefficient #  1"},
      {"chi 1 1 1 0 0 0\n", " Error reading Local Susceptibility Coefficient for atom #  0"},
      {"irreps 1 1\nmatom Fe1 MFE3 0 0 0 0 1\nbfcoef 1 2 1 0\n", " Error reading Coefficient of Basis Functions #  1"},
      {"symm x,y,q\n", " Error reading symmetry:"},
      {"symm x,y,z\nmsym u,v,w,0\nsymm -x,y,-z\nmsym u,v,w,0\nmsym u,-v,w,0\n",
       " Too many magnetic operators for symmetry operator #  2"},
  };
  for (const auto& [lines, message] : cases) {
    Read("mag_structure\n" + lines + "end_mag\n");
    EXPECT_TRUE(Magnetic_Error.flag) << lines;
    // Only the beginning is compared, so a message may go on after the expected text.
    EXPECT_EQ(Magnetic_Error.message.substr(0, message.size()), message) << lines;
  }
  std::string many_domains;
  // The capacity is reached only because a domain set is passed; without one these 25 lines would
  // not be read.
  for (int i = 0; i < 25; ++i) many_domains += "magdom u,v,w: 0.04\n";
  Read("mag_structure\n" + many_domains + "end_mag\n", true);
  EXPECT_EQ(Magnetic_Error.message, " Too many magnetic domains, the maximum allowed is 24!");
  // Origin choice 1 of P n n n puts the inversion centre away from the origin, where the images by
  // the centre could not be formed by negation alone.
  Read("spgr P n n n:1\nmag_structure\nmag_field 5.0 0 0 1\nend_mag\n");
  EXPECT_EQ(Magnetic_Error.message,
            " A field-induced structure needs its space group in a setting with the centre at the origin");
}

}  // namespace
}  // namespace orbelin::magnetic
