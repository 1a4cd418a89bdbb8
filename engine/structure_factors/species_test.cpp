// Species of the patterns: the matching rules of each radiation, the
// numbering after the listed species, the listing lines and the failures.
#include "engine/model/flag_codes.h"
#include "engine/structure_factors/species.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/control/model.h"
#include "engine/run/test_support_test.h"
#include "orbelin/tables/anomalous_table.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/tables/magnetic_ff_table.h"
#include "orbelin/tables/xray_ff_table.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::structure_factors {
namespace {

// As the first member of Species_Context, this is constructed before the run context, so the
// tables stand before a test can look up a species.
struct Tables {
  Tables() {
    orbelin::tables::Build_Element_Table();
    orbelin::tables::Build_Anomalous_Table();
    orbelin::tables::Build_Xray_FF_Table();
    orbelin::tables::Build_Magnetic_FF_Table();
  }
};

// A model of one pattern and the given phases (Jbt, atoms as type:label:N_t),
// its listing on channel 7 in a scratch file.
struct Species_Context {
  Tables tables;
  run::testing::Captured_Context c;
  run::testing::Scratch_Folder dir;
  // The atoms of all the phases go into one flat list, so atom numbers run on from phase to phase:
  // with two phases of two atoms, the second phase holds atoms 3 and 4. The tests index
  // Atom_Species by these running numbers.
  explicit Species_Context(int job, const std::vector<std::pair<int, std::vector<std::string>>>& phases) {
    model::PCR_Model& m = c.rc.Model;
    m.NPATT = 1;
    m.Patterns.resize(1);
    control::Reset_PCR_Model(c.rc);
    model::Size_Phase_Tables(m, static_cast<int>(phases.size()));
    m.Nph = static_cast<int>(phases.size());
    m.pattern(1).Job = job;
    for (std::size_t k = 0; k < phases.size(); ++k) {
      model::Phase_Record& ph = m.phase(static_cast<int>(k) + 1);
      ph.Jbt = phases[k].first;
      ph.Nat = static_cast<int>(phases[k].second.size());
      for (const std::string& spec : phases[k].second) {
        model::Atom_Record a;
        // "MFE3:Fe1:1" gives Typ MFE3, Label Fe1 and N_t 1. With "Fe:Fe1" the third getline finds
        // nothing, nt stays empty and N_t becomes 0.
        std::istringstream s(spec);
        std::string nt;
        std::getline(s, a.Typ, ':');
        std::getline(s, a.Label, ':');
        std::getline(s, nt, ':');
        a.N_t = nt.empty() ? 0 : std::stoi(nt);
        m.Atoms.push_back(a);
      }
    }
    c.rc.Channels[run::Listing_Channel] = std::make_shared<std::fstream>(dir.folder() + "out", std::ios::in | std::ios::out | std::ios::trunc);
  }
  model::Pattern_Record& p() { return c.rc.Model.pattern(1); }
  // Turns the pattern's Job into the radiation argument: 1 for the two neutron jobs and 0, read as
  // X-rays, for any other. Electrons cannot be reached through this helper, so their test calls
  // Set_Scattering_Coefficients itself with radiation 4.
  void run_phase(int phase, int nsc = 0, int column = 3) {
    const int radiation = std::abs(p().Job) == model::job::Neutron || std::abs(p().Job) == model::job::Neutron_Calculation ? 1 : 0;
    Set_Scattering_Coefficients(c.rc, 1, phase, c.rc.Model.phase(phase).Nat, nsc, column, radiation);
  }
  std::string listing() {
    // The file is read back through a second stream, which sees just what the first has already
    // written out; without the flush the end of the listing could be missing.
    c.rc.Channels[run::Listing_Channel]->flush();
    std::ifstream in(dir.folder() + "out");
    std::stringstream t;
    t << in.rdbuf();
    return t.str();
  }
  // Takes a positive species number counted from 1. The atoms of object codes hold theirs negated,
  // so callers pass -s.mag(a) or -s.scatt(a) for them.
  std::string name(int sp) { return p().Species[static_cast<std::size_t>(sp - 1)].Name; }
  // Entry 0 of an atom's pair is its scattering species and entry 1, read by mag below, its
  // magnetic one.
  int scatt(int atom) { return p().Atom_Species[static_cast<std::size_t>(atom - 1)][0]; }
  int mag(int atom) { return p().Atom_Species[static_cast<std::size_t>(atom - 1)][1]; }
};

TEST(Species, XrayTypesShareOneLowerCaseSpeciesWithTheirAnomalousTerms) {
  Species_Context s(0, {{0, {"Fe:Fe1", "FE:Fe2", "fe:Fe3", "O:O1"}}});
  s.run_phase(1, 0, 3);
  EXPECT_EQ(s.p().Species_Count, 2);
  EXPECT_EQ(s.name(1), "fe");
  EXPECT_EQ(s.name(2), "o");
  for (int a = 1; a <= 3; ++a) EXPECT_EQ(s.scatt(a), 1);
  EXPECT_EQ(s.scatt(4), 2);
  const model::Species_Record& fe = s.p().Species[0];
  const auto& row = orbelin::tables::Xray_FF_Table[static_cast<std::size_t>(orbelin::tables::Xray_FF_Row_Of("fe") - 1)];
  EXPECT_FLOAT_EQ(fe.Coef[0], row.a[0]);
  EXPECT_FLOAT_EQ(fe.Coef[1], row.b[0]);
  EXPECT_FLOAT_EQ(fe.Coef[8], row.c);
  // At zero angle the exponentials are 1, so f(0) is the sum of the four a coefficients and c.
  // Coef counts from 0, so entry 10 of the species is Coef[9] and Z, entry 11, is Coef[10].
  EXPECT_FLOAT_EQ(fe.Coef[9], row.a[1] + row.a[0] + row.a[2] + row.a[3] + row.c);
  EXPECT_FLOAT_EQ(fe.Coef[10], 26.0f);
  // Row 25 counted from 0 is Z = 26, iron, and index 2 is the column 3 given to run_phase.
  EXPECT_FLOAT_EQ(fe.Dfp, orbelin::tables::Anomalous_Table[25].Dfp[2]);
  EXPECT_FLOAT_EQ(fe.Dfpp, orbelin::tables::Anomalous_Table[25].Dfpp[2]);
  const std::string out = s.listing();
  EXPECT_NE(out.find(" => Scattering coefficients from internal table\n\n\n"
                     " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)\n\n FE   "),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find(" O   "), out.rfind(" O   "));  // one line per species
}

TEST(Species, ElectronsDropTheAnomalousTermsOfTableSpecies) {
  Species_Context s(4, {{0, {"Fe:Fe1"}}});
  Set_Scattering_Coefficients(s.c.rc, 1, 1, 1, 0, 3, 4);
  EXPECT_EQ(s.p().Species[0].Dfp, 0.0f);
  EXPECT_EQ(s.p().Species[0].Dfpp, 0.0f);
  EXPECT_NE(s.listing().find("Mott-Bethe formula"), std::string::npos);
}

TEST(Species, NeutronLengthsByTheFirstTwoCharactersCaseKeptInTheName) {
  // All three iron spellings find the same table row, but the names are compared as written, so
  // they stay three species and oxygen becomes the fourth. The X-ray test above merges such
  // spellings because there the names are lower-cased first.
  Species_Context s(1, {{0, {"Fe3+:Fe1", "FE:Fe2", "Fe:Fe3", "O:O1"}}});
  s.run_phase(1);
  EXPECT_EQ(s.p().Species_Count, 4);
  EXPECT_EQ(s.name(1), "Fe3+");
  EXPECT_EQ(s.name(2), "FE");
  EXPECT_EQ(s.name(3), "Fe");
  const float b_fe = orbelin::tables::Element_Table[25].Fermi_Length;
  for (int sp = 1; sp <= 3; ++sp) EXPECT_FLOAT_EQ(s.p().Species[static_cast<std::size_t>(sp - 1)].Dfp, b_fe);
  EXPECT_NE(s.listing().find(" => Scattering lengths:\n\n Fe3+ " + orbelin::text::Write_F(b_fe, 8, 4) + "\n"),
            std::string::npos);
}

// The failures: their message, box and (but for the species limit) listing line.
TEST(Species, FailuresStopTheRunWithTheirTexts) {
  struct Case {
    int job;
    std::vector<std::string> atoms;
    std::string line, box;
    // Whether the message line must also be in the listing file; where false, the test demands
    // that it is absent there.
    bool listed;
  };
  std::vector<std::string> many;
  // Seventeen different elements, one more than the sixteen species a pattern can hold, so the
  // last one triggers the stop for X-rays and for neutrons.
  for (const char* t : {"H", "He", "Li", "Be", "B", "C", "N", "O", "F", "Ne", "Na", "Mg", "Al", "Si", "P", "S", "Cl"})
    many.push_back(std::string(t) + ":X");
  const std::vector<Case> cases = {
      {1, {"O2-:O1"}, " => scattering length NOT FOUND for *O2- *", " Some scattering length NOT FOUND", true},
      {0, {"Xx:X1"}, " => Scattering coefficients NOT FOUND for *Xx  *", " Some scattering coefficients NOT FOUND", true},
      {0, many, " => Maximum number of chemical species: 16", " Too many chemical species", false},
      {1, many, " => Maximum number of chemical species: 16", " Too many chemical species", false},
  };
  for (const Case& c : cases) {
    Species_Context s(c.job, {{0, c.atoms}});
    EXPECT_THROW(s.run_phase(1), run::Program_Stop);
    EXPECT_NE(s.c.text().find(c.line + "\n => " + c.box), std::string::npos) << s.c.text();
    EXPECT_EQ(s.listing().find(c.line) != std::string::npos, c.listed) << c.line;
  }
}

// Listed species keep numbers 1..|Nsc| and table species follow them; the
// next phase continues the count.
TEST(Species, ListedSpeciesComeFirstAndPhasesContinueTheList) {
  // Three species are listed, so the table species start at 4. Si takes 4 and "o" matches listed
  // species 1; in the second phase "O" is lower-cased to the same species 1 and Zr takes 5, which
  // makes the count 5.
  Species_Context s(0, {{0, {"Si:Si1", "o:O1"}}, {0, {"O:O2", "Zr:Zr1"}}});
  model::Pattern_Record& p = s.p();
  p.Nsc = 3;
  p.Scatt.resize(3);
  p.Scatt[0].Name = "o";
  p.Scatt[0].Kind = 1;
  // These values belong to no real element, so finding 9 in Coef[8] after the phase has run proves
  // that the listed line was kept and not replaced by the table's oxygen row.
  p.Scatt[0].Coeff = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  Load_Listed_Species(s.c.rc, 1);
  s.run_phase(1, 3);
  EXPECT_EQ(s.scatt(1), 4);  // after the three listed species
  EXPECT_EQ(s.scatt(2), 1);  // the listed "o"
  EXPECT_FLOAT_EQ(p.Species[0].Coef[8], 9.0f);
  s.run_phase(2, 3);
  EXPECT_EQ(s.scatt(3), 1);
  EXPECT_EQ(s.scatt(4), 5);
  EXPECT_EQ(p.Species_Count, 5);
}

TEST(Species, CheckFillsFlagTwoSpeciesFromTheTableOrStops) {
  Species_Context s(0, {{0, {}}});
  model::Pattern_Record& p = s.p();
  p.Species[0].Name = "CU";
  // A listed dispersion term that must survive the completion: the coefficients come from the
  // copper row while Dfp stays at -2.
  p.Species[0].Dfp = -2.0f;
  Check_Scattering_Coefficients(s.c.rc, 1, 1);
  EXPECT_EQ(p.Species[0].Name, "cu");
  EXPECT_FLOAT_EQ(p.Species[0].Coef[10], 29.0f);
  EXPECT_FLOAT_EQ(p.Species[0].Dfp, -2.0f);
  // The failure message shows the name as it was given, "Qq", and not in lower case.
  p.Species[1].Name = "Qq";
  EXPECT_THROW(Check_Scattering_Coefficients(s.c.rc, 2, 1), run::Program_Stop);
  EXPECT_NE(s.c.text().find("NOT FOUND for *Qq  *"), std::string::npos);
}

// Combined crystal and magnetic phases: the nuclear species from the
// magnetic key, the magnetic species from the <j0> table as written, and
// non-magnetic atoms pointing to their own nuclear species.
TEST(Species, CombinedPhaseTakesNuclearAndMagneticSpecies) {
  Species_Context s(1, {{10, {"MFE3:Fe1:1", "O:O1:0"}}});
  s.run_phase(1);
  // The nuclear key is the magnetic type without its leading M and its charge, so MFE3 looks up
  // FE.
  EXPECT_EQ(s.name(s.scatt(1)), "FE");
  EXPECT_EQ(s.name(s.mag(1)), "MFE3");
  EXPECT_EQ(s.mag(2), s.scatt(2));
  const auto& j0 = orbelin::tables::J0_Form_Table[static_cast<std::size_t>(orbelin::tables::Magnetic_FF_Row_Of("MFE3") - 1)];
  EXPECT_FLOAT_EQ(s.p().Species[static_cast<std::size_t>(s.mag(1) - 1)].Coef[0], j0.A);
  // The same ion with lower-case letters, in a purely magnetic phase: the magnetic table is
  // matched with case, so the run stops.
  Species_Context t(1, {{1, {"Mfe3:Fe1:1"}}});
  EXPECT_THROW(t.run_phase(1), run::Program_Stop);
}

TEST(Species, MagneticObjectsTakeTheirRadialIntegrals) {
  Species_Context s(1, {{1, {"MPOL:Ho3", "MPOL:Fe3", "MPOL:Pr3"}}});
  s.run_phase(1);
  auto& sp = s.p().Species;
  // Coef holds the radial integrals in blocks of seven, starting at entries 1, 8, 15 and 22. A
  // block counts as filled when its first entry is not zero. Here Ho3 has four blocks, Fe3 three
  // and Pr3 just the first. The atom's number is negative for an object, so -5 means species 5 at
  // index 4.
  const auto has = [&](int atom, int first) { return sp[static_cast<std::size_t>(-s.mag(atom) - 1)].Coef[static_cast<std::size_t>(first - 1)] != 0.0f; };
  EXPECT_EQ(s.name(-s.mag(1)), "MHO3");
  EXPECT_TRUE(has(1, 1) && has(1, 8) && has(1, 15) && has(1, 22));
  EXPECT_TRUE(has(2, 1) && has(2, 8) && has(2, 15) && !has(2, 22));
  EXPECT_TRUE(has(3, 1) && !has(3, 8));
}

// An orbital whose radial model (0..l) takes the tabulated integrals gets
// its ion's coefficients; other density models get no magnetic species.
TEST(Species, TabulatedOrbitalsTakeTheirIonsRadialIntegrals) {
  Species_Context s(1, {{1, {"QUAD:Fe3", "QUAD:Ni2", "MULT:Co2"}}});
  model::PCR_Model& m = s.c.rc.Model;
  // Frame 1 gets radial model 2 and frame 2 gets model 3, both in the second exponent. The atoms
  // choose a frame through Spc, counted from 1.
  for (int model : {2, 3}) {
    model::Local_Frame_Record f;
    f.Exponents = {0, model, 0, 0, 0, 0};
    m.Local_Frames.push_back(f);
  }
  m.atom(1).Spc = 1;  // n = 2 = l: tabulated
  m.atom(2).Spc = 2;  // n = 3: hydrogen-like
  // The MULT atom uses the same frame as the first QUAD atom and still gets no magnetic species,
  // so the object code takes part in the choice as well as the radial model.
  m.atom(3).Spc = 1;
  s.run_phase(1);
  // This must be an ASSERT: with 0 here, the name lookup below would index the species with -1
  // turned into a huge unsigned number.
  ASSERT_LT(s.mag(1), 0);
  EXPECT_EQ(s.name(-s.mag(1)), "MFE3");
  EXPECT_NE(s.p().Species[static_cast<std::size_t>(-s.mag(1) - 1)].Coef[7], 0.0f);
  EXPECT_EQ(s.mag(2), 0);
  EXPECT_EQ(s.mag(3), 0);
}

TEST(Species, FiniteObjectsTakeTheChemicalDataOfTheirLabel) {
  // The chemical symbol is taken from the label without its digit. Fe1 finds iron, while Qx1
  // matches no element and gets Dfp 1 instead of stopping the run, unlike an unknown atom type.
  Species_Context s(0, {{0, {"SPHS:Fe1", "SPHS:Qx1"}}});
  s.run_phase(1);
  EXPECT_EQ(s.name(-s.scatt(1)), "fe");
  EXPECT_NE(s.p().Species[static_cast<std::size_t>(-s.scatt(1) - 1)].Dfpp, 0.0f);
  const model::Species_Record& q = s.p().Species[static_cast<std::size_t>(-s.scatt(2) - 1)];
  EXPECT_EQ(q.Name, "");
  EXPECT_FLOAT_EQ(q.Dfp, 1.0f);
  Species_Context n(1, {{0, {"SPHS:Fe1", "SPHS:O1"}}});
  n.run_phase(1);
  // For neutrons the symbol is kept in upper case, where the X-ray species above is in lower case.
  EXPECT_EQ(n.name(-n.scatt(1)), "FE");
  EXPECT_EQ(n.name(-n.scatt(2)), "O");
}

}  // namespace
}  // namespace engine::structure_factors
