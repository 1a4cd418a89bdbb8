#include "engine/refine/codewords.h"

#include <gtest/gtest.h>

#include "engine/refine/test_support_test.h"
#include "engine/run/dimension_file.h"
#include "orbelin/text/free_format.h"

namespace engine::refine {
namespace {

using testing::add_atom;
using testing::Test_Context;

TEST(Codewords, SplitAndJoin) {
  struct Case {
    float code;
    int n;
    float m;
  };
  const Case cases[] = {{21.0f, 2, 1.0f},   {-131.5f, 13, -1.5f}, {1.0f, 0, 1.0f},
                        {0.0f, 0, 0.0f},    {10.0f, 1, 0.0f},     {-0.5f, 0, -0.5f},
                        {2.5f, 0, 2.5f},    {4999.0f, 499, 9.0f}, {-30.5f, 3, -0.5f}};
  for (const Case& c : cases) {
    const Codeword_Parts p = Split_Codeword(c.code);
    EXPECT_EQ(p.number, c.n) << c.code;
    EXPECT_FLOAT_EQ(p.multiplier, c.m) << c.code;
    // Encoding after decoding gives the codeword back (a fixed place with a
    // number, 10.0, encodes to 10.0 as well).
    EXPECT_FLOAT_EQ(model::Encode_Codeword(p.number, p.multiplier, true), c.code) << c.code;
  }
  EXPECT_FLOAT_EQ(model::Encode_Codeword(0, 0.5f, false), 0.0f);
  EXPECT_FLOAT_EQ(model::Encode_Codeword(0, -0.5f, true), -0.5f);
}

// One pattern, one phase with two atoms.
struct Small_Model : Test_Context {
  model::PCR_Model& m = rc.Model;
  int a1 = 0, a2 = 0;
  Small_Model() : Test_Context(1, 1, 40) {
    a1 = add_atom(m, 1, "Fe1");
    a2 = add_atom(m, 1, "O1");
    m.phase_pattern(1, 1).Contribution = 1;
    orbelin::text::FreeFormat_Error = {};
  }
  model::Param_Slot& atom(int a, model::Atom_Column s) { return m.atom(a).slot(s); }
  model::Param_Slot& phase(model::Phase_Slot s) { return m.phase_pattern(1, 1).slot(s); }
  model::Param_Slot& pattern(model::Pattern_Slot s) { return m.pattern(1).slot(s); }
};

// Without automatic numbering: numbers and multipliers, the starting value
// from the first place with a positive multiplier, the highest number; the
// encoding restores every codeword.
TEST(Codewords, DecodeWithoutAutomaticNumbering) {
  Small_Model t;
  t.m.NPARAM = 4;
  t.atom(t.a1, model::Atom_Column::X) = {0.25f, -30.5f, 0};
  t.atom(t.a2, model::Atom_Column::X) = {0.75f, 31.0f, 0};
  t.atom(t.a2, model::Atom_Column::Y) = {0.1f, 10.0f, 0};
  t.phase(model::Phase_Slot::Scale) = {2.0f, 11.0f, 0};
  t.pattern(model::Pattern_Slot::Zero) = {0.05f, 41.0f, 0};
  t.pattern(model::Pattern_Slot::SyCos) = {0.3f, 0.5f, 0};  // no number: not refined without Aut
  Decode_Codewords(t.rc);
  EXPECT_EQ(orbelin::text::FreeFormat_Error.error_code, 0);
  EXPECT_TRUE(t.m.Codewords_Decoded);
  EXPECT_EQ(t.atom(t.a1, model::Atom_Column::X).number, 3);
  EXPECT_FLOAT_EQ(t.atom(t.a1, model::Atom_Column::X).code, -0.5f);
  EXPECT_EQ(t.atom(t.a2, model::Atom_Column::X).number, 3);
  EXPECT_FLOAT_EQ(t.rc.Arrays.VALX(3), 0.75f);  // the first positive multiplier
  EXPECT_FLOAT_EQ(t.rc.Arrays.VALX(1), 2.0f);
  EXPECT_FLOAT_EQ(t.rc.Arrays.VALX(4), 0.05f);
  EXPECT_EQ(t.m.Maximum_Lcode, 4);
  EXPECT_EQ(t.m.NPARAM, 4);
  EXPECT_FALSE(t.m.Aut);
  Encode_Codewords(t.rc);
  EXPECT_FALSE(t.m.Codewords_Decoded);
  EXPECT_FLOAT_EQ(t.atom(t.a1, model::Atom_Column::X).code, -30.5f);
  EXPECT_FLOAT_EQ(t.atom(t.a2, model::Atom_Column::X).code, 31.0f);
  EXPECT_FLOAT_EQ(t.atom(t.a2, model::Atom_Column::Y).code, 10.0f);
  EXPECT_FLOAT_EQ(t.pattern(model::Pattern_Slot::Zero).code, 41.0f);
  EXPECT_FLOAT_EQ(t.pattern(model::Pattern_Slot::SyCos).code, 0.0f);  // n = 0 without Aut encodes as 0
}

// Numbers 1, 2 and 5 in use: new places take 3 and 4, then 6, 7, in the
// order of the numbering (pattern slots, then phase slots, then atoms); a
// multiplier above 1.001 loses 1; -0.5 and 1.0005 keep theirs.
TEST(Codewords, AutomaticNumberingFillsFreeNumbersFirst) {
  Small_Model t;
  t.m.Aut = true;
  t.pattern(model::Pattern_Slot::Zero) = {0.01f, 11.0f, 0};
  t.phase(model::Phase_Slot::Scale) = {3.0f, 21.0f, 0};
  t.atom(t.a1, model::Atom_Column::Biso) = {0.5f, 51.0f, 0};
  t.atom(t.a1, model::Atom_Column::X) = {0.1f, 1.0f, 0};      // -> 4 (after the phase slot)
  t.phase(model::Phase_Slot::Cell_A) = {5.43f, 2.5f, 0};          // -> 3, multiplier 1.5
  t.atom(t.a2, model::Atom_Column::X) = {0.2f, -0.5f, 0};     // -> 6
  t.atom(t.a2, model::Atom_Column::Y) = {0.3f, 1.0005f, 0};   // -> 7
  t.atom(t.a2, model::Atom_Column::Z) = {0.4f, 0.0005f, 0};   // not refined
  Decode_Codewords(t.rc);
  EXPECT_EQ(t.phase(model::Phase_Slot::Cell_A).number, 3);
  EXPECT_FLOAT_EQ(t.phase(model::Phase_Slot::Cell_A).code, 1.5f);
  EXPECT_EQ(t.atom(t.a1, model::Atom_Column::X).number, 4);
  EXPECT_EQ(t.atom(t.a2, model::Atom_Column::X).number, 6);
  EXPECT_FLOAT_EQ(t.atom(t.a2, model::Atom_Column::X).code, -0.5f);
  EXPECT_EQ(t.atom(t.a2, model::Atom_Column::Y).number, 7);
  EXPECT_FLOAT_EQ(t.atom(t.a2, model::Atom_Column::Y).code, 1.0005f);
  EXPECT_EQ(t.atom(t.a2, model::Atom_Column::Z).number, 0);
  EXPECT_EQ(t.m.NPARAM, 7);
  EXPECT_EQ(t.m.Maximum_Lcode, 5);
  EXPECT_FLOAT_EQ(t.rc.Arrays.VALX(3), 5.43f);
  EXPECT_FLOAT_EQ(t.rc.Arrays.VALX(7), 0.3f);
  Encode_Codewords(t.rc);
  EXPECT_FLOAT_EQ(t.atom(t.a2, model::Atom_Column::X).code, -60.5f);
  EXPECT_FLOAT_EQ(t.phase(model::Phase_Slot::Cell_A).code, 31.5f);
}

// With no new places the gaps close: 5 moves to 3 and takes its value.
TEST(Codewords, AutomaticNumberingClosesGaps) {
  Small_Model t;
  t.m.Aut = true;
  t.pattern(model::Pattern_Slot::Zero) = {0.01f, 11.0f, 0};
  t.phase(model::Phase_Slot::Scale) = {3.0f, 21.0f, 0};
  t.atom(t.a1, model::Atom_Column::Biso) = {0.5f, -50.5f, 0};
  t.atom(t.a2, model::Atom_Column::Biso) = {0.7f, 51.0f, 0};
  Decode_Codewords(t.rc);
  EXPECT_EQ(t.atom(t.a1, model::Atom_Column::Biso).number, 3);
  EXPECT_EQ(t.atom(t.a2, model::Atom_Column::Biso).number, 3);
  EXPECT_EQ(t.m.NPARAM, 3);
  EXPECT_FLOAT_EQ(t.rc.Arrays.VALX(3), 0.7f);
}

// A pattern left out (its flag 0) zeroes its codewords and numbers the rest
// automatically; with Aut 0 and NPARAM 0 in the file both come back to 0.
// Weights normalised over two refined patterns change nothing.
TEST(Codewords, PatternsLeftOutAndNormalisedWeights) {
  Test_Context t(2, 1);
  model::PCR_Model& m = t.rc.Model;
  for (int n = 1; n <= 2; ++n) m.phase_pattern(1, n).Contribution = 1;
  m.pattern(1).slot(model::Pattern_Slot::Zero) = {0.0f, 31.0f, 0};
  m.pattern(2).slot(model::Pattern_Slot::Zero) = {0.0f, 11.0f, 0};
  m.phase_pattern(1, 2).slot(model::Phase_Slot::Scale) = {1.0f, 21.0f, 0};
  Decode_Codewords(t.rc);
  EXPECT_FALSE(m.Aut);  // W_PAT 0.5 each: no pattern is left out
  EXPECT_EQ(m.pattern(1).slot(model::Pattern_Slot::Zero).number, 3);
  EXPECT_FALSE(m.phase(1).Phase_Inactive);
  Encode_Codewords(t.rc);

  m.pattern(2).Flag = 0;
  Decode_Codewords(t.rc);
  EXPECT_FLOAT_EQ(m.pattern(2).slot(model::Pattern_Slot::Zero).code, 0.0f);
  EXPECT_EQ(m.phase_pattern(1, 2).slot(model::Phase_Slot::Scale).number, 0);
  EXPECT_EQ(m.pattern(1).slot(model::Pattern_Slot::Zero).number, 1);  // 3 moved down to 1
  EXPECT_FALSE(m.Aut);
  EXPECT_EQ(m.NPARAM, 0);
  EXPECT_FALSE(m.phase(1).Phase_Inactive);  // it still contributes to pattern 1
  m.phase_pattern(1, 1).Contribution = 0;
  Encode_Codewords(t.rc);
  Decode_Codewords(t.rc);
  EXPECT_TRUE(m.phase(1).Phase_Inactive);
}

// A number above MaxPARAM raises the limit to it for the set-up, whose last
// check stops the run naming it (the lines that name the codeword kept for
// it), and the decoding goes on.  One the limit cannot be raised to (above
// the largest value quorvane.dim accepts, or with the work arrays at their
// memory limit): code 100 with the lines and the place's name, no automatic
// numbering.  In an atom it ends that phase's atoms only; in the pattern
// slots it ends the decoding at once.
TEST(Codewords, NumbersAboveTheMaximumAreReported) {
  {
    Small_Model t;  // MaxPARAM 40
    t.atom(t.a1, model::Atom_Column::Y) = {0.0f, 411.0f, 0};
    Decode_Codewords(t.rc);
    EXPECT_EQ(orbelin::text::FreeFormat_Error.error_code, 0);
    EXPECT_EQ(t.atom(t.a1, model::Atom_Column::Y).number, 41);
    EXPECT_EQ(t.rc.Dims.MaxPARAM, 41);
    EXPECT_EQ(run::Given_Limits(t.rc).MaxPARAM, 40);
    const run::Limit_Need& need = run::Need_Of(t.rc, "MaxPARAM");
    EXPECT_EQ(need.value, 41);
    ASSERT_EQ(need.cause.size(), 3u);
    EXPECT_NE(need.cause[0].find("Error in a code: "), std::string::npos) << need.cause[0];
    EXPECT_EQ(need.cause[1], "    The maximum number of parameters is: 40");
  }
  for (const bool memory : {true, false}) {
    SCOPED_TRACE(memory ? "above the largest value" : "no memory to raise it");
    Small_Model t;
    if (!memory) t.rc.Memory_Limit = t.rc.Memory_Total + 1;
    const float code = memory ? 100011.0f : 411.0f;
    t.m.Aut = true;
    t.atom(t.a1, model::Atom_Column::Y) = {0.0f, code, 0};
    t.atom(t.a2, model::Atom_Column::X) = {0.0f, 21.0f, 0};
    t.phase(model::Phase_Slot::Scale) = {0.0f, 11.0f, 0};
    t.pattern(model::Pattern_Slot::Zero) = {0.0f, 1.0f, 0};
    Decode_Codewords(t.rc);
    const auto& st = orbelin::text::FreeFormat_Error;
    EXPECT_EQ(st.error_code, 100);
    EXPECT_EQ(st.report[0].rfind("                        Error in a code: ", 0), 0u);
    EXPECT_NE(st.report[0].find(memory ? "100011.0000" : "411.0000"), std::string::npos);
    EXPECT_EQ(st.report[1], "    The maximum number of parameters is: 40");
    EXPECT_NE(st.report[2].find("Y_Fe1_ph1"), std::string::npos);
    EXPECT_EQ(st.report[3], memory ? " The problem needs MaxPARAM = 10001, above the largest value quorvane.dim accepts (10000)"
                                   : " To overcome this problem increase MaxPARAM to at least 41 in quorvane.dim");
    EXPECT_EQ(t.rc.Dims.MaxPARAM, 40);
    EXPECT_EQ(t.atom(t.a2, model::Atom_Column::X).number, 0);  // not decoded
    EXPECT_EQ(t.phase(model::Phase_Slot::Scale).number, 1);       // decoding went on
    EXPECT_EQ(t.pattern(model::Pattern_Slot::Zero).number, 0);     // no automatic numbering
    EXPECT_TRUE(t.m.Codewords_Decoded);
  }
  Small_Model u;
  u.pattern(model::Pattern_Slot::Zero) = {0.0f, 400001.0f, 0};
  u.pattern(model::Pattern_Slot::SyCos) = {0.0f, 21.0f, 0};
  Decode_Codewords(u.rc);
  EXPECT_EQ(orbelin::text::FreeFormat_Error.error_code, 100);
  EXPECT_EQ(u.pattern(model::Pattern_Slot::SyCos).number, 0);  // the pass ended at once
  EXPECT_NE(orbelin::text::FreeFormat_Error.report[2].find("Zero_pat1"), std::string::npos);
}

// More places asking for numbers than MaxPARAM allows: the limit raised to
// the numbers given; when it cannot be raised (the work arrays at their
// memory limit), refused, naming the first place that does not fit,
// instead of writing beyond VALX.
TEST(Codewords, AutomaticNumbersBeyondTheMaximumAreRefused) {
  for (const bool memory : {true, false}) {
    SCOPED_TRACE(memory ? "raised" : "no memory to raise it");
    Test_Context t(1, 1, 3);
    if (!memory) t.rc.Memory_Limit = t.rc.Memory_Total + 1;
    model::PCR_Model& m = t.rc.Model;
    m.Aut = true;
    m.phase_pattern(1, 1).Contribution = 1;
    orbelin::text::FreeFormat_Error = {};
    for (int s = 1; s <= 5; ++s) m.pattern(1).slot_at(s) = {float(s), 1.0f, 0};
    Decode_Codewords(t.rc);
    if (memory) {
      EXPECT_EQ(orbelin::text::FreeFormat_Error.error_code, 0);
      EXPECT_EQ(m.NPARAM, 5);
      EXPECT_EQ(t.rc.Dims.MaxPARAM, 5);
      EXPECT_EQ(run::Given_Limits(t.rc).MaxPARAM, 3);
      EXPECT_FLOAT_EQ(t.rc.Arrays.VALX(5), 5.0f);
      continue;
    }
    EXPECT_EQ(orbelin::text::FreeFormat_Error.error_code, 100);
    EXPECT_EQ(orbelin::text::FreeFormat_Error.report[1], "    The maximum number of parameters is: 3");
    EXPECT_NE(orbelin::text::FreeFormat_Error.report[2].find("Ztherm_pat1"), std::string::npos);
    EXPECT_EQ(orbelin::text::FreeFormat_Error.report[3],
              " To overcome this problem increase MaxPARAM to at least 4 in quorvane.dim");
    EXPECT_FLOAT_EQ(t.rc.Arrays.VALX(3), 3.0f);
  }
}

// Domains without chirality: the last population and every chirality
// population end fixed; with chirality only the last chirality population.
TEST(Codewords, MagneticDomains) {
  for (bool chiral : {false, true}) {
    Small_Model t;
    t.m.Aut = true;
    t.m.phase(1).Domain_Set = 1;
    auto& set = t.m.Domain_Sets[0];
    set.Chirality = chiral;
    set.Domains.resize(3);
    for (auto& d : set.Domains) d.Code = {1.0f, 1.0f};
    Decode_Codewords(t.rc);
    Encode_Codewords(t.rc);
    EXPECT_NE(set.Domains[0].Code[0], 0.0f);
    EXPECT_NE(set.Domains[1].Code[0], 0.0f);
    EXPECT_EQ(set.Domains[2].Code[0] != 0.0f, chiral);
    EXPECT_EQ(set.Domains[0].Code[1] != 0.0f, chiral);
    EXPECT_FLOAT_EQ(set.Domains[2].Code[1], 0.0f);
    EXPECT_EQ(t.m.NPARAM, chiral ? 5 : 2);
  }
}

// The helix conditions, the zero denominator and the clamped arccosine.
TEST(Codewords, HelixConditions) {
  {
    Small_Model t;
    t.m.phase(1).Jbt = 1;
    t.m.phase(1).Hel = 1;
    t.m.phase_pattern(1, 1).Phase_Cell = {5, 5, 5, 90, 90, 90};
    auto& a = t.m.atom(t.a1);
    for (int k = 0; k < 6; ++k) a.P(model::Atom_Column::Rx + k) = float(k + 2);  // 2 3 4 5 6 7
    a.C(model::Atom_Column::Rz) = 21.0f;
    a.C(model::Atom_Column::Iz) = 31.0f;
    Decode_Codewords(t.rc);
    EXPECT_FLOAT_EQ(a.P(model::Atom_Column::Iz), -(5.0f * 2.0f + 6.0f * 3.0f) / 4.0f);
    EXPECT_EQ(a.slot(model::Atom_Column::Iz).number, 0);
    EXPECT_FLOAT_EQ(a.C(model::Atom_Column::Iz), 0.0f);
    // A zero denominator keeps the slot, with a warning.
    Encode_Codewords(t.rc);
    a.P(model::Atom_Column::Rx) = 0.0f;
    a.P(model::Atom_Column::Ry) = 0.0f;
    a.P(model::Atom_Column::Rz) = 0.0f;
    a.P(model::Atom_Column::Iz) = 7.0f;
    a.C(model::Atom_Column::Rz) = 21.0f;
    a.C(model::Atom_Column::Iz) = 31.0f;
    Decode_Codewords(t.rc);
    EXPECT_FLOAT_EQ(a.P(model::Atom_Column::Iz), 7.0f);
    EXPECT_EQ(a.slot(model::Atom_Column::Iz).number, 3);
    EXPECT_NE(t.text().find("helix condition not applied (zero denominator) for atom: Fe1"),
              std::string::npos);
  }
  struct Case {
    float phi, th8, th11, phi_i, th11_out;
    bool warned;
  };
  const Case cases[] = {{10.0f, 90.0f, 90.0f, 100.0f, 90.0f, false},
                        {10.0f, 10.0f, 150.0f, 10.0f, 100.0f, false},
                        {20.0f, 30.0f, 40.0f, 20.0f + 180.0f, 40.0f, true}};  // -cot30 cot40 < -1
  for (const Case& c : cases) {
    Small_Model t;
    t.m.phase(1).Jbt = -1;
    t.m.phase(1).Hel = 1;
    auto& a = t.m.atom(t.a1);
    a.P(model::Atom_Column::Ry) = c.phi;
    a.P(model::Atom_Column::Rz) = c.th8;
    a.P(model::Atom_Column::Iz) = c.th11;
    a.C(model::Atom_Column::Ry) = 11.0f;
    a.C(model::Atom_Column::Iy) = 21.0f;
    Decode_Codewords(t.rc);
    EXPECT_NEAR(a.P(model::Atom_Column::Iy), c.phi_i, 1e-3) << c.th8 << " " << c.th11;
    EXPECT_NEAR(a.P(model::Atom_Column::Iz), c.th11_out, 1e-4);
    EXPECT_EQ(a.slot(model::Atom_Column::Iy).number, 0);
    EXPECT_EQ(t.text().find("arccos argument clamped") != std::string::npos, c.warned);
  }
}

// Profile matching: atoms untouched; the atom level, the refined flags.
TEST(Codewords, PhaseLevelsAndRefinedFlags) {
  Small_Model t;
  t.m.Aut = true;
  t.m.atom(t.a1).N_t = 2;
  t.m.atom(t.a2).P(model::Atom_Column::Iy) = 1.0e-10f;
  Decode_Codewords(t.rc);
  EXPECT_EQ(t.m.phase(1).Phase_Atom_Level, 1);
  Encode_Codewords(t.rc);
  t.m.atom(t.a2).P(model::Atom_Column::Iy) = 1.0e-9f;
  t.m.atom(t.a2).N_t = 4;
  Decode_Codewords(t.rc);
  EXPECT_EQ(t.m.phase(1).Phase_Atom_Level, 3);
  Check_Phase_Refined_Flags(t.rc);
  EXPECT_TRUE(t.m.phase(1).No_Atom_Refinement);
  Encode_Codewords(t.rc);

  t.m.phase(1).No_Atom_Refinement = false;
  t.m.phase(1).Jbt = 3;
  t.m.phase(1).Phase_Atom_Level = 7;
  t.atom(t.a1, model::Atom_Column::X).code = 21.0f;
  Decode_Codewords(t.rc);
  EXPECT_FLOAT_EQ(t.atom(t.a1, model::Atom_Column::X).code, 21.0f);  // not decoded
  EXPECT_EQ(t.atom(t.a1, model::Atom_Column::X).number, 0);
  EXPECT_EQ(t.m.phase(1).Phase_Atom_Level, 7);
  Encode_Codewords(t.rc);
  EXPECT_FLOAT_EQ(t.atom(t.a1, model::Atom_Column::X).code, 21.0f);
  EXPECT_EQ(Highest_Param_Number(t.m), 2);

  t.m.phase(1).Jbt = 0;
  Decode_Codewords(t.rc);
  Check_Phase_Refined_Flags(t.rc);
  EXPECT_FALSE(t.m.phase(1).No_Atom_Refinement);
}

}  // namespace
}  // namespace engine::refine
