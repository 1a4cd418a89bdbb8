/*
 * Reads short input texts into a job and checks the fields they set, or the message they leave in
 * the listing. Read_Input runs the reader on one text in a scratch folder and gathers the job and
 * the listing's lines in a Read_Result. The table test sends its texts through it one after
 * another; the data files named in the directives are written beforehand, because some cases turn
 * on whether a file is there. Two shorter tests cover what stays in the job after an error, and an
 * atom list that overflows.
 */
#include "fourier/ombrix/input_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "fourier/ombrix/command_line.h"
#include "fourier/ombrix/run_support_test.h"

namespace fourier::ombrix {
namespace {

using testing::Scratch_Folder;
using testing::Test_Run;

// The input text read into a job, and the listing's lines after the banner.
struct Read_Result {
  // Owns the run. job() hands out a reference into it, so the Read_Result must outlive any use of
  // that reference.
  std::unique_ptr<Test_Run> t;
  std::vector<std::string> messages;
  const Fourier_Job& job() const { return t->run.job; }
  bool error() const { return t->run.error; }
};

// Works in two steps because the listing is looked up through the run: r first takes the run with
// no messages, then the lines are fetched through r.t.
Read_Result Read_Input(const Scratch_Folder& dir, const std::string& text) {
  Read_Result r{testing::Read_Input_File(dir, text), {}};
  r.messages = testing::Listing_Lines_After_Banner(*r.t, dir);
  return r;
}

// The directives one at a time: what each sets, and the error each gives for
// a wrong form (the reading stops at the first error).
TEST(InputFile, Directives) {
  Scratch_Folder dir;
  // These files must be in place before the first case runs, since a directive that names an
  // absent file is refused.
  dir.Write("data.fou", "1 0 0 1 1 0\n");
  dir.Write("atoms.atm", "Fe 0 0 0\n");
  dir.Write("Map.MEM", "x\n");
  struct Case {
    std::string text;
    // A "*" means that an error is expected but its wording is left open.
    std::string message;  // "" when the text is accepted
    // Called for accepted texts only; null when there is nothing further to check.
    std::function<void(const Fourier_Job&)> check;
  };
  const std::string fou = "data.fou", atm = "atoms.atm", mem = "Map.MEM";
  // In the column_map cases the position in the array is the quantity and the value is its 1-based
  // column, 0 when absent. With "h k l fobs sigma" the array holds 4 at index 3 for fobs and 5 at
  // index 5 for sigma. With "h k l a b phase" the phase puts 6 at index 6, while a and b put 4 and
  // 5 at indices 7 and 8.
  const Case cases[] = {
      {"titl\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.title, Default_Title); }},
      {"Title  Lead SULPHATE map\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.title, "Lead SULPHATE map"); }},
      {"cell 5 6 7 90 95 90\n", "",
       [](const Fourier_Job& j) {
         EXPECT_TRUE(j.cell_given);
         EXPECT_FLOAT_EQ(j.cell.Lengths[1], 6.0f);
       }},
      {"cell 5 6 7 90 95\n", "Cell Parameters in Input File", nullptr},
      {"f000\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.f000, 0.0f); EXPECT_EQ(j.scale, 1.0f); }},
      {"f000 120 0.5\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.f000, 120.0f); EXPECT_EQ(j.scale, 0.5f); }},
      {"f000 1 2 3\n", "F000 Parameters in Input File", nullptr},
      {"spgr p 21/c\n", "",
       [](const Fourier_Job& j) {
         // The symbol is stored in capitals although the text has small letters; 14 is the space
         // group number of P 21/c.
         EXPECT_EQ(j.spg_symbol, "P 21/C");
         EXPECT_EQ(j.spg.Number, 14);
       }},
      {"spgr P 63/m m c\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.spg.Multiplicity, 24); }},
      {"spgr Q 9\n", "*", nullptr},
      {"spgr P 21/c\natom Pb1234 0.1 0.25 0.2 0.5\natom S 0 0 0\natom O 0.1 0.2 0.3 1 2\n", "",
       [](const Fourier_Job& j) {
         // ASSERT rather than EXPECT, because the lines below index the list and a shorter one
         // would be read past its end.
         ASSERT_EQ(j.atoms.Count, 3);
         // Labels are cut to four characters, so Pb1234 becomes Pb12.
         EXPECT_EQ(j.atoms.Atoms[0].Label, "Pb12");
         EXPECT_EQ(j.atoms.Atoms[0].Chem_Symbol, "Pb");
         EXPECT_EQ(j.atoms.Atoms[0].Occ, 0.5f);
         // On an inversion centre: multiplicity 2 of 4, the occupancy the site's share.
         EXPECT_EQ(j.atoms.Atoms[1].Mult, 2);
         EXPECT_EQ(j.atoms.Atoms[1].Occ, 0.5f);
         EXPECT_EQ(j.atoms.Atoms[2].Occ, 1.0f);  // five numbers: none given
       }},
      {"atom 12 0 0 0\n", "Name of the atom not found", nullptr},
      {"atom Pb 0 0\n", "Coordinates of the atom are wrong", nullptr},
      {"four fobs msf\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.synthesis_type, 1); EXPECT_TRUE(j.signed_fobs); }},
      {"fourier fobs sflist\n", "", [](const Fourier_Job& j) { EXPECT_TRUE(j.list_sf); }},
      {"four patt fcsq\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.synthesis_type, 5); }},
      {"four patt\n", "Patterson type wrong", nullptr},
      {"four user\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.synthesis_type, 6); }},
      {"four aabb\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.synthesis_type, 6); }},
      {"four fcalc\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.synthesis_type, 2); }},
      {"four fsq\n", "Fourier Synthesis Type Wrong", nullptr},
      // The name of the density file keeps its case.
      {"four fobs mem " + mem + "\n", "",
       [&](const Fourier_Job& j) {
         // The case after this one asks for map.mem and expects a refusal, so the test needs a
         // file system that tells capitals from small letters.
         EXPECT_TRUE(j.use_mem);
         EXPECT_EQ(j.mem_file, mem);
       }},
      {"four fobs mem map.mem\n", "File with Maximum Entropy Density doesn't exist!", nullptr},
      {"tran matr 1 0 0 0 1 0 0 0 1\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.u_matrix[2][2], 1.0f); }},
      {"tran matr 1 2 3\n4 5 6\n7 8 9\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.u_matrix[1][2], 6.0f); }},
      {"tran matr\n1 2 3\n4 5\n", "Invalid format for transformation U matrix", nullptr},
      {"tran matr 1 2\n", "In U transformation matrix", nullptr},
      {"tran matr 1 2 3\n4 5 6\n", "Reading the Matrix...", nullptr},
      {"refl sran 0.6 0.1\n", "",
       [](const Fourier_Job& j) {
         // The two limits may come in either order: 0.6 0.1 still gives the smaller as s_min.
         EXPECT_EQ(j.s_min, 0.1f); EXPECT_EQ(j.s_max, 0.6f);
         EXPECT_TRUE(j.s_min_given && j.s_max_given && j.limits_given);
       }},
      {"refl sigm 3\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.sigma_cut, 3.0f); EXPECT_FALSE(j.s_max_given); }},
      {"refl smax\n", "Write the value for Smax", nullptr},
      {"refl sran 1\n", "You must write the values for (Smax-Smin) range", nullptr},
      {"refl dmin 1\n", "In reflections limits", nullptr},
      {"grid 64 64 30\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.grid, (std::array<int, 3>{64, 64, 30})); }},
      {"grid 64 64\n", "In Grid values", nullptr},
      {"form h k l fobs sigma\n", "",
       [](const Fourier_Job& j) { EXPECT_EQ(j.column_map, (std::array<int, 9>{1, 2, 3, 4, 0, 5, 0, 0, 0})); }},
      {"form h k l a b phase\n", "",
       [](const Fourier_Job& j) { EXPECT_EQ(j.column_map, (std::array<int, 9>{1, 2, 3, 0, 0, 0, 6, 4, 5})); }},
      {"form h k l\n", "", [](const Fourier_Job& j) { EXPECT_TRUE(j.format_given); }},
      {"form\n", "You are using an incorrect format for reading data...", nullptr},
      {"form hk l fo\n", "In the format instructions", nullptr},
      {"file bin maps/Result\n", "",
       [](const Fourier_Job& j) {
         // The extension is added to the given name, and the folder part is kept.
         EXPECT_EQ(j.binary_file, "maps/Result.bin");
         EXPECT_TRUE(j.write_binary);
       }},
      {"file bin\n", "",
       [](const Fourier_Job& j) {
         // Without a name the file is called after the input file, job.inp.
         EXPECT_EQ(j.binary_file, "job.bin");
         EXPECT_TRUE(j.write_binary);
       }},
      {"file atom " + atm + "\nfile fou " + fou + "\n", "",
       [&](const Fourier_Job& j) {
         // Mode 3 means both files were named, in whichever order the lines come; a reflections
         // file alone gives mode 1.
         EXPECT_EQ(j.file_mode, 3);
         EXPECT_EQ(j.reflections_file, fou);
       }},
      {"file fou " + fou + "\nfile atom " + atm + "\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.file_mode, 3); }},
      {"file fou " + fou + "\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.file_mode, 1); }},
      // A reflection file line without a name is refused: there is no file to read.
      {"file fou\n", "Opening the HKL - F's Data File:", nullptr},
      {"file fou none.fou\n", "Opening the HKL - F's Data File: none.fou", nullptr},
      {"atom Fe 0 0 0\nfile atom " + atm + "\n", "Atom command incompatible with atoms file", nullptr},
      {"file atom\n", "Opening the ATM Data File:", nullptr},
      {"file hkl x\n", "In File command...", nullptr},
      {"scan 10\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.peaks_wanted, 10); EXPECT_TRUE(j.search_peaks); }},
      {"scan\n", "You need indicate the number of peaks to found...", nullptr},
      {"list dist 2.5 1.0\nlist atom\n", "",
       [](const Fourier_Job& j) {
         // The distances are sorted like the reflection limits, and the two list lines add up:
         // code 3 asks for both the distances and the atoms in the cell.
         EXPECT_EQ(j.dist_min, 1.0f); EXPECT_EQ(j.dist_max, 2.5f); EXPECT_EQ(j.list_code, 3);
         EXPECT_EQ(j.dist_angle, 0.0f);
       }},
      {"list dist 0.6 2.6 100\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.dist_angle, 100.0f); }},
      {"list dist 2\n", "In List Dist values", nullptr},
      {"list bonds\n", "In List command...", nullptr},
      {"endx\n", "Unknown command name: endx", nullptr},
      {"END\nbad line\n", "", nullptr},
      {"! comment\n\n   scan 3\n", "", [](const Fourier_Job& j) { EXPECT_EQ(j.peaks_wanted, 3); }},
      // Characters beyond column 80 are not read.
      {"titl " + std::string(75, 'a') + "bbbbbbbbbbbbbbbbbbbbbbbbb\n", "",
       [](const Fourier_Job& j) { EXPECT_EQ(j.title, std::string(75, 'a')); }},
  };
  for (const Case& c : cases) {
    // Names the input text in a failure report, as the cases share the same check lines.
    SCOPED_TRACE(c.text);
    const Read_Result r = Read_Input(dir, c.text);
    if (c.message.empty()) {
      EXPECT_FALSE(r.error());
      // The streamed messages[0] is evaluated only when the expectation fails, that is, when there
      // is at least one message.
      EXPECT_TRUE(r.messages.empty()) << r.messages[0];
      if (c.check) c.check(r.job());
    } else {
      EXPECT_TRUE(r.error());
      // Exactly one line shows that nothing was reported after the first error. The assertion also
      // guards messages[0] below; if it fails, the remaining cases are not run.
      ASSERT_EQ(r.messages.size(), 1u);
      // The message, then where it was found (tested below).
      if (c.message != "*") {
        // rfind with position 0 tests for a prefix. The bracket follows the message directly, so a
        // case must give the whole wording and not just its beginning; the line number after it is
        // not compared.
        EXPECT_EQ(r.messages[0].rfind(" => Message Error: " + c.message + " (job.inp, line ", 0), 0u)
            << r.messages[0];
      }
    }
  }
}

// What was set before the error stays: scan 2 is kept, grid fails for want of a third number, and
// scan 5 is never reached, so peaks_wanted is 2 and not 5.
TEST(InputFile, TheFirstErrorStopsTheReading) {
  Scratch_Folder dir;
  const Read_Result r = Read_Input(dir, "scan 2\ngrid 8 8\nscan 5\n");
  EXPECT_TRUE(r.error());
  EXPECT_EQ(r.job().peaks_wanted, 2);
}

// Overflow is a warning and not an error: the surplus atom is dropped, the first 800 stay and the
// run goes on.
TEST(InputFile, TheAtomListIsFullAt800) {
  Scratch_Folder dir;
  std::string text;
  // One atom more than the list holds, labelled C0 to C800, so exactly one is skipped and one
  // message is expected.
  for (int i = 0; i < 801; ++i) text += "atom C" + std::to_string(i) + " 0.1 0.2 0.3\n";
  const Read_Result r = Read_Input(dir, text);
  EXPECT_FALSE(r.error());
  EXPECT_EQ(r.job().atoms.Count, 800);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], " => You have exceeded the maximum number of atoms, skipping...");
}

}  // namespace
}  // namespace fourier::ombrix
