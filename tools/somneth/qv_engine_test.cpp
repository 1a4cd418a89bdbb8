// The control-file block of every irrep, pasted into a control file with a
// magnetic phase refined on basis-function coefficients, is read back by the
// engine's control-file reader with the coefficients somneth computed.
#ifdef QUORVANE_HAVE_ENGINE_CONTROL

#include <gtest/gtest.h>

#include <sstream>

#include "engine/control/read_pcr.h"
#include "engine/run/run_context.h"
#include "orbelin/text/free_format.h"
#include "tools/somneth/basis_functions.h"
#include "tools/somneth/decomposition.h"
#include "tools/somneth/driver.h"
#include "tools/somneth/run_fixture_test.h"
#include "tools/somneth/site_representation.h"

namespace tools::somneth::testing {
namespace {

// Thrown by the Stop callback that the test installs in the engine's run context, so a stop inside
// the reader unwinds to the test's catch, where it becomes a test failure.
struct Engine_Stop {
  int status;
};

// A control file of one neutron pattern and one magnetic phase whose symmetry
// block is the given one (a single k not equivalent to -k is given as Nvk -1).
std::string Control_File(const std::string& block, const Vec3F& k, bool k_equivalent_to_minus_k) {
  // The k line is built separately because it goes in near the end of the text, after the
  // propagation-vector heading and before a line of three zeros.
  std::ostringstream kv;
  kv << F(k[0], 12, 7) << F(k[1], 12, 7) << F(k[2], 12, 7) << "          Propagation Vector  1";
  // Only the Nvk field, the symmetry block and the k line vary; the rest is fixed text. " 1" and
  // "-1" are both two characters wide, so the columns after Nvk stay in place. The block is
  // inserted directly before the "!Atom" line and must therefore end with a newline.
  return "Somneth block read back\n!\nNPATT      1       1 <- Flags\nW_PAT   1.000\n"
         "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
         "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
         "   1   5   0   0   0   0   0   0   0   0   0   0   0   0\n!\nphase.dat\n"
         "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n"
         "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   4   0   1  10   0   0   0\n!\n"
         " 2.520000 2.520000  0.00000   40.000  8.0000  0.0000  0.0000    0.00    0.0000  0.0000\n!\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  3  0.10  1.00  1.00  1.00  1.00\n"
         "    10.0000   0.020000   120.0000   0.000   0.000\n!\n       0    !Number of refined parameters\n!\n"
         "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "      10.000       0.000       0.000       0.000       0.000       0.000\n"
         "        0.00        0.00        0.00        0.00        0.00        0.00\n!-------\n"
         "Magnetic phase from somneth\n!Nat Dis Mom Jbt Isy Str Furth        ATZ     Nvk More\n"
         "   1   0   0   1  -2   0   0           0.0000  " + std::string(k_equivalent_to_minus_k ? " 1" : "-1") +
         "   0\n!Contributions\n 1\n"
         "!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   5    1      0      0\n! Pr1\n"
         "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n" +
         block +
         "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      C1      C2      C3\n"
         "Mn   MMN3  1  1 0.10000 0.25000 0.30000 0.50000 1.00000   1.000   0.000   0.000\n"
         "               0.00    0.00    0.00    0.00     0.00    0.00    0.00    0.00\n"
         "    0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n"
         "     0.00    0.00    0.00    0.00    0.00    0.00     0.00\n"
         "!-------> Profile\n  1.0000      0.50000   0.00000   0.00000   0.00000   0.00000       0\n"
         "     0.00000      0.000     0.000     0.000     0.000     0.000\n"
         "   0.100000   0.000000   0.100000   0.000000   0.000000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "   5.000000   6.000000   7.000000  90.000000  90.000000  90.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00\n"
         "! Propagation vectors:\n" +
         kv.str() + "\n    0.000000    0.000000    0.000000\n";
}

// The blocks of the block file, one per irrep present at the site.
std::vector<std::string> Blocks(const std::string& qv) {
  std::vector<std::string> out;
  std::istringstream in(qv);
  std::string line, cur;
  bool inside = false;
  while (std::getline(in, line)) {
    // The marker lines are not kept. Clearing cur here starts each block empty, and a block
    // without its end marker is never added to the result.
    if (line.find("----- Block-of-lines for PCR start") != std::string::npos) {
      inside = true;
      cur.clear();
    } else if (line.find("----- End-of-block of lines for PCR") != std::string::npos) {
      inside = false;
      out.push_back(cur);
    } else if (inside) {
      // getline drops the newline, so it is put back; this also gives the last line of a block the
      // newline that Control_File relies on.
      cur += line + "\n";
    }
  }
  return out;
}

TEST(ControlFileBlock, EngineReaderReadsTheCoefficientsBack) {
  struct Case {
    const char* name;
    const char* kvec;
  };
  // The two k vectors exercise both Nvk values: k = 0 equals -k and gives 1, while 0.3 0 0 is not
  // equivalent to -k and gives -1.
  for (const Case& cs : {Case{"real functions at k = 0", "KVEC 0 0 0 GM"},
                         Case{"complex functions at an incommensurate k", "KVEC 0.3 0 0 SM"}}) {
    SCOPED_TRACE(cs.name);
    Captured_Run c;
    try {
      // The stages are called directly rather than through Run_Somneth, so c.run stays available
      // for recomputing the basis. KVEC comes before ATOM because the sites need G_k.
      Analysis_Driver(c.run, {"SPGR P n m a", cs.kvec, "BASIR AXI", "ATOM Mn Mn 0.1 0.25 0.3"});
    } catch (const Program_Stop&) {
      FAIL() << c.console.str();
    }
    // The stages share c.run and run in this order; the block text is read only after the last
    // one. Index 0 is the single site of the input.
    Site_Calculations(c.run, 0);
    Decompose_Representations(c.run);
    Site_Basis_Functions(c.run, 0);
    const std::vector<std::string> blocks = Blocks(c.block.str());
    // Blocks carry no irrep index here, so they are paired by order. With N_Mag of 0, 2, 0, 1,
    // present holds 1 and 3, and block 1 is checked against index 3, traced as irrep 4. The size
    // check keeps present[b] in range.
    std::vector<int> present;
    for (int nu = 0; nu < c.run.Gk.N_Irreps; ++nu)
      if (c.run.Site.N_Mag[static_cast<std::size_t>(nu)] != 0) present.push_back(nu);
    ASSERT_EQ(blocks.size(), present.size());
    Tolerance_Scope tolerance(0.002f);
    bool complex_seen = false;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      SCOPED_TRACE("irrep " + std::to_string(present[b] + 1));
      // The expected coefficients are computed again from the run's state, and must be scaled
      // before they can be compared with the block's.
      Irrep_Basis basis = Project_Basis(c.run, present[b]);
      Scale_Basis(c.run, basis);
      // A new context for each block keeps one reading from affecting the next. The empty input
      // stream means that a prompt would meet end of input instead of waiting.
      engine::run::Run_Context rc;
      std::ostringstream console;
      std::istringstream input;
      rc.Work_Folder = std::string(QUORVANE_TESTDATA) + "/";
      rc.Console_Out = &console;
      rc.Console_In = &input;
      rc.Stop = [](int status) { throw Engine_Stop{status}; };
      try {
        engine::control::Read_PCR_Text(rc, Control_File(blocks[b], c.run.Model.Kvec, c.run.Model.K_Equiv_Minus_K));
      } catch (const Engine_Stop&) {
        FAIL() << console.str();
      }
      // The reader can also return normally with an error recorded in FreeFormat_Error, which the
      // catch above would not see, so its report lines are gathered for the failure message.
      std::string messages;
      for (int i = 0; i < orbelin::text::FreeFormat_Error.report_count; ++i)
        messages += orbelin::text::FreeFormat_Error.report[static_cast<std::size_t>(i)] + "\n";
      ASSERT_EQ(orbelin::text::FreeFormat_Error.error_code, 0) << messages << console.str() << blocks[b];
      const auto& ph = rc.Model.phase(1);
      // The counts are asserted first because the loops below index the reader's data with the
      // sizes of the computed basis and of the site's atoms.
      ASSERT_EQ(ph.N_Bas, basis.size());
      const auto& atoms = c.run.Sites.Sites[0].Atoms;
      ASSERT_EQ(ph.Operators.size(), atoms.size());
      for (std::size_t j = 0; j < atoms.size(); ++j) {
        const auto& op = ph.Operators[j];
        ASSERT_EQ(op.Basis_Real.size(), 1u);
        ASSERT_EQ(op.Basis_Imag.size(), 1u);
        for (int f = 0; f < basis.size(); ++f)
          for (int q = 0; q < 3; ++q) {
            // A basis function is one flat array with three components per atom: for atom j = 2
            // and component q = 1 the index is 3 * 2 + 1 = 7.
            const std::complex<float> z = basis.Functions[static_cast<std::size_t>(f)][3 * j + static_cast<std::size_t>(q)];
            // The coefficients have passed through text, so they are compared within an absolute
            // margin: 0.50005 passes for 0.5, 0.5001 does not.
            EXPECT_NEAR(op.Basis_Real[0][static_cast<std::size_t>(f)][q], z.real(), 6e-5);
            EXPECT_NEAR(op.Basis_Imag[0][static_cast<std::size_t>(f)][q], z.imag(), 6e-5);
            // The threshold lies well above the comparison margin, so a tiny imaginary residue
            // does not count as a complex function.
            if (std::fabs(z.imag()) > 1e-3f) complex_seen = true;
          }
      }
    }
    // One clearly imaginary component in any irrep is enough. Without this check, the imaginary
    // comparisons could pass on zeros alone and the second case would prove nothing about complex
    // coefficients.
    if (std::string(cs.kvec).find("0.3") != std::string::npos) {
      EXPECT_TRUE(complex_seen);
    }
  }
}

}  // namespace
}  // namespace tools::somneth::testing

#endif
