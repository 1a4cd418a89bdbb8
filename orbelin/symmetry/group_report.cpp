/*
 * Writes a space-group record to a stream as fixed-column text. Report_SpaceGroup drives the other
 * writers: it prints the general fields, then the centring vectors where wanted, and ends with
 * either the full operator and Wyckoff lists or a short two-column operator list. Two-column lists
 * are first laid out on a Page in memory and then printed up to the last line reached. List
 * lengths are bounded by the containers as well as by the counts in the record.
 */
#include "orbelin/symmetry/group_report.h"

#include <algorithm>
#include <string>
#include <vector>

#include "orbelin/math/sorting.h"
#include "orbelin/symmetry/element_symbols.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace {

constexpr std::string_view site_letters = "abcdefghijklmnopqrstuvwxyz";
constexpr int page_lines = 192;

// Iw and F6.3 fields of the report, through the edit-descriptor writer
// (asterisks when a value does not fit).
std::string Int_Field(int v, int w) { return text::Write_I(v, w); }
std::string F63(float v) { return text::Write_F(v, 6, 3); }

// The result has exactly n characters, so longer text is cut; the column layout relies on this.
std::string Padded(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, std::min(n, s.size())));
  r.resize(n, ' ');
  return r;
}

// Writes text into line from the 1-based column col, the gap filled with
// blanks and earlier characters replaced.
void Put_At(std::string& line, std::size_t col, std::string_view text) {
  // After both resizes the line is col - 1 long, so whatever stood at col or beyond is lost, not
  // only the part under the new text. col must be at least 1, as the subtraction is unsigned.
  if (line.size() < col - 1) line.resize(col - 1, ' ');
  line.resize(col - 1);
  line += text;
}

// One two-column page: cells of 50 characters.
struct Page {
  std::vector<std::string> lines = std::vector<std::string>(page_lines, std::string(100, ' '));
  void Put(int line, bool right, std::string_view cell) {
    lines[static_cast<std::size_t>(line - 1)].replace(right ? 50 : 0, 50, Padded(cell, 50));
  }
};

}  // namespace

void Write_Wyckoff_Positions(int num_orbits, std::span<const Wyckoff_Position> orbits,
                             std::string_view symbol, std::ostream& out, bool sorted) {
  const int n = std::min<int>(num_orbits, static_cast<int>(orbits.size()));
  // A count of zero prints nothing at all, not even the heading.
  if (num_orbits == 0) return;
  std::vector<int> index(static_cast<std::size_t>(std::max(n, 0)));
  // Without sorting, the identity index keeps the positions in their given order.
  for (int i = 0; i < n; ++i) index[static_cast<std::size_t>(i)] = i;
  if (sorted && n > 0) {
    std::vector<int> counts(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      counts[static_cast<std::size_t>(i)] = orbits[static_cast<std::size_t>(i)].Num_Orbit;
    math::Sort_Index_I(counts, n, index);
  }
  out << '\n' << " => Special Wyckoff Positions for " << text::Trim_Right(symbol) << '\n';
  out << " \n";
  out << "    Multp     Site        Representative Coordinates (centring translations excluded)\n";
  // Runs from the last position down to the first, so letter a comes at the bottom. Letters follow
  // the place in index order, and places after the 26th are not printed.
  for (int p = std::min(n, static_cast<int>(site_letters.size())); p >= 1; --p) {
    const Wyckoff_Position& w =
        orbits[static_cast<std::size_t>(index[static_cast<std::size_t>(p - 1)])];
    std::string mult = Int_Field(w.Multiplicity, 3);
    std::string site = Padded(std::string(1, site_letters[static_cast<std::size_t>(p - 1)]), 12);
    const int c = std::min(w.Num_Orbit, Wyckoff_Position::max_orbit);
    // Rounds up to three coordinates a line: 4 texts take (4 + 2) / 3 = 2 lines.
    const int nlines = c > 0 ? (c + 2) / 3 : 0;
    for (int j = 0; j < nlines; ++j) {
      std::string line = "    " + mult;
      Put_At(line, 15, site);
      for (int s = 0; s < 3; ++s) {
        const int k = 3 * j + s;
        const std::string_view text =
            k < Wyckoff_Position::max_orbit
                ? std::string_view(w.Orbit_Text[static_cast<std::size_t>(k)])
                : std::string_view();
        // Cells start at columns 30, 50 and 70 but are 40 wide. Each Put_At cuts the cell before
        // it to 20 characters, so only the third keeps its full width.
        Put_At(line, static_cast<std::size_t>(30 + 20 * s), Padded(text, 40));
      }
      out << line << '\n';
      // Multiplicity and letter appear on the first line of a position only; blanks of equal width
      // keep the columns in place.
      mult = "   ";
      site = std::string(12, ' ');
    }
    out << " \n";
  }
}

void Write_Space_Group_Fields(const Spg_Record& spg, std::ostream& out) {
  out << " =>  Number of Space group: " << Int_Field(spg.Number, 3) << '\n';
  out << " => Hermann-Mauguin Symbol: " << text::Trim_Right(spg.HM_Symbol) << '\n';
  out << " =>            Hall Symbol: " << text::Trim_Right(spg.Hall_Symbol) << '\n';
  out << " =>   Table Setting Choice: " << text::Trim_Right(spg.Setting_Choice) << '\n';
  out << " =>           Setting Type: " << text::Trim_Right(spg.Setting_Type) << '\n';
  out << " =>         Crystal System: " << text::Trim_Right(spg.Crystal_System) << '\n';
  out << " =>             Laue Class: " << text::Trim_Right(spg.Laue_Class) << '\n';
  out << " =>            Point Group: " << text::Trim_Right(spg.Point_Group) << '\n';
  out << " =>        Bravais Lattice: " << text::Trim_Right(spg.Lattice_Letter) << '\n';
  out << " =>         Lattice Symbol: " << text::Trim_Right(spg.Lattice_Symbol) << '\n';
  out << " => Reduced Number of S.O.: " << Int_Field(spg.Num_Ops, 3) << '\n';
  out << " =>   General multiplicity: " << Int_Field(spg.Multiplicity, 3) << '\n';
  out << " =>         Centrosymmetry: " << text::Trim_Right(spg.Centrosymmetry) << '\n';
  out << " => Generators (exc. -1&L): " << Int_Field(spg.Num_Gen, 3) << '\n';
  static constexpr char axis[3] = {'x', 'y', 'z'};
  for (int i = 0; i < 3; ++i) {
    out << (i == 0 ? " =>        Asymmetric unit: " : std::string(28, ' '))
        << F63(spg.Asym_Unit[static_cast<std::size_t>(i)][0]) << " <= " << axis[i]
        << " <= " << F63(spg.Asym_Unit[static_cast<std::size_t>(i)][1]) << '\n';
  }
  // The centre is printed only for code 0; other codes leave the line out.
  if (spg.Centre_Code == 0)
    out << " =>              Centre at: "
        << text::Trim_Right(text::Vector_Fraction_Text(spg.Centre_Coord)) << '\n';
}

void Write_Centring_Vector_Lines(const Spg_Record& spg, std::ostream& out) {
  const bool is_z = text::Trim_Right(spg.Lattice_Letter) == "Z";
  const int nlat = std::min<int>(spg.Num_Lattice, static_cast<int>(spg.Centring_Vectors.size()));
  // For Z the count includes the first vector, while otherwise it is left out. The list below
  // starts at the second vector in both cases.
  if (is_z)
    out << " => Non-conventional Centring vectors:" << Int_Field(spg.Num_Lattice, 3) << '\n';
  else
    out << " => Centring vectors:" << Int_Field(spg.Num_Lattice - 1, 3) << '\n';
  Page page;
  int line = 1;
  for (int i = 2; i <= nlat && line <= page_lines; ++i) {
    const std::string text(text::Trim_Right(
        text::Vector_Fraction_Text(spg.Centring_Vectors[static_cast<std::size_t>(i - 1)])));
    const std::string cell = " => Latt(" + Int_Field(i - 1, 2) + "): " + text;
    // Odd numbers go left and even ones right, and the line advances only after a right cell.
    const bool right = (i - 1) % 2 == 0;
    page.Put(line, right, cell);
    if (right) ++line;
  }
  // A full page leaves line one past the end, hence the limit. After an even number of vectors, or
  // none, the last line printed is blank.
  line = std::min(line, page_lines);
  for (int l = 1; l <= line; ++l) out << page.lines[static_cast<std::size_t>(l - 1)] << '\n';
}

void Write_Operator_Symbol_Lines(const Spg_Record& spg, std::ostream& out) {
  out << '\n' << " => List of all Symmetry Operators and Symmetry Symbols" << '\n' << '\n';
  const int m = std::min<int>(spg.Multiplicity, static_cast<int>(spg.Sym_Op_Text.size()));
  for (int i = 1; i <= m; ++i) {
    const std::string& op = spg.Sym_Op_Text[static_cast<std::size_t>(i - 1)];
    // This call clears Symm_Error for each operator, so an error set before the report is gone
    // once a list has been written.
    const std::string symbol(text::Trim_Right(SymOp_Text_To_Symbol(op)));
    std::string line = " => SYMM(" + Int_Field(i, 3) + "): " + std::string(text::Trim_Right(op));
    // The prefix takes 15 characters, so an operator text longer than 34 is cut where the symbol
    // starts.
    Put_At(line, 50, "Symbol: " + symbol);
    out << line << '\n';
  }
}

// Only the presence of full counts, not its value: passing false still gives the long report.
void Report_SpaceGroup(const Spg_Record& spg, std::ostream& out, std::optional<bool> full) {
  out << "\n\n";
  out << "        Information on Space Group: \n";
  out << "        --------------------------- \n";
  out << '\n';
  Write_Space_Group_Fields(spg, out);

  if (text::Trim_Right(spg.Lattice_Letter) == "Z" || full.has_value())
    Write_Centring_Vector_Lines(spg, out);

  if (full.has_value()) {
    Write_Operator_Symbol_Lines(spg, out);
    Write_Wyckoff_Positions(std::min(spg.Num_Wyckoff, Spg_Record::max_wyckoff), spg.Wyckoff,
                            text::Trim_Right(spg.HM_Symbol), out, false);
    return;
  }

  out << '\n' << " => List of S.O. without inversion and lattice centring translations" << '\n';
  Page page;
  int line = 1;
  const int n = std::min<int>(spg.Num_Ops, static_cast<int>(spg.Sym_Op_Text.size()));
  for (int i = 1; i <= n; ++i) {
    const std::string cell =
        " => SYMM(" + Int_Field(i, 3) +
        "): " + std::string(text::Trim_Right(spg.Sym_Op_Text[static_cast<std::size_t>(i - 1)]));
    const bool right = i % 2 == 0;
    page.Put(line, right, cell);
    if (right) {
      ++line;
      // Two operators fill a line, so this is reached after 382 of them. The last line is kept for
      // the notice, and stopping here also keeps Put within the page.
      if (line == page_lines) {
        std::string& last = page.lines[static_cast<std::size_t>(line - 1)];
        last = std::string(text::Trim_Right(last)) + "   <= Maximum number of lines exhausted!";
        break;
      }
    }
  }
  for (int l = 1; l <= line; ++l)
    out << text::Trim_Right(page.lines[static_cast<std::size_t>(l - 1)]) << '\n';
}

}  // namespace orbelin::symmetry
