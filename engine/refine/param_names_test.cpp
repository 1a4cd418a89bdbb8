/*
 * Checks the naming of parameters and the reading back of names on small models built in memory.
 * Named_Model supplies patterns, phases and labelled atoms, and each test then sets the fields
 * that decide which name a slot takes. The first tests compare names with literals, mostly at the
 * edges of slot ranges. Later ones fill NAMPAR from codewords, send the model's places through
 * Place_Name and Parse_Param_Name and back, and check the order and length of the full list.
 */
#include "engine/refine/param_names.h"

#include <gtest/gtest.h>

#include "engine/refine/codewords.h"
#include "engine/refine/test_support_test.h"

namespace engine::refine {
namespace {

using testing::add_atom;
using testing::Test_Context;

// Two patterns (constant wavelength, time of flight), three phases with
// atoms; phase-specific fields set per test.
struct Named_Model : Test_Context {
  // A shorthand for the model inside the context's rc; changes made through m are what
  // Build_Param_Names sees when it is given rc.
  model::PCR_Model& m = rc.Model;
  // Atoms are numbered through all phases, so with three phases Fe1, O1 and O12 are atoms 1 to 3,
  // X_1 is atom 4 and Cu is atom 5. The expected atom numbers in the tests below depend on this
  // order.
  Named_Model(int npatt = 2, int nph = 3) : Test_Context(npatt, nph, 60) {
    add_atom(m, 1, "Fe1");
    add_atom(m, 1, "O1");
    add_atom(m, 1, "O12");
    if (nph >= 2) add_atom(m, 2, "X_1");  // a label holding a base
    if (nph >= 3) add_atom(m, 3, "Cu");
    // A nonzero Uni makes pattern 2 use the second names of its places.
    if (npatt >= 2) m.pattern(2).Uni = 1;
  }
};

TEST(ParamNames, AtomVectorDomainAndPatternNames) {
  Named_Model t;
  model::PCR_Model& m = t.m;
  // The first three fields choose the phase's atom form and slot the column in it, so one slot can
  // have several names.
  struct Case {
    int isy, hel, jbt, slot;
    const char* name;
  };
  // Slot 6 appears as Rmom, C1 and Mr, and slot 13 as bet11 and Y_RGB, depending on the form. Slot
  // 30 is form factor 30 - 19 + 1 = 12, and slot 0 has no name.
  const Case atom_cases[] = {
      {0, 0, 0, 1, "X_Fe1_ph1"},     {0, 0, -1, 6, "Rmom_Fe1_ph1"}, {-2, 0, 1, 6, "C1_Fe1_ph1"},
      {0, 2, 1, 6, "Mr_Fe1_ph1"},    {0, 0, 5, 12, "X_RGB_Fe1_ph1"}, {0, 0, -10, 12, "Mphas_Fe1_ph1"},
      {0, 0, 0, 30, "FF12_Fe1_ph1"}, {0, 0, 0, 13, "bet11_Fe1_ph1"}, {0, 0, 4, 13, "Y_RGB_Fe1_ph1"},
      {0, 0, 5, 8, "Mphas_Fe1_ph1"}, {0, 0, 5, 10, "ThCon_Fe1_ph1"}, {0, 2, 0, 11, "PhiIn_Fe1_ph1"},
      {0, 0, 0, 0, ""},
  };
  for (const Case& c : atom_cases) {
    m.phase(1).Isy = c.isy;
    m.phase(1).Hel = c.hel;
    m.phase(1).Jbt = c.jbt;
    EXPECT_EQ(Atom_Param_Name(m, 1, c.slot, 1), c.name) << c.slot << " jbt " << c.jbt;
  }
  EXPECT_EQ(Kvec_Param_Name(1, 1, 1), "Kx_1_ph1");
  EXPECT_EQ(Kvec_Param_Name(3, 12, 3), "Kz_12_ph3");
  EXPECT_EQ(MagDomain_Param_Name(2, 1, 1), "Pop_MagD_1_ph2");
  EXPECT_EQ(MagDomain_Param_Name(1, 2, 3), "Pop_Chir_MagD_3_ph1");
  // 21 characters: the failure mark.
  EXPECT_EQ(MagDomain_Param_Name(11, 2, 12), "Pop_Chir_MagD_12 ..?");
  // The background starts at slot 14 with number 0, hence 113 - 14 = 99; the next slot shows the
  // step to three digits.
  EXPECT_EQ(Pattern_Param_Name(m, 14, 1), "Bck_0_pat1");
  EXPECT_EQ(Pattern_Param_Name(m, 113, 1), "Bck_99_pat1");
  EXPECT_EQ(Pattern_Param_Name(m, 114, 1), "Bck_100_pat1");
  // The same slot in both patterns: Uni alone changes its name.
  EXPECT_EQ(Pattern_Param_Name(m, 2, 1), "SyCos_pat1");
  EXPECT_EQ(Pattern_Param_Name(m, 2, 2), "Dtt1_pat2");
  EXPECT_EQ(Pattern_Param_Name(m, 9, 2), "TOF_2Theta_pat2");
  // Slot 0 gives a placeholder here but an empty name once the pattern holds Laue data, as checked
  // below.
  EXPECT_EQ(Pattern_Param_Name(m, 0, 1), "GLB_unknown_pat1");
  // Laue parameters count from 1 in each family.
  m.pattern(1).Uni = 10;
  // Both sides of each family border: 12 and 13, then 40 and 41, where the count starts again at
  // 1.
  EXPECT_EQ(Pattern_Param_Name(m, 12, 1), "Laue_DEff_12_pat1");
  EXPECT_EQ(Pattern_Param_Name(m, 13, 1), "Laue_Abs_1_pat1");
  EXPECT_EQ(Pattern_Param_Name(m, 40, 1), "Laue_Abs_28_pat1");
  EXPECT_EQ(Pattern_Param_Name(m, 41, 1), "Laue_flux_1_pat1");
  EXPECT_EQ(Pattern_Param_Name(m, 0, 1), "");
  EXPECT_EQ(Int_Pair_Format(12, 3), "(a,i2,a,i1)");
  EXPECT_EQ(Int_Pair_Format(0, 3), "");
}

TEST(ParamNames, PhaseSlotNames) {
  Named_Model t(3, 3);
  model::PCR_Model& m = t.m;
  // Gives pattern 3 the Energy names expected in the cases for that pattern.
  m.pattern(3).Uni = 2;
  auto& pp = m.phase_pattern(1, 1);
  struct Case {
    int irf, dom, npr, mods, slot, pattern;
    const char* name;
  };
  // With Irf 4 and no domains the scales are numbered, and slot 23 is Scale10; with domains the
  // same slot is Dom_x9. ModS 101 passes the limit of 100 and turns Shf3 into D2_Shf3. From slot
  // 85 on, PO_MDol and PO_Frac alternate, so PO_Frac_5 is at 84 + 2 * 5 = 94. An empty name marks
  // a slot that its kind of profile does not use.
  const Case cases[] = {
      {4, 0, 0, 0, 1, 1, "Scale1_ph1_pat1"},   {4, 1, 0, 0, 1, 1, "Scale_ph1_pat1"},
      {4, 0, 0, 0, 2, 1, "Scale2_ph1_pat1"},   {4, 1, 0, 0, 2, 1, "Dom_x1_ph1_pat1"},
      {4, 0, 0, 0, 22, 1, "Scale9_ph1_pat1"},  {4, 0, 0, 0, 23, 1, "Scale10_ph1_pat1"},
      {4, 1, 0, 0, 23, 1, "Dom_x9_ph1_pat1"},  {4, 1, 0, 0, 24, 1, "Dom_x10_ph1_pat1"},
      {0, 0, 0, 0, 3, 3, "U-Energy_ph1_pat3"}, {0, 0, 5, 0, 15, 3, "X-Energy_ph1_pat3"},
      {0, 0, 5, 0, 17, 3, "EtaPV_ph1_pat3"},   {0, 0, 7, 0, 17, 1, ""},
      {0, 0, 12, 0, 17, 1, "EtaPV_ph1_pat1"},  {4, 0, 0, 0, 35, 2, "Beta0_ph1_pat2"},
      {0, 0, 0, 0, 66, 1, "Shf3_ph1_pat1"},    {0, 0, 0, 101, 66, 1, "D2_Shf3_ph1_pat1"},
      {0, 0, 0, 101, 70, 1, "D4_Shf1_ph1_pat1"}, {0, 0, 0, 0, 85, 1, "PO_MDol_1_ph1_pat1"},
      {0, 0, 0, 0, 86, 1, "PO_Frac_1_ph1_pat1"}, {0, 0, 0, 0, 94, 1, "PO_Frac_5_ph1_pat1"},
      {0, 0, 0, 0, 7, 1, "Cell_B_ph1_pat1"},   {0, 0, 11, 0, 3, 1, "U-left_ph1_pat1"},
      {0, 0, 0, 0, 3, 1, "U-Cagl_ph1_pat1"},   {0, 0, 0, 0, 3, 2, "Sig-2_ph1_pat2"},
      {0, 0, 0, 0, 51, 1, "L-Size_ph1_pat1"},  {0, 0, 0, 0, 0, 1, "PAR_unknown_ph1_pat1"},
      {4, 0, 0, 0, 40, 1, ""},                 {0, 0, 0, 0, 95, 1, "phZero_ph1_pat1"},
  };
  for (const Case& c : cases) {
    // The case sets all four deciding fields before it asks for the name, so the order of the
    // cases does not matter.
    auto& q = m.phase_pattern(1, c.pattern);
    q.Irf = c.irf;
    q.Npr = c.npr;
    m.phase(1).N_Domains = c.dom;
    m.phase(1).ModS = c.mods;
    EXPECT_EQ(Phase_Param_Name(m, 1, c.slot, c.pattern), c.name) << c.slot;
  }
  // The widths of a Laue pattern have no names.
  m.pattern(3).Uni = 10;
  m.phase_pattern(1, 3).Irf = 0;
  EXPECT_EQ(Phase_Param_Name(m, 1, 3, 3), "");
  m.pattern(3).Uni = 2;
  pp.Irf = 0;
  // Two further parameters take slots 98 and 99, which moves the first reflection's five terms to
  // 100 to 104 and the second's to 105 onward.
  m.phase(1).Furth = 2;
  m.phase(1).Further = {{"Occ_sum"}, {"Other"}};
  pp.Nsp_Ref = 2;
  EXPECT_EQ(Phase_Param_Name(m, 1, 98, 1), "Occ_sum_ph1_pat1");
  EXPECT_EQ(Phase_Param_Name(m, 1, 100, 1), "DHG2_ref1_ph1_pat1");
  EXPECT_EQ(Phase_Param_Name(m, 1, 104, 1), "DYG2_ref1_ph1_pat1");
  EXPECT_EQ(Phase_Param_Name(m, 1, 105, 1), "DHG2_ref2_ph1_pat1");
  // Without special reflections the slots behind the further parameters have no names.
  pp.Nsp_Ref = 0;
  EXPECT_EQ(Phase_Param_Name(m, 1, 100, 1), "");
  // Two-digit phase and pattern: a reflection name does not fit.
  Named_Model big(12, 12);
  EXPECT_EQ(Phase_Param_Name(big.m, 12, 1, 3), "Scale_ph12_pat3");
  // PAR_unknown_ph12_pat12 has 22 characters; the first 16 are kept and the mark fills the rest up
  // to 20.
  EXPECT_EQ(Phase_Param_Name(big.m, 12, 0, 12), "PAR_unknown_ph12 ..?");
}

// The first place of a shared number names it; undecoded codewords give
// their number by truncation.
TEST(ParamNames, BuildParamNames) {
  Named_Model t;
  model::PCR_Model& m = t.m;
  auto& w = t.rc.Arrays;
  m.atom(2).C(model::Atom_Column::X) = 21.0f;                       // O1 x, parameter 2
  // Atoms are visited before phase slots, so the atom's x coordinate names parameter 2 and the
  // cell edge does not.
  m.phase_pattern(1, 1).slot(model::Phase_Slot::Cell_A).code = 21.0f;   // shares 2
  // The size 123 gives number 12 and multiplier 3; the sign plays no part in either.
  m.pattern(2).slot(model::Pattern_Slot::Zero).code = -123.0f;          // 12, undecoded
  m.phase_pattern(2, 2).slot(model::Phase_Slot::Scale).code = 121.0f;  // 12 as well, met first
  m.phase(3).Nvk = 1;
  m.phase(3).Vectors.resize(1);
  // Only the second component carries a number, 3, so the expected name is that of Ky.
  m.phase(3).Vectors[0].Code = {0.0f, 31.0f, 0.0f};
  // No place refers to parameter 5, so this text must survive the call.
  w.NAMPAR(5) = "untouched";
  Build_Param_Names(t.rc, 20);
  EXPECT_EQ(w.NAMPAR(2), "X_O1_ph1");
  EXPECT_EQ(w.NAMPAR(3), "Ky_1_ph3");
  EXPECT_EQ(w.NAMPAR(12), "Scale_ph2_pat2");
  EXPECT_EQ(w.NAMPAR(5), "untouched");
  // The codeword now stands for parameter 13, one past the limit given to the next call, and entry
  // 13 must stay empty.
  m.pattern(2).slot(model::Pattern_Slot::Zero).code = -133.0f;
  Build_Param_Names(t.rc, 12);  // 13 is beyond NPARAM
  EXPECT_EQ(w.NAMPAR(13), "");
}

// Every refinable place of a varied model (both data kinds, Laue data,
// integrated data with domains, shift models, further parameters, special
// reflections) gives a name that reads back to it, whatever the kind of the
// first phase (nuclear, magnetic in each description, rigid bodies, cones,
// modulated with two displacement waves per atom, basis functions, helices),
// the third pattern Laue data or an energy-dispersive pattern.
TEST(ParseParamName, EveryNameReadsBackToItsPlace) {
  struct Kind {
    int jbt, isy, hel;
  };
  const Kind kinds[] = {{0, 0, 0},   {1, 0, 0},  {-1, 0, 0}, {4, 0, 0},  {-4, 0, 0},
                        {5, 0, 0},   {10, 0, 0}, {-10, 0, 0}, {15, 0, 0}, {-15, 0, 0},
                        {1, -2, 0},  {1, 0, 2}};
  // Both settings of the third pattern run against every kind, and the model is built afresh each
  // time so that no field carries over.
  for (const int third : {10, 2})
  for (const Kind& kind : kinds) {
    Named_Model t(3, 3);
    model::PCR_Model& m = t.m;
    m.pattern(3).Uni = third;
    m.phase(1).Jbt = kind.jbt;
    m.phase(1).Isy = kind.isy;
    m.phase(1).Hel = kind.hel;
    for (int a = 1; a <= 3; ++a) m.atom(a).Nki = 2;
    m.phase(1).Furth = 2;
    m.phase(1).Further = {{"Occ_sum"}, {"Shp"}};
    m.phase_pattern(1, 1).Nsp_Ref = 2;
    // 100 is the smallest size of ModS that selects the other shift names, so phase 2 covers those
    // while phase 1 keeps the plain ones.
    m.phase(2).ModS = 100;
    m.phase(2).Jbt = 5;
    m.phase(3).Jbt = 4;
    m.phase(3).N_Domains = 3;
    for (int n = 1; n <= 3; ++n) m.phase_pattern(3, n).Irf = 4;
    m.phase_pattern(1, 2).Npr = 12;
    m.phase_pattern(2, 1).Npr = 11;
    m.phase(3).Nvk = 2;
    m.phase(3).Vectors.resize(2);
    int checked = 0;
    model::For_All_Places_Name_Order(
        m,
        [&](const model::Place& p) {
          // Parsed_Name has no kind for a magnetic domain, so domain names cannot be read back.
          if (p.family == model::Family::Domain) return true;
          const std::string name = Place_Name(m, p);
          // A cut name has lost part of its suffix, and an empty one stands for an unnamed slot;
          // neither can lead back to a place.
          if (name.empty() || name.find("..?") != std::string::npos) return true;
          // Phase 1 has 97 fixed slots, 2 further parameters and, in pattern 1, two reflections of
          // 5 terms; slots past 109 are left out.
          if (p.family == model::Family::Phase && p.slot > 97 + 2 + 10 && p.phase == 1) return true;
          // The parser never returns -9, so an error left unset would show.
          int error = -9;
          const Parsed_Name r = Parse_Param_Name(m, name, error);
          const int family_kind = p.family == model::Family::Pattern ? 1
                                  : p.family == model::Family::Atom  ? 2
                                  : p.family == model::Family::Phase ? 3
                                                              : 4;
          // Fields that do not apply to the family must be 0, so a name read as the wrong family
          // fails even if its slot happens to agree.
          const bool back = error == 0 && r.kind == family_kind && r.slot == p.slot &&
                            r.phase == (p.family == model::Family::Pattern ? 0 : p.phase) &&
                            r.pattern == p.pattern && r.atom == p.atom &&
                            r.vector == (p.family == model::Family::Kvec ? p.index : 0);
          EXPECT_TRUE(back) << name << " (Jbt " << kind.jbt << ", Isy " << kind.isy << ", Hel "
                            << kind.hel << ", slot " << p.slot << ") read as kind " << r.kind
                            << " slot " << r.slot << " atom " << r.atom << " error " << error;
          ++checked;
          return back;
        },
        true);
    // Without a lower bound the test would also pass if nearly all names were skipped above.
    EXPECT_GT(checked, 2000) << "Jbt " << kind.jbt;
  }
}

TEST(ParseParamName, EdgeCases) {
  Named_Model t;
  model::PCR_Model& m = t.m;
  m.phase(1).Furth = 2;
  m.phase(1).Further = {{"Occ_sum"}, {"Other"}};
  // Phases 1 and 3 share the name Occ_sum; the phase number in the suffix has to tell them apart.
  m.phase(3).Furth = 1;
  m.phase(3).Further = {{"Occ_sum"}};
  // Phase 2 has no further parameters, so its terms begin at slot 98: DYG2_ref1 is 97 + 5 = 102
  // and DUS1_ref2 is 97 + 5 + 4 = 106.
  m.phase_pattern(2, 1).Nsp_Ref = 2;
  struct Case {
    const char* name;
    int kind, slot, atom, vector, phase, pattern, error;
  };
  // Strain10 must not be taken for Strain1, nor O12 for O1. The label X_1 begins like a base, yet
  // Y_X_1 is y of atom 4. Zero_pat3 is accepted although the model has two patterns, because a
  // pattern's number is not checked against the model. In the last case the phase number cannot be
  // read: error is 2, but slot and pattern stay set.
  const Case cases[] = {
      {"Cell_B_ph1_pat2", 3, 7, 0, 0, 1, 2, 0},
      {"Strain3_ph2_pat1", 3, 20, 0, 0, 2, 1, 0},
      {"Strain10_ph2_pat1", 3, 27, 0, 0, 2, 1, 0},
      {"Scale1_ph1_pat1", 3, 1, 0, 0, 1, 1, 0},
      {"Occ_sum_ph1_pat1", 3, 98, 0, 0, 1, 1, 0},
      {"Occ_sum_ph3_pat1", 3, 98, 0, 0, 3, 1, 0},
      {"DUS1_ref2_ph2_pat1", 3, 106, 0, 0, 2, 1, 0},
      {"DYG2_ref1_ph2_pat1", 3, 102, 0, 0, 2, 1, 0},
      {"DUS1_ref2_ph1_pat1", 0, 0, 0, 0, 0, 0, 1},  // Nsp_Ref 0
      {"Zero_pat3", 1, 1, 0, 0, 0, 3, 0},
      {"Bck_5_pat1", 1, 19, 0, 0, 0, 1, 0},
      {"Lambda_rat_pat1", 1, 13, 0, 0, 0, 1, 0},
      {"Dtt1t_pat1", 1, 5, 0, 0, 0, 1, 0},
      {"Kz_2_ph1", 4, 3, 0, 2, 1, 0, 0},
      {"FF12_Fe1_ph1", 2, 30, 1, 0, 1, 0, 0},
      {"X_O12_ph1", 2, 1, 3, 0, 1, 0, 0},
      {"Y_X_1_ph2", 2, 2, 4, 0, 2, 0, 0},
      {"x_fe1_ph1", 0, 0, 0, 0, 0, 0, 1},  // labels keep their case
      {"Pop_MagD_1_ph1", 0, 0, 0, 0, 0, 0, 1},
      {"", 0, 0, 0, 0, 0, 0, 1},
      {"Cell_A_phX_pat1", 3, 6, 0, 0, 0, 1, 2},
  };
  for (const Case& c : cases) {
    int error = -9;
    const Parsed_Name r = Parse_Param_Name(m, c.name, error);
    EXPECT_EQ(r.kind, c.kind) << c.name;
    EXPECT_EQ(r.slot, c.slot) << c.name;
    EXPECT_EQ(r.atom, c.atom) << c.name;
    EXPECT_EQ(r.vector, c.vector) << c.name;
    EXPECT_EQ(r.phase, c.phase) << c.name;
    EXPECT_EQ(r.pattern, c.pattern) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  int error = 0;
  // The base is recognised but its number is not an integer, so the status is that of the number,
  // neither success nor rejection, and the slot stays 0.
  const Parsed_Name bad = Parse_Param_Name(m, "Bck_x_pat1", error);
  EXPECT_NE(error, 0);
  EXPECT_NE(error, 1);
  EXPECT_EQ(bad.slot, 0);
  // "KZ" in capitals is not a vector name: it goes to the atom branch.
  EXPECT_EQ(Parse_Param_Name(m, "KZ_2_ph1", error).kind, 0);
}

TEST(ParamNames, ListAllParamNames) {
  Named_Model t(1, 1);
  model::PCR_Model& m = t.m;
  m.pattern(1).Nba = 1;
  m.pattern(1).Nba_Sign = -1;  // -1: 18 background parameters
  // The three values of N_t cover a known count, an unknown one that repeats the count before it,
  // and a change to a smaller count.
  m.atom(1).N_t = 2;           // 18 slots
  m.atom(2).N_t = 9;           // keeps 18
  m.atom(3).N_t = 0;           // 5
  m.phase(1).Nvk = 2;
  m.phase(1).Minus_K = 'Y';    // counted as 1 vector, filled as 2
  m.phase(1).Vectors.resize(2);
  const auto list = List_All_Param_Names(m);
  // Counted: 32 per atom and one vector; filled: 18 + 18 + 5 atom slots and
  // two vectors, so the list ends with the phase slots.
  ASSERT_EQ(list.size(), std::size_t(13 + 18 + 41 + 6 + 1800));
  EXPECT_EQ(list[0], "Zero_pat1");
  // The 13 pattern places come first, so index 13 + 17 is the last of the 18 background names,
  // counted from 0.
  EXPECT_EQ(list[13 + 17], "Bck_17_pat1");
  EXPECT_EQ(list[31], "X_Fe1_ph1");
  // Behind the 31 pattern names and the 18 of Fe1, offset 17 is the last slot of O1; this shows
  // that O1 did repeat the count of 18.
  EXPECT_EQ(list[31 + 18 + 17], "bet23_O1_ph1");
  EXPECT_EQ(list[31 + 36 + 4], "Occ_O12_ph1");
  EXPECT_EQ(list[31 + 41], "Kx_1_ph1");
  // Both vectors are listed, 6 names in all, before the phase slots begin.
  EXPECT_EQ(list[31 + 41 + 6], "Scale_ph1_pat1");
}

}  // namespace
}  // namespace engine::refine
