/*
 * Checks the QRL input dialog at two levels. The PdfPanels tests call the text functions directly
 * and compare what goes in with what comes back. The PdfDialog test queues button presses and
 * field values in a script, then calls Prepare_PDF_Input, whose event loop consumes them; the
 * files written to the test folder and the recorded message boxes are the evidence. Its openings
 * share one PDF_Input_State, so their order matters.
 */
#include "plotter/pdf_input.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison.
std::string Read_All(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// getline drops the line feeds, and a final one adds no empty last entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// One text covers the cases: a CR LF end, an empty and a blank line that vanish, a line feed kept
// inside quotes, 140 characters cut to 132, and a last line without an end.
TEST(PdfPanels, SplitLinesAtEitherLineEndAndKeepTheLastLine) {
  const std::string long_line(140, 'x');
  EXPECT_EQ(Split_Text_Lines("Atom A\r\n\r\n  \nAtom \"b\nc\" d\n" + long_line + "\nAtom Z"),
            (std::vector<std::string>{"Atom A", "Atom \"b\nc\" d", std::string(132, 'x'), "Atom Z"}));
}

TEST(PdfPanels, PanelsOfAStructureParseBackToIt) {
  PDF_Input_State pdf;
  // Commas, blanks and numbers without a decimal point are mixed on purpose; Fill_PDF_Panels must
  // return them in fixed columns.
  pdf.cell_text = " 5.4321, 5.4321 7.1234 90 90 120";
  pdf.group_text = "  P 63/m m c";
  pdf.atom_text =
      "atom Fe1 Fe3+ 0.33333 0.66667 0.25 0.5 1.0\r\n"
      "  ATOM O1 O2- 0.1 0.2 0.3 0.8 0.5\r\nU_IJ 0.01 0.02 0.03 0.001 0.002 0.003\r\n";
  std::string message;
  ASSERT_TRUE(Parse_PDF_Panels(pdf, message)) << message;
  // Three lines but two atoms: the U_IJ line belongs to O1 and makes it anisotropic.
  ASSERT_EQ(pdf.atoms.Count, 2);
  EXPECT_EQ(pdf.atoms.Atoms[1].Thermal_Kind, "aniso");
  Fill_PDF_Panels(pdf);
  EXPECT_EQ(pdf.cell_text, "     5.43210     5.43210     7.12340   90.0000   90.0000  120.0000");
  EXPECT_EQ(pdf.group_text, "P 63/m m c");
  // The species Fe3+ and O2- come back as the bare symbols Fe and O, since the panel shows two
  // characters at most.
  EXPECT_EQ(Split_Text_Lines(pdf.atom_text),
            (std::vector<std::string>{
                "Atom Fe1  Fe    0.33333  0.66667  0.25000  0.50000  1.00000",
                "Atom O1  O     0.10000  0.20000  0.30000  0.80000  0.50000",
                "u_ij        0.010000    0.020000    0.030000    0.001000    0.002000    0.003000"}));
  // Parsing the generated texts a second time must give the same numbers, which shows that the
  // column widths lose nothing for these values.
  PDF_Input_State again = pdf;
  ASSERT_TRUE(Parse_PDF_Panels(again, message));
  EXPECT_EQ(again.atoms.Atoms[1].Aniso, pdf.atoms.Atoms[1].Aniso);
  EXPECT_EQ(again.atoms.Atoms[0].X, pdf.atoms.Atoms[0].X);

  // Five numbers instead of six, and words instead of numbers.
  for (const char* bad_cell : {"5 5 5 90 90", "a b c"}) {
    PDF_Input_State p = pdf;
    p.cell_text = bad_cell;
    EXPECT_FALSE(Parse_PDF_Panels(p, message));
    EXPECT_EQ(message, "Error reading the cell parameters!");
  }
  PDF_Input_State p = pdf;
  p.atom_text = "Atom Fe1 Fe3+ x y z\n";
  EXPECT_FALSE(Parse_PDF_Panels(p, message));
  EXPECT_EQ(message, "Error reading the atoms panel!");
}

using PdfDialog = Shell;

TEST_F(PdfDialog, CancelKeepsTheDefaultsAndAnImportIsWrittenWithItsSettings) {
  Plotter_State& st = Start();
  PDF_Input_State pdf;
  std::string name = "x";
  int run = 5;
  // Presses are queued before the call because Prepare_PDF_Input returns only when its loop ends.
  script().Button(PDF_Dialog, 2);
  Prepare_PDF_Input(st, pdf, name, run);
  EXPECT_EQ(name, " ");
  EXPECT_EQ(run, 0);
  // The defaults were put into the fields only, so after Cancel the settings array is still zero.
  EXPECT_EQ(pdf.settings, (std::array<float, 8>{}));

  const std::string qrl = folder_.file("fe.qrl",
                                       "TITLE Fe\nCell 5.4321 5.4321 7.1234 90 90 120\nSpgr P 63/m m c\n"
                                       "Atom Fe1 Fe3+ 0.3333 0.6667 0.25 0.4 1.0\n");
  script().File(qrl);
  script().Button(PDF_Dialog, 1681);
  // The pairs set fields before the press: the output name in 1707 and the X-rays button 1701.
  // Button 1708 is Run, hence the run request of -1 below.
  script().Button(PDF_Dialog, 1708, {{1707, folder_.path() + "/out.qrl"}, {1701, "1"}});
  Prepare_PDF_Input(st, pdf, name, run);
  EXPECT_EQ(run, -1);
  EXPECT_EQ(name, folder_.path() + "/out.qrl");
  EXPECT_TRUE(Boxes().empty());
  const std::vector<std::string> lines = Lines(Read_All(name));
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Title   QRL-file imported from file:" + qrl);
  EXPECT_NE(Read_All(name).find("Fe1"), std::string::npos);
  // The settings block is the last seven lines, whatever number of lines Write_QRL puts before it.
  const std::vector<std::string> tail(lines.end() - 7, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"!        Rmin    Rstep     Rmax ", "PDF_R    0.5000   0.0100  20.0000",
                                            "QMAX    30.0000", "DAMP     0.0120", "BROAD    0.0200",
                                            "DELTAS   0.1000   0.2000", "JOBTYPE X-rays"}));

  // The next opening starts from what this one read back; a bad atoms
  // panel keeps the dialog open.
  script().calls.clear();
  script().Button(PDF_Dialog, 1706, {{1687, "Atom Fe1 Fe3+ x\n"}});
  // The first press is refused and the loop goes on, so this second one is served in the same
  // opening.
  script().Button(PDF_Dialog, 1706, {{1687, "Atom Fe1 Fe3+ 0 0 0 0.5 1\n"}, {1707, folder_.path() + "/b.qrl"}});
  Prepare_PDF_Input(st, pdf, name, run);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Error reading the atoms panel!"});
  // Button 1706 saves without asking for a run.
  EXPECT_EQ(run, 0);
  EXPECT_EQ(Lines(Read_All(folder_.path() + "/b.qrl"))[0], "Title   QRL-file created by Drevant:");
  // The choice of X-rays was made in the previous opening and is restored from pdf.radiation.
  EXPECT_EQ(Lines(Read_All(folder_.path() + "/b.qrl")).back(), "JOBTYPE X-rays");

  // Saved over the structure file it was imported from: the user's file is
  // kept as NAME.bak and a box says so; over a file of the dialog's own, no
  // copy is made.
  const std::string users = Read_All(qrl);
  script().calls.clear();
  script().Button(PDF_Dialog, 1706, {{1707, qrl}});
  script().Button(PDF_Dialog, 1706, {{1707, folder_.path() + "/b.qrl"}});
  Prepare_PDF_Input(st, pdf, name, run);
  EXPECT_EQ(Read_All(qrl + ".bak"), users);
  EXPECT_EQ(Lines(Read_All(qrl))[0], "Title   QRL-file created by Drevant:");
  EXPECT_EQ(Boxes(), std::vector<std::string>{" => " + qrl + " is replaced: the old file is kept as " + qrl + ".bak"});
  EXPECT_FALSE(std::filesystem::exists(folder_.path() + "/b.qrl.bak"));
}

}  // namespace
}  // namespace plotter
