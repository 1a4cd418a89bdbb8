// The profile section of a phase in the conditions report: the listing of
// each kind of data, the codewords, the size, strain and shift models, and
// what the section stores or fixes on the way.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/data/corrections.h"
#include "engine/setup/setup_fixture_test.h"
#include "engine/setup/setup_internal.h"

namespace engine::setup {
namespace {

using model::Phase_Slot;
using testing::fixture;
using testing::Setup_Run;

// The section of phase 1 in pattern 1 after the change, as listed.
std::string section(Setup_Run& t, const std::function<void(model::PCR_Model&)>& change) {
  // The change runs before the report, so the report sees the altered model. The run belongs to
  // the caller, which can still inspect the model and what the report stored in it after the text
  // is returned.
  change(t.rc.Model);
  // The listing channel is pointed at a fresh file just before the call, so the text read back
  // holds only what this section writes and nothing from reading the fixture.
  t.rc.Channels[run::Listing_Channel] = std::make_shared<std::fstream>(t.dir.folder() + "section.out", std::ios::out);
  detail::Profile_Parameter_Report(t.rc, 1, 1);
  // The stream stays open inside the run's channel table, so without the flush the last buffered
  // lines could be absent when the file is read back by name.
  t.rc.Channels[run::Listing_Channel]->flush();
  return t.dir.read("section.out");
}

// Writes a parameter and its codeword together. Leaving out the code resets the slot's codeword to
// 0 instead of keeping the one from the fixture. Slots are addressed by plain number here, while
// the checks further down use the named Phase_Slot positions.
void set(model::Phase_Pattern_Record& pp, int slot, float value, float code = 0.0f) {
  pp.slot_at(slot).value = value;
  pp.slot_at(slot).code = code;
}

// The whole constant-wavelength section of the lead-sulfate phase.
TEST(ProfileConditions, ConstantWavelengthSectionAsListed) {
  Setup_Run t(fixture("pbso4.pcr"));
  // The empty change lists the fixture as it was read. These values and codewords are the baseline
  // that the variants below alter, so a number there that the variant did not set comes from here.
  const std::string out = section(t, [](model::PCR_Model&) {});
  // The comparison covers the complete text, so a changed column width, blank line or order of
  // lines fails here, while the variants below look only for fragments.
  EXPECT_EQ(out,
            "\n"
            " =>-------> PROFILE PARAMETERS FOR PATTERN:  1\n"
            "\n"
            " => Overall scale factor:    1.45000    \n"
            " => ETA (p-Voigt) OR M (Pearson VII):   0.5000\n"
            " => Overall temperature factor:      0.00000\n"
            " => Halfwidth U,V,W:      0.15000    -0.45000     0.42000\n"
            " => X and Y parameters:       0.0000      0.0000\n"
            " => Direct cell parameters:    8.0000   5.0000   4.0000  90.0000  90.0000  90.0000\n"
            " => Preferred orientation parameters:   1.0000  0.0000\n"
            " => Asymmetry parameters     :      0.00000     0.00000     0.00000     0.00000\n"
            " => Strain parameters        :      0.00000     0.00000     0.00000\n"
            " => Size   parameters        :      0.00000     0.00000\n"
            "\n"
            " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1\n"
            "\n"
            " => Overall scale factor:   11.000\n"
            " => ETA (p-Voigt) OR M (Pearson VII):   91.000\n"
            " => Overall temperature factor:    0.000\n"
            " => Halfwidth U,V,W:  101.000 111.000   0.000\n"
            " => X and Y parameters:    0.000   0.000\n"
            " => Direct cell parameters:    0.000   0.000   0.000   0.000   0.000   0.000\n"
            " => Preferred orientation parameters:    0.000   0.000\n"
            " => Asymmetry parameters     :    0.000   0.000   0.000   0.000\n"
            " => Strain parameters        :    0.000   0.000   0.000\n"
            " => Size   parameters        :    0.000   0.000\n");
  // The section also stores the cell volume in the model. With all angles at 90 degrees it is the
  // plain product 8 x 5 x 4 = 160.
  EXPECT_FLOAT_EQ(t.rc.Model.phase_pattern(1, 1).Cell_Volume, 160.0f);
}

// Each variant: the lines it lists, in order, and texts it must not list.
TEST(ProfileConditions, VariantsByDataAndModel) {
  // One variant of the fixture. The order of the listed parts matters because each is searched for
  // after the end of the one before; the absent texts may not occur anywhere in the output.
  struct Case {
    const char* name;
    std::function<void(model::PCR_Model&)> change;
    std::vector<std::string> listed;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"time of flight, thermal shape",
       [](model::PCR_Model& m) {
         // With this setting the width and ETA lines give way to time-of-flight ones. The 0.5
         // listed as ETA in the baseline now appears as the extinction parameter. Slot 46 comes
         // out as Gam-2 and slot 60 as alpha0t, each with its code in the second half.
         m.pattern(1).Uni = 1;
         m.phase_pattern(1, 1).Npr = 10;
         set(m.phase_pattern(1, 1), 46, 1.5f, 31.0f);
         set(m.phase_pattern(1, 1), 60, 0.25f, 41.0f);
       },
       {"\n\n => Overall scale factor:    1.45000    \n => T.O.F. Extinction parameter:   0.5000\n",
        "\n => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0:      1.50000     0.00000     0.00000\n",
        "\n => Strain parameters s2,s1,s0:      0.00000     0.00000     0.00000\n\n",
        "alpha0t,beta0t,alpha1t,beta1t", "    0.2500    0.0000    0.0000    0.0000\n",
        "\n => Codeword - Overall scale factor:  0.110000E+02\n",
        "\n => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0:     31.00000     0.00000     0.00000\n",
        "\n => Codewords - Thermal alpha0t,beta0t,alpha1t,beta1t (", "   41.0000    0.0000    0.0000    0.0000\n\n"},
       {"Halfwidth U,V,W", "ETA (p-Voigt)"}},
      {"lambda(2) widths, split pseudo-Voigt",
       [](model::PCR_Model& m) {
         // The flag brings in the U2,V2,W2 line and shape 11 the split pseudo-Voigt lines. Slot 43
         // is listed as U2, with 0.1 among the values and 61 among the codewords.
         m.pattern(1).Ratio_Negative = true;
         m.phase_pattern(1, 1).Npr = 11;
         set(m.phase_pattern(1, 1), 43, 0.1f, 61.0f);
       },
       {" => Size   parameters        :      0.00000     0.00000\n => U2,V2,W2 for lambda(2) :   0.10000   0.00000   0.00000\n"
        " => Split pV right halfwidth parameters Ur,Vr,Wr: ",
        "\n => Left and right Par (FWHM ~ Par/tanT):   0.00000   0.00000\n",
        "\n => CU2,CV2,CW2 for lambda(2) :  61.000   0.000   0.000\n"
        " => Split pV right halfwidth parameters CUr,CVr,CWr:    0.000   0.000   0.000\n"
        " => Split pV right CEtaR0 and CXr parameters:    0.000   0.000\n"
        " => Left and right CPar (FWHM~Par/TanT):   0.000   0.000\n"},
       {}},
      {"axial divergence (code 7, constant wavelength)",
       [](model::PCR_Model& m) { m.phase_pattern(1, 1).Npr = 7; },
       {" => Further shape parameters (S_L and D_L):   0.00000   0.00000\n"
        "    S_L is source width/detector distance\n    D_L is detector width/detector distance\n"},
       {}},
      {"integrated intensities with Irf -4: profile header, eight scale factors",
       [](model::PCR_Model& m) {
         m.phase_pattern(1, 1).Irf = -4;
         // Eight factors need two rows of six, so (1:6) and (7:12) are listed and (13:18) must not
         // be. The row is filled to six columns even though only factors 7 and 8 are in use. Codes
         // 101 and 111, which belong to U and V in the baseline, show up here as the codes of
         // factors 3 and 4.
         m.phase_pattern(1, 1).Num_ScaleFact = 8;
         set(m.phase_pattern(1, 1), 20, 7.0f, 71.0f);  // scale factor 7
       },
       {" =>-------> PROFILE PARAMETERS FOR PATTERN:  1\n\n => Scale factors ( 1: 6) :    1.45000    ",
        "\n\n => Scale factors ( 7:12) :   7.00000    ",
        "\n\n => Extinction  parameters: ", "\n => Lambda/2    parameters:         0.0000\n\n",
        " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern  1\n\n"
        " => Scale factors ( 1: 6):   11.000   0.000 101.000 111.000   0.000   0.000\n"
        " => Scale factors ( 7:12):   71.000   0.000   0.000   0.000   0.000   0.000\n\n"
        " => Extinction parameters:    0.000   0.000   0.000   0.000  91.000   0.000   0.000\n\n"},
       {"SCALE FACTORS, EXTINCTION", "(13:18)", "Halfwidth"}},
      {"domains: one and eight",
       [](model::PCR_Model& m) {
         m.Cry = 4;
         // Eight domains list seven fractions: six in the first row and one in the second. The
         // first five, 0, 0.15, -0.45, 0.42 and 1, are the numbers the baseline shows as
         // temperature factor, U, V, W and first preferred orientation parameter, so the same
         // slots carry another meaning here.
         m.phase(1).N_Domains = 8;
         set(m.phase_pattern(1, 1), 20, 0.125f, 81.0f);  // fraction 6
         set(m.phase_pattern(1, 1), 21, 0.25f, 91.0f);   // fraction 7
       },
       {" =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  1\n",
        "\n ==> Scale and Domain Fractions:\n\n => Scale factor :    1.450\n\n"
        " => Domain Fractions ( 1: 6):    0.000   0.150  -0.450   0.420   1.000   0.125\n"
        "                     ( 7:12):    0.250\n",
        " ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:\n\n"
        " => Scale factor :   11.000\n\n"
        " => Domain Fractions ( 1: 6):    0.000 101.000 111.000   0.000   0.000  81.000\n"
        "                     ( 7:12):   91.000\n"},
       {"PROFILE PARAMETERS"}},
      {"one domain: the label alone",
       [](model::PCR_Model& m) {
         m.Cry = 4;
         // A single domain leaves no fraction to list, yet the label is still written, once among
         // the values and once among the codewords. That is why the same text is expected twice;
         // the search moves on after the first match, so one occurrence does not satisfy both.
         m.phase(1).N_Domains = 1;
       },
       {"\n => Domain Fractions ( 1: 5): \n", "\n => Domain Fractions ( 1: 5): \n"}, {}},
      {"multi-axial preferred orientation without axes",
       [](model::PCR_Model& m) { m.pattern(1).Nor = 2; },
       {"\n =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)\n"
        "     0     0\n!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)\n\n"
        " ==> CODEWORDS"},
       {}},
      {"platelet size, no strain (Str 1)",
       [](model::PCR_Model& m) {
         m.phase(1).Str = 1;
         m.phase(1).Size_Model = -1;
         // A strain model is set on purpose: only then does the absence of its text show that Str
         // 1 holds it back. The size model is still described, and three of the four axis
         // components are listed.
         m.phase(1).Strain_Model = 7;
         m.phase(1).Size_Axis = {0.0f, 0.0f, 1.0f, 0.0f};
       },
       {"\n => The -1th model for size is used\n\n => Needle-like size effect: Lorentzian FWHM\n",
        "    e is the anisotropic component AND phi=[hkl]^[uvw]\n"
        " => Platelet(1) or Needle(-1) axis:   0.0000  0.0000  1.0000\n\n"},
       {"model for strain", "Microstrain"}},
      {"Str 2: neither size nor strain model",
       [](model::PCR_Model& m) {
         m.phase(1).Str = 2;
         // A nonzero model is needed for the absence check to mean something: with Str 2 the model
         // description is skipped and only the heading for generalized size parameters appears,
         // with no rows under it.
         m.phase(1).Size_Model = 17;
       },
       {"\n\n => Generalized Size parameters and codes\n\n\n"}, {"model for size", "Cubic Harmonics"}},
      {"uniaxial strain (7) with its axis",
       [](model::PCR_Model& m) {
         m.phase(1).Strain_Model = 7;
         // The axis is listed as entered, 1 1 0, and is not scaled to unit length.
         m.phase(1).Strain_Axis = {1.0f, 1.0f, 0.0f, 0.0f};
       },
       {" => The  7th model for strain is used\n\n => Uniaxial strain along a direction [S1,S2,S3] \n",
        "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)\n\n => Microstrain axis:   1.0000  1.0000  0.0000\n\n"},
       {}},
      {"selective size: three conditions",
       [](model::PCR_Model& m) {
         m.phase(1).Size_Model = -3;
         // Model -3 stands for three conditions, while four entries are present, so the listing
         // has to stop by the model number and not by the length of the vector. The absent text
         // would match if a fourth row followed the third.
         m.phase(1).Size_Conditions.resize(4);
         // The first triple is the additional condition printed at the end of the row; the five
         // numbers after it are the factors of H, K and L, the multiple of n and the offset. Index
         // 2 is the third row, and slot 53 supplies its size parameter and code.
         m.phase(1).Size_Conditions[2] = {{1, 0, 0}, {1.0f, 1.0f, 0.0f, 2.0f, 1.0f}};
         set(m.phase_pattern(1, 1), 53, 2.5f, 121.0f);
       },
       {" => The -3th model for size is used\n\n =>  Broadening of Bragg reflections according to the expressions: \n",
        "typical of antiphase domains \n\n"
        " => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): \n"
        "     0.00 H +   0.00 K +   0.00 L =   0.00 n +/-   0.00 ;    Size-param:     0.00000  Code:      0.000  Additional condition:  0  0  0\n"
        "     0.00 H +   0.00 K +   0.00 L =   0.00 n +/-   0.00 ;    Size-param:     0.00000  Code:      0.000  Additional condition:  0  0  0\n"
        "     1.00 H +   1.00 K +   0.00 L =   2.00 n +/-   1.00 ;    Size-param:     2.50000  Code:    121.000  Additional condition:  1  0  0\n"},
       {"  1  0  0\n     "}},
      {"cubic harmonics",
       [](model::PCR_Model& m) {
         // Slot 52 lands in the second column, K41, with its code in the same column of the row
         // below.
         m.phase(1).Size_Model = -17;
         set(m.phase_pattern(1, 1), 52, 0.5f, 131.0f);
       },
       {" => The -17th model for size is used\n\n => Coefficients of Cubic Harmonics for anisotropic size \n    broadening for a cubic lattice\n"
        "    K00        K41         K61        K62         K81 \n"
        "   0.000000   0.500000   0.000000   0.000000   0.000000\n"
        "     0.0000   131.0000     0.0000     0.0000     0.0000\n"},
       {}},
      {"antiphase size model (-14): one line",
       [](model::PCR_Model& m) { m.phase(1).Size_Model = -14; },
       {"\n => Only (HKL) of the same parity are free from broadening effects (Cu3Au-Antiphase Domains) \n"},
       {}},
      {"cubic S_HKL strain, generalized size and Lorentzian strain (Str 3, code 7)",
       [](model::PCR_Model& m) {
         m.phase(1).Str = 3;
         // Str 3 replaces the usual description of the strain model by a table of S_HKL terms,
         // here the two of Laue class m3m. Slot 18 fills S_400 and slot 33 the Lorentzian strain
         // coefficient, each with its code on the line below or beside it.
         m.phase(1).Strain_Model = 14;
         m.phase_pattern(1, 1).Npr = 7;
         set(m.phase_pattern(1, 1), 18, 0.125f, 141.0f);
         set(m.phase_pattern(1, 1), 33, 0.75f, 151.0f);
       },
       {"\n\n\n => Generalized S_HKL Strain parameters and codes for Laue Class  m3m \n"
        "        S_400         S_220\n      0.125000      0.000000\n    141.000000      0.000000\n"
        "\n\n => Generalized Size parameters and codes\n\n\n",
        " =>  Lorentzian strain coeff.+ code \n      0.750000    151.000000\n"},
       {"model for strain"}},
      {"uniaxial shift with its axis",
       [](model::PCR_Model& m) {
         // The negative model number selects the uniaxial description and the axis line after the
         // parameters. Slot 38 is the first of the three shift parameters, and its code is listed
         // directly below.
         m.phase(1).ModS = -1;
         m.phase(1).Shift_Axis = {0.0f, 0.0f, 1.0f, 0.0f};
         set(m.phase_pattern(1, 1), 38, 0.02f, 161.0f);
       },
       {"\n\n => The -1th model for hkl-dependent Shift is used\n\n => Uniaxial shifts along a direction [S1,S2,S3] \n",
        "between [hkl] and [S1,S2,S3]\n\n\n => Shift parameters:    0.02000   0.00000   0.00000\n"
        "              Codes :  161.00000   0.00000   0.00000\n\n"
        " => Shift-cos(1) or Shift-sin(-1) axis:   0.0000  0.0000  1.0000\n\n"},
       {}},
      {"unknown shift model",
       [](model::PCR_Model& m) { m.phase(1).ModS = 3; },
       {"\n => The  3th model for hkl-dependent Shift is used\n\n ==> Sorry, no shift model available!   3\n\n"
        " => Shift parameters: "},
       {"Shift conditions"}},
      {"shift conditions",
       [](model::PCR_Model& m) {
         m.phase(1).ModS = -3;
         // Each entry holds the factors of H, K and L, the multiple of n and the offset. Slot 65
         // turns up as the parameter of the second condition, and the first and third stay at 0.
         m.phase(1).Shift_Conditions = {{{0, 0, 0, 2, 1}}, {{1, 0, 0, 2, 0}}, {{0, 0, 0, 1, 0}}};
         set(m.phase_pattern(1, 1), 65, -0.5f, 171.0f);
       },
       {"typical of stacking and twin faults \n\n",
        " => Shift conditions and shift parameters\n"
        "     0H +   0K +   0L =   2n +/-   1 ;    Shift-param:     0.00000  Code:      0.000\n"
        "     1H +   0K +   0L =   2n +/-   0 ;    Shift-param:    -0.50000  Code:    171.000\n"
        "     0H +   0K +   0L =   1n +/-   0 ;    Shift-param:     0.00000  Code:      0.000\n"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a newly read fixture, so settings of one variant cannot leak into the
    // next.
    Setup_Run t(fixture("pbso4.pcr"));
    const std::string out = section(t, c.change);
    std::size_t at = 0;
    for (const std::string& part : c.listed) {
      const std::size_t f = out.find(part, at);
      // A missing part ends the whole test, so later cases do not run. Going on would add the
      // part's length to npos and give a meaningless start for the next search.
      ASSERT_NE(f, std::string::npos) << "missing after " << at << ": \"" << part << "\"\n" << out;
      // Continuing behind the match enforces the order and keeps two parts from sharing the same
      // text.
      at = f + part.size();
    }
    for (const std::string& text : c.absent) EXPECT_EQ(out.find(text), std::string::npos) << text;
  }
}

TEST(ProfileConditions, StoredAndFixedOnTheWay) {
  {
    SCOPED_TRACE("a time-of-flight bank of a cylinder gets its absorption at half the bank angle");
    Setup_Run t(fixture("pbso4.pcr"));
    section(t, [](model::PCR_Model& m) {
      m.pattern(1).Uni = 1;
      m.pattern(1).Iabscor = 2;
      m.pattern(1).Bank_Angle = 90.0f;
      m.phase_pattern(1, 1).Npr = 9;
    });
    // Half of the 90 degree bank angle is 45 degrees, whose sine is sqrt(0.5), about 0.7071. The
    // expected coefficients are computed directly from that number.
    const data::Cylinder_Coefs want = data::Cylinder_Absorption_Coefs(std::sqrt(0.5f));
    const data::Cylinder_Coefs& got = data::Pattern_Cylinder_Coefs(t.rc, 1);
    // Guards the comparison: if the expected coefficient were 0, coefficients that were not stored
    // at all would also match.
    EXPECT_NE(want.a0, 0.0f);
    EXPECT_FLOAT_EQ(got.a0, want.a0);
    EXPECT_FLOAT_EQ(got.a1, want.a1);
  }
  {
    SCOPED_TRACE("a constant-wavelength pattern never gets them here");
    Setup_Run t(fixture("pbso4.pcr"));
    // The same absorption setting, angle and shape as in the block above, but without switching
    // the pattern to time of flight, so only the kind of data can account for the different
    // result.
    section(t, [](model::PCR_Model& m) {
      m.pattern(1).Iabscor = 2;
      m.pattern(1).Bank_Angle = 90.0f;
      m.phase_pattern(1, 1).Npr = 9;
    });
    EXPECT_EQ(data::Pattern_Cylinder_Coefs(t.rc, 1).a0, 0.0f);
  }
  {
    SCOPED_TRACE("mode amplitudes are clamped to the interval");
    Setup_Run t(fixture("pbso4.pcr"));
    const std::string out = section(t, [](model::PCR_Model& m) {
      m.phase(1).Jbt = 6;
      // Three further parameters are in use, matching the three slots set below. One lies above
      // the limit, one below its negative and one inside, so both ends of the interval and the
      // untouched case are covered.
      m.phase(1).Furth = 3;
      m.phase(1).Max_Amplitude = 0.5f;
      m.phase(1).Max_Amplitude_Given = true;
      set(m.phase_pattern(1, 1), 98, 0.8f);
      set(m.phase_pattern(1, 1), 99, -0.8f);
      set(m.phase_pattern(1, 1), 100, 0.25f);
    });
    EXPECT_NE(out.find(" => Amplitudes of symmetry modes limited to interval: ( -0.5000  0.5000 )\n"),
              std::string::npos);
    const model::Phase_Pattern_Record& pp = t.rc.Model.phase_pattern(1, 1);
    // Slot 98 is the first further parameter: 0.8 becomes 0.5, -0.8 becomes -0.5, and 0.25 stays.
    // These numbers are exact in binary floating point, so plain equality is enough.
    EXPECT_EQ(pp.slot(model::Phase_Slot::Further).value, 0.5f);
    EXPECT_EQ(pp.slot(model::Phase_Slot::Further + 1).value, -0.5f);
    EXPECT_EQ(pp.slot(model::Phase_Slot::Further + 2).value, 0.25f);
  }
  {
    SCOPED_TRACE("the cell volume of a triclinic cell; negative X, Y of code 7 listed, then fixed");
    Setup_Run t(fixture("pbso4.pcr"));
    const std::string out = section(t, [](model::PCR_Model& m) {
      // For this cell the root is about 0.96817 and abc is 210, which gives roughly 203.316.
      // Unequal angles away from 90 degrees bring all the cosine terms into play, unlike the
      // baseline cell.
      m.phase_pattern(1, 1).Phase_Cell = {5.0f, 6.0f, 7.0f, 80.0f, 95.0f, 100.0f};
      m.phase_pattern(1, 1).Npr = 7;
      set(m.phase_pattern(1, 1), 15, -0.2f);
    });
    // V = abc sqrt(1 - cos^2 a - cos^2 b - cos^2 g + 2 cos a cos b cos g)
    EXPECT_NEAR(t.rc.Model.phase_pattern(1, 1).Cell_Volume, 203.3156, 2e-3);
    // The listing must still show the entered -0.2, so the correction has to come after the line
    // is written; doing it earlier would hide the original input from the report.
    EXPECT_NE(out.find(" => X and Y parameters:      -0.2000      0.0000\n"), std::string::npos);
    // After the section the negative X is stored as 0.001, and this value is what later users of
    // the model read.
    EXPECT_EQ(t.rc.Model.phase_pattern(1, 1).slot(model::Phase_Slot::X).value, 0.001f);
  }
}

TEST(ProfileConditions, ModelDescriptionsWithoutText) {
  Setup_Run t(fixture("pbso4.pcr"));
  // The description writers are called directly here, without the rest of the section, so the
  // listing channel has to be set up by hand.
  t.rc.Channels[run::Listing_Channel] = std::make_shared<std::fstream>(t.dir.folder() + "m.out", std::ios::out);
  // None of these model numbers has a description, and each must leave the listing empty, without
  // even a heading or blank line. The sign counts: -1 is silent as a strain model, although -1 as
  // a size model gives the needle-like text above.
  for (int model : {0, -10, -13, 23}) detail::Write_Size_Model(t.rc, model);
  for (int model : {0, 12, -1}) detail::Write_Strain_Model(t.rc, model);
  // All calls write to the same file, so a single stray character from one of them fails the
  // comparison below.
  t.rc.Channels[run::Listing_Channel]->flush();
  EXPECT_EQ(t.dir.read("m.out"), "");
}

}  // namespace
}  // namespace engine::setup
