// The structure-viewer file of a phase: head (title, symmetry, cell and
// box, view and background), atom lines with their display texts, and the
// bond, connection and polyhedron lines copied from the atoms' texts.
#include <array>
#include <cstdlib>
#include <ostream>
#include <string>

#include "engine/search/viewer_file.h"
#include "engine/model/flag_codes.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace engine::search {

using orbelin::text::Trim_Right;
using orbelin::text::Upper_Case;
using orbelin::text::Write_F;
using model::Phase_Record;
using run::Run_Context;

namespace {

// A colour name with its red, green and blue parts between 0 and 1. The opacity is not stored
// here: colour_text adds it as a fixed fourth part of 1.00.
struct Colour {
  const char* name;
  float r, g, b;
};
// Searched from the last entry to the first, so that the longer names that
// end in a shorter one (DARKGREEN, SEAGREEN, DEEPPINK) are found first.
constexpr std::array<Colour, 19> Colours{{{"BLACK", 0.00f, 0.00f, 0.00f},
                                          {"WHITE", 1.00f, 1.00f, 1.00f},
                                          {"YELLOW", 1.00f, 1.00f, 0.00f},
                                          {"RED", 1.00f, 0.00f, 0.00f},
                                          {"GREEN", 0.00f, 1.00f, 0.00f},
                                          {"BLUE", 0.00f, 0.00f, 1.00f},
                                          {"GREY", 0.50f, 0.50f, 0.50f},
                                          {"VIOLET", 0.90f, 0.50f, 0.90f},
                                          {"CYAN", 0.00f, 1.00f, 1.00f},
                                          {"BROWN", 0.54f, 0.27f, 0.07f},
                                          {"DARKGREEN", 0.00f, 0.39f, 0.00f},
                                          {"SEAGREEN", 0.18f, 0.54f, 0.34f},
                                          {"ORANGE", 1.00f, 0.64f, 0.00f},
                                          {"SALMON", 0.97f, 0.50f, 0.44f},
                                          {"PINK", 1.00f, 0.75f, 0.79f},
                                          {"DEEPPINK", 1.00f, 0.08f, 0.57f},
                                          {"MAGENTA", 1.00f, 0.00f, 1.00f},
                                          {"PURPLE", 0.63f, 0.12f, 0.94f},
                                          {"GOLD", 1.00f, 0.84f, 0.00f}}};

// Makes the text exactly n characters long by cutting it or adding blanks, so that column numbers
// up to n are valid and a word at the end of the text is followed by blanks.
std::string padded(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, std::min(s.size(), n)));
  t.resize(n, ' ');
  return t;
}

// Characters from..to (1-based, inclusive) of a blank-padded text; empty
// when the range is empty.
std::string part(const std::string& s, std::size_t from, std::size_t to) {
  // An end past the text is cut back to its last character. With the 0 that position gives for an
  // absent mark, mark + 1 starts at the first character; for a mark in column 1, mark - 1 is 0 and
  // the result is empty.
  if (from < 1 || to < from || from > s.size()) return {};
  return s.substr(from - 1, std::min(to, s.size()) - from + 1);
}

// 1-based position of `what` in `s`, 0 when absent.
std::size_t position(const std::string& s, std::string_view what) {
  const std::size_t at = s.find(what);
  return at == std::string::npos ? 0 : at + 1;
}

// Four fields of five characters, for RED " 1.00 0.00 0.00 1.00". The leading blank belongs to the
// first field, so a keyword with its own blank is followed by two in the output.
std::string colour_text(const Colour& c) {
  return Write_F(c.r, 5, 2) + Write_F(c.g, 5, 2) + Write_F(c.b, 5, 2) + Write_F(1.0, 5, 2);
}

// The colour whose blank-padded name `search` holds, or null.
const Colour* find_colour(const std::string& search, std::size_t* at = nullptr) {
  for (auto c = Colours.rbegin(); c != Colours.rend(); ++c) {
    // The name has to be followed by blanks up to nine characters: RED at the end of a padded text
    // is found, but "COLOR RED 2" holds no match. Callers pass a padded text, and the comparison
    // is with upper-case names.
    const std::size_t p = position(search, padded(c->name, 9));
    if (p != 0) {
      if (at != nullptr) *at = p;
      return &*c;
    }
  }
  return nullptr;
}

// The view and background texts that the phase name carries.
void view_and_background(const std::string& name, std::string& view, std::string& bkg) {
  const std::string n132 = padded(name, 132);
  const std::string work = Upper_Case(n132);
  view.clear();
  bkg.clear();
  // A later key replaces the view of an earlier one. SVIEW stands behind VIEW because it contains
  // it: in "NaCl SVIEW 0 0 1" VIEW is found at 7, then SVIEW at 6, and the view keeps its S.
  for (const char* key : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"})
    if (const std::size_t p = position(work, key)) view = part(n132, p, 132);
  if (!Trim_Right(view).empty()) {
    // The view was cut from the name in its own case, so an upper-case BKG ends it, while "view 1
    // 0 0 bkg white" stays one view line. Without a view the search runs on the upper-case copy
    // and the background is taken from that copy.
    if (const std::size_t h = position(view, "BKG")) {
      bkg = part(view, h + 3, 132);
      view = part(view, 1, h - 1);
    }
  } else if (const std::size_t h = position(work, "BKG")) {
    bkg = part(work, h + 3, 132);
  }
}

}  // namespace

void Viewer_Cell_Lines(const Run_Context& rc, int n, std::ostream& out, bool keep_blanks) {
  const Phase_Record& ph = rc.Model.phase(n);
  const auto& cell = rc.Model.phase_pattern(n, 1).Phase_Cell;
  const std::string C = padded(ph.Cell_Info, 80);
  // The copy serves for the search alone. It has the same columns as C, so the positions found in
  // it cut the text out of C in its own case.
  const std::string U = Upper_Case(C);
  const std::size_t q = position(U, "BOX"), h = position(U, "#");
  std::string text;
  auto kept = [&](const std::string& s) { return keep_blanks ? s : std::string(Trim_Right(s)); };
  // With a BOX the cell text is what stands between # and BOX. "#DISPLAY box 0 1 0 1 0 1" has # at
  // 1 and BOX at 10, so columns 2 to 9 give DISPLAY; "#BOX ..." leaves an empty text. Without a #,
  // h is 0 and the text starts in column 1.
  if (q == 0 && h == 0)
    text = " DISPLAY MULTIPLE";
  else if (q == 0)
    text = kept(part(C, h + 1, 80));
  else
    text = kept(part(C, h + 1, q - 1));
  out << "CELL ";
  for (int i = 0; i < 3; ++i) out << Write_F(cell[static_cast<std::size_t>(i)], 12, 6);
  for (int i = 3; i < 6; ++i) out << Write_F(cell[static_cast<std::size_t>(i)], 9, 4);
  out << "  " << text << '\n';
  if (q == 0)
    out << "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 \n";
  else
    out << kept(part(C, q, 80)) << '\n';
}

namespace {

// The first cut drops the keyword, the second returns the operator, and a MSYM part behind it is
// not used: "  SYMM  -x,y+1/2,-z  MSYM u,v,w" gives "GENR -x,y+1/2,-z".
void generator_lines(const Phase_Record& ph, std::ostream& out) {
  for (const std::string& stored : ph.Symmetry_Lines) {
    std::string line = padded(orbelin::text::Adjust_Left(stored), 132);
    orbelin::text::Cut_First_Word(line);
    out << "GENR " << orbelin::text::Cut_First_Word(line) << '\n';
  }
  // The inversion at the origin and the centring translations of the symbol's first letter follow
  // as generators of their own. P and an empty symbol add none.
  if (ph.Cen == 2) out << "GENR -x,-y,-z\n";
  switch (ph.Symbol.empty() ? ' ' : ph.Symbol[0]) {
    case 'A': out << "GENR x,y+1/2,z+1/2\n"; break;
    case 'B': out << "GENR x+1/2,y,z+1/2\n"; break;
    case 'C': out << "GENR x+1/2,y+1/2,z\n"; break;
    case 'I': out << "GENR x+1/2,y+1/2,z+1/2\n"; break;
    case 'R': out << "GENR x+2/3,y+1/3,z+1/3\nGENR x+1/3 ,y+2/3,z+2/3\n"; break;
    // Two translations are enough for F: their sum (1, 1/2, 1/2) is the third one, (0, 1/2, 1/2),
    // up to a whole cell edge.
    case 'F': out << "GENR x+1/2,y+1/2,z\nGENR x+1/2,y,z+1/2\n"; break;
    default: break;
  }
}

}  // namespace

std::string Viewer_Display_Text(std::string_view atom_text, bool poly_ends) {
  const std::string T = padded(atom_text, 80);
  const std::string U = Upper_Case(T);
  const std::size_t h = position(U, "#"), b = position(U, "BOND"), c = position(U, "CONN"),
                    p = position(U, "POLY");
  // BOND decides when it is present, CONN without a BOND, and POLY without either. "# big  BOND O
  // O 1 2" has BOND at 8, so columns 2 to 7 remain; a BOND in column 1 with no # leaves nothing.
  const std::size_t end = b > 0 ? b - 1 : c > 0 ? c - 1 : (p > 0 && poly_ends) ? p - 1 : 80;
  // The display text is held in a 132-character working text: a colour name
  // at its end is followed by blanks.
  std::string D = padded(part(T, h + 1, end), 132);
  const std::string U2 = Upper_Case(D);
  // The name goes together with the text behind it. In "COLOR RED" the name is found at 7, so six
  // characters stay and the four numbers follow. A colour name in a text without COLOR is left as
  // it is.
  if (position(U2, "COLOR") != 0) {
    std::size_t q = 0;
    if (const Colour* colour = find_colour(U2, &q)) D = padded(D.substr(0, q - 1) + colour_text(*colour), 132);
  }
  return std::string(Trim_Right(D));
}

void Write_Viewer_File(Run_Context& rc, int n, int atom_offset, std::ostream& out, int mode) {
  const model::PCR_Model& m = rc.Model;
  const Phase_Record& ph = m.phase(n);
  if (mode > 0) {
    Write_Magnetic_Viewer_Block(rc, n, atom_offset, out, mode);
    return;
  }
  std::string view, bkg;
  view_and_background(ph.Name, view, bkg);
  out << Viewer_Banner << '\n';
  out << "!Title: " << (mode == -10 ? std::string(Trim_Right(ph.Name)) : padded(ph.Name, 164)) << '\n';
  if (mode == -10 && (ph.Isy == model::isy::Operators_Text || ph.Isy == model::isy::Shubnikov))
    generator_lines(ph, out);
  else
    out << "SPACEG " << padded(ph.Symbol, 20) << '\n';
  Viewer_Cell_Lines(rc, n, out);
  if (!Trim_Right(view).empty()) out << Trim_Right(view) << '\n';
  if (!Trim_Right(bkg).empty()) {
    // The padding gives a name at the end of the text the blanks that find_colour asks for. A name
    // replaces the whole background text; plain numbers match no name and go out as given.
    if (const Colour* colour = find_colour(padded(bkg, 132))) bkg = colour_text(*colour);
    out << "BKG " << Trim_Right(bkg) << '\n';
  }
  // A magnetic phase in its own file has its atoms in the block as MATOM lines, so the ATOM lines
  // below are not written for it.
  if (mode == -1) {
    Write_Magnetic_Viewer_Block(rc, n, atom_offset, out, mode);
    return;
  }
  for (int i = atom_offset + 1; i <= atom_offset + ph.Nat; ++i) {
    const model::Atom_Record& a = m.atom(i);
    std::string species = a.Typ;
    if (mode == -10 && (a.N_t == 1 || a.N_t == 3)) {
      // The element of a magnetic form-factor key: MFE3 gives FE, MV3 gives V.
      species = part(padded(a.Typ, 4), 2, 3);
      if (species.size() == 2 && std::isdigit(static_cast<unsigned char>(species[1]))) species.resize(1);
    }
    out << "ATOM " << padded(a.Label, 6) << "  " << padded(species, 4) << "  " << Write_F(a.P(model::Atom_Column::X), 9, 5)
        << Write_F(a.P(model::Atom_Column::Y), 9, 5) << Write_F(a.P(model::Atom_Column::Z), 9, 5) << "  " << Viewer_Display_Text(a.Comment) << '\n';
  }
  // A second pass puts these lines behind the last ATOM line. Keywords are found in the upper-case
  // copy but the line is cut from T, so atom labels keep their case; the blanks up to column 80
  // are written too.
  for (int i = atom_offset + 1; i <= atom_offset + ph.Nat; ++i) {
    const std::string T = padded(m.atom(i).Comment, 80);
    if (Trim_Right(T).empty()) continue;
    const std::string U = Upper_Case(T);
    for (const char* key : {"BOND", "CONN", "POLY"})
      if (const std::size_t p = position(U, key)) out << part(T, p, 80) << '\n';
  }
  if (mode == -10) Write_Magnetic_Viewer_Block(rc, n, atom_offset, out, mode);
}

orbelin::text::Own_Output_Test Viewer_File_Test() {
  using orbelin::text::Layout_Literal;
  // The first literal is the constant that Write_Viewer_File puts out, so a changed banner changes
  // what is recognised with it, and files that begin with the previous wording no longer match.
  return orbelin::text::Line_By_Line_Test(
      {{Layout_Literal(Viewer_Banner), Layout_Literal(Domain_Viewer_Banner) + "{#2}",
        Layout_Literal(Current_Structure_Title), Layout_Literal(Mode_Structure_Title) + "{#3}{*}",
        Layout_Literal(Irrep_Structure_Title) + "{*}"}});
}

}  // namespace engine::search
