// The Fourier reflection files the engine writes, in every layout of its
// Fou switch, read whole by Ombrix: the program reads each line of the
// file's first phase, with the values of the columns its format names, and
// stops at the next phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "fourier/ombrix/run_support_test.h"
#include "orbelin/geometry/map_file.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::ombrix {
namespace {

#ifdef QUORVANE_QVRN
using testing::Scratch_Folder;
using testing::Test_Run;

// The reflection lines of the first phase of a .fou file, as its numbers.
std::vector<std::vector<double>> First_Phase_Lines(const std::vector<std::string>& lines) {
  std::vector<std::vector<double>> out;
  for (const std::string& line : lines) {
    if (line.find("Phase no.:") != std::string::npos) {
      if (!out.empty()) break;
      continue;
    }
    std::istringstream in(line);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    if (!v.empty()) out.push_back(v);
  }
  return out;
}

// The control file of a bundled example with its Fou switch set; the
// switches' line follows the heading that names them.
std::string With_Fou(const std::string& pcr, int fou) {
  const std::string head = "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  const std::size_t at = pcr.find(head);
  if (at == std::string::npos) return {};
  const std::size_t start = at + head.size(), end = pcr.find('\n', start);
  std::istringstream in(pcr.substr(start, end - start));
  std::string line;
  int k = 0;
  for (std::string w; in >> w; ++k) {
    if (k == 9) w = std::to_string(fou);
    line += std::string(4 - std::min<std::size_t>(w.size(), 4), ' ') + w;
  }
  return pcr.substr(0, start) + line + pcr.substr(end);
}

// The bundled example `code` run by the engine in `dir` with its Fou switch
// set: its Fourier reflection file and the template of the Fourier program.
void Run_Engine(const Scratch_Folder& dir, const std::string& code, int fou) {
  const std::string source = std::string(QUORVANE_EXAMPLES) + "/" + code + "/" + code;
  const std::string pcr = With_Fou(testing::Read_File(source + ".pcr"), fou);
  ASSERT_FALSE(pcr.empty());
  dir.Write(code + ".pcr", pcr);
  dir.Write(code + ".dat", testing::Read_File(source + ".dat"));
  const std::string command =
      "cd '" + dir.path().string() + "' && '" QUORVANE_QVRN "' " + code + " < /dev/null > qvrn_screen.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.Read("qvrn_screen.txt");
}

TEST(EngineFourierFiles, EveryLayoutTheEngineWritesIsReadWhole) {
  struct Layout {
    const char* example;
    int fou;
    const char* form;  // the file's columns, when the engine's template names none
    int fo_column;     // the 1-based column of the modulus Ombrix takes for fo, 0 for none
  };
  const Layout layouts[] = {{"pbso4", 1, "h k l fc phase fo sigma", 6},
                            {"pbso4", -1, "h k l fc phase fo sigma", 6},
                            {"pbso4", 2, "h k l fo sigma", 4},
                            {"pbso4", -2, "h k l fo sigma", 4},
                            {"pbso4", 3, "", 6},
                            {"pbso4", -3, "", 6},
                            {"pbso4", 4, "", 4},
                            {"pbso4", -4, "", 4},
                            {"pbso4", 6, "", 0},
                            {"pbso4", -6, "", 0},
                            {"pbso4", 7, "h k l fo sigma", 4},
                            {"mnf2", 4, "", 4}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(std::string(l.example) + " with Fou " + std::to_string(l.fou));
    Scratch_Folder dir;
    const std::string code = l.example;
    Run_Engine(dir, code, l.fou);
    if (HasFatalFailure()) return;
    const auto expected = First_Phase_Lines(dir.Lines(code + ".fou"));
    ASSERT_GT(expected.size(), 10u);
    // The engine's own template for Ombrix where it names the columns, as
    // the user runs it; else an input of the file's columns.
    if (*l.form) {
      dir.Write(code + ".inp", "Titl  PbSO4\nCell  8.4868 5.4013 6.9646 90 90 90\nSpgr P n m a\nFourier Fobs\n"
                               "File  fou " + code + ".fou\nForm    " + std::string(l.form) + "\nEnd\n");
    } else {
      ASSERT_NE(dir.Read(code + ".inp").find("Form    "), std::string::npos) << dir.Read(code + ".inp");
    }
    Test_Run t;
    ASSERT_EQ(t.Main_In(dir, {code}), 0) << t.screen.str() << dir.Read(code + ".fout");
    const auto& read = t.run.refl.records;
    ASSERT_EQ(read.size(), expected.size()) << dir.Read(code + ".fout");
    for (std::size_t i = 0; i < read.size(); ++i) {
      const auto& e = expected[i];
      ASSERT_EQ(read[i].h, (Vec3I{static_cast<int>(e[0]), static_cast<int>(e[1]), static_cast<int>(e[2])})) << i;
      if (l.fo_column > 0) {
        ASSERT_NEAR(read[i].fo, e[static_cast<std::size_t>(l.fo_column - 1)], 1e-3) << i;
      }
    }
  }
}

// The map of a run of Ombrix on the input `inp` (the engine's template, or
// it edited) in `dir`, read from the binary map file the run writes.
std::vector<float> Map_Of(const Scratch_Folder& dir, const std::string& code, const std::string& inp) {
  dir.Write(code + ".inp", inp);
  Test_Run t;
  EXPECT_EQ(t.Main_In(dir, {code}), 0) << t.screen.str() << dir.Read(code + ".fout");
  std::ifstream in(dir / (code + ".bin"), std::ios::binary);
  orbelin::geometry::Map_File_Record record;
  std::vector<float> density;
  std::string message;
  EXPECT_TRUE(orbelin::geometry::Read_Map_File(in, record, density, message)) << message;
  return density;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A file of the coefficients A and B (Fou 6: the observed moduli with their
// phases; -6: the calculated A and B) gives, through the engine's own
// template, the map that the file of moduli and phases (Fou 4) gives for the
// observed and the calculated synthesis.
TEST(EngineFourierFiles, TheTemplateOfAFileOfCoefficientsGivesTheMapOfTheirModuliAndPhases) {
  const std::string code = "pbso4";
  Scratch_Folder moduli;
  Run_Engine(moduli, code, 4);
  if (HasFatalFailure()) return;
  const std::string inp4 = moduli.Read(code + ".inp");
  const std::vector<float> observed = Map_Of(moduli, code, inp4);
  const std::vector<float> calculated = Map_Of(moduli, code, Replaced(inp4, "Fourier Fobs", "Fourier Fcal"));
  ASSERT_FALSE(observed.empty());
  for (const auto& [fou, expected] : {std::pair{6, &observed}, std::pair{-6, &calculated}}) {
    SCOPED_TRACE("Fou " + std::to_string(fou));
    Scratch_Folder dir;
    Run_Engine(dir, code, fou);
    if (HasFatalFailure()) return;
    const std::vector<float> map = Map_Of(dir, code, dir.Read(code + ".inp"));
    ASSERT_EQ(map.size(), expected->size()) << dir.Read(code + ".inp");
    float top = 0.0f, worst = 0.0f;
    for (std::size_t i = 0; i < map.size(); ++i) {
      top = std::max(top, std::abs((*expected)[i]));
      worst = std::max(worst, std::abs(map[i] - (*expected)[i]));
    }
    // The files' four decimals of moduli, phases and coefficients.
    EXPECT_LT(worst, 1e-3f * top) << dir.Read(code + ".inp");
  }
}
#endif

}  // namespace
}  // namespace fourier::ombrix
