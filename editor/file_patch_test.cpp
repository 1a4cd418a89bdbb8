#include "editor/file_patch.h"

#include <gtest/gtest.h>

#include <string>

namespace editor {
namespace {

// A file as the user wrote it, the editor's writing of it, and the same
// writing after an edit: the patch is the user's file with the edit.
TEST(File_Patch, TheUsersFileWithTheChangesOfTheModel) {
  const std::string read =
      "Title\n"
      "! the user's note\n"
      "   1 2\n"
      "!Atom  x      y\n"
      "Fe   0.18  104.2\n"
      "O    0.5   0.25\n"
      "! Limits\n"
      "   1   0.0   1.0   x_Fe\n"
      "   2   0.0   1.0   y_Fe\n";
  const std::string base =
      "Title\n"
      "   1   2   0\n"
      "!Atom      x        y\n"
      "Fe     0.18000 104.199997\n"
      "O      0.50000  0.25000\n"
      "! Limits for selected parameters\n"
      "   1      0.0000      1.0000  x_Fe\n"
      "   2      0.0000      1.0000  y_Fe\n";
  struct Case {
    const char* what;
    std::string now, patched;
  };
  const Case cases[] = {
      {"nothing changed", base, read},
      {"one value edited: the others keep their digits and columns, the wider one a blank before it",
       "Title\n   1   2   0\n!Atom      x        y\nFe     0.20000 104.199997\nO      0.50000  0.25000\n"
       "! Limits for selected parameters\n   1      0.0000      1.0000  x_Fe\n   2      0.0000      1.0000  y_Fe\n",
       "Title\n! the user's note\n   1 2\n!Atom  x      y\nFe 0.20000 104.2\nO    0.5   0.25\n! Limits\n"
       "   1   0.0   1.0   x_Fe\n   2   0.0   1.0   y_Fe\n"},
      {"an atom added: the writer's line at its place",
       "Title\n   1   2   0\n!Atom      x        y\nFe     0.18000 104.199997\nO      0.50000  0.25000\n"
       "S      0.10000  0.20000\n! Limits for selected parameters\n   1      0.0000      1.0000  x_Fe\n"
       "   2      0.0000      1.0000  y_Fe\n",
       "Title\n! the user's note\n   1 2\n!Atom  x      y\nFe   0.18  104.2\nO    0.5   0.25\nS      0.10000  0.20000\n"
       "! Limits\n   1   0.0   1.0   x_Fe\n   2   0.0   1.0   y_Fe\n"},
      {"a limit dropped: its list keeps its heading",
       "Title\n   1   2   0\n!Atom      x        y\nFe     0.18000 104.199997\nO      0.50000  0.25000\n"
       "! Limits for selected parameters\n   2      0.0000      1.0000  y_Fe\n",
       "Title\n! the user's note\n   1 2\n!Atom  x      y\nFe   0.18  104.2\nO    0.5   0.25\n! Limits\n"
       "   2   0.0   1.0   y_Fe\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Patched_Text(read, base, c.now, Patch_Form::Whole), c.patched) << c.what;
  // The writer's own text with the file's digits for the values it holds
  // as the file had them, each number keeping its right edge.
  EXPECT_EQ(Patched_Text(read, base, cases[1].now, Patch_Form::Digits),
            "Title\n   1   2   0\n!Atom      x        y\nFe     0.20000      104.2\nO          0.5     0.25\n"
            "! Limits for selected parameters\n   1         0.0         1.0  x_Fe\n   2         0.0         1.0  y_Fe\n");
}

// A heading the writer wrote as the file has it and writes otherwise now
// gives way to the new one, in its place: a layout changed with the model,
// a list numbered anew when the one before it went.  The user's own
// comment and the file's digits stay.
TEST(File_Patch, AHeadingTheWriterChangedFollowsTheModel) {
  struct Case {
    const char* what;
    std::string read, base, now, patched;
  };
  const Case cases[] = {
      {"another layout", "Title\n! the user's note\n!Scale  Shape\n 1.5 2\n", "Title\n!Scale  Shape\n   1.500   2.000\n",
       "Title\n!Sc1  Sc2\n   1.500   2.000\n", "Title\n! the user's note\n!Sc1  Sc2\n 1.5 2\n"},
      {"the first of two lists gone", "Title\n!--\n! phase 1\n A 1.0\n!--\n! phase 2\n B 2.0\n",
       "Title\n!--\n! phase 1\n A 1.000\n!--\n! phase 2\n B 2.000\n", "Title\n!--\n! phase 1\n B 2.000\n",
       "Title\n!--\n! phase 1\n B 2.0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Patched_Text(c.read, c.base, c.now, Patch_Form::Whole), c.patched) << c.what;
}

// Windows line ends and a last line without its end are kept; a line the
// writer adds goes in with the file's line end.
TEST(File_Patch, TheFilesLineEndsStay) {
  const std::string read = "Title\r\n 1.50\r\n 7", base = "Title\n   1.500\n   7\n";
  EXPECT_EQ(Patched_Text(read, base, base, Patch_Form::Whole), read);
  EXPECT_EQ(Patched_Text(read, base, "Title\n   1.500\n   8\n   9\n", Patch_Form::Whole), "Title\r\n 1.50\r\n 8\r\n   9\r\n");
}

}  // namespace
}  // namespace editor
