/*
 * Builds the fixed-column text blocks that the distance listings have in common and sends them to
 * the caller's stream. Fixed cuts or pads a text so that later columns stay in place.
 * Listing_Operator_Count sets how many operators a listing applies, and Write_Inversion_Note
 * prints the part of that range above Num_Ops, so numbers in the note agree with those in the
 * neighbour lines. No state is kept between calls.
 */
#include "orbelin/geometry/listing_lines.h"

#include <algorithm>
#include <vector>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::geometry::listing {

std::string Fixed(std::string_view text, std::size_t n) {
  std::string s(text.substr(0, n));
  s.resize(n, ' ');
  return s;
}

// Four reduced operators give 4 when Centre_Code is 1 and 8 otherwise. The clamp keeps the count
// within Sym_Op, so operator numbers up to it can be used as indices.
int Listing_Operator_Count(const symmetry::Spg_Record& group) {
  const int n = group.Centre_Code == 1 ? group.Num_Ops : 2 * group.Num_Ops;
  return std::clamp(n, 0, static_cast<int>(group.Sym_Op.size()));
}

void Write_Inversion_Note(std::ostream& out, const symmetry::Spg_Record& group, bool blank_before) {
  const int first = group.Num_Ops + 1, last = Listing_Operator_Count(group);
  if (group.Centre_Code == 1 || last < first) return;
  if (blank_before) out << '\n';
  out << " => Symmetry operators combined with inversion centre:\n";
  std::vector<std::string> lines;
  std::string line;
  for (int n = first; n <= last; ++n) {
    const std::string symbol(text::Trim_Right(group.Sym_Op_Text[static_cast<std::size_t>(n - 1)]));
    const std::string entry = " => SYMM(" + text::Write_I(n, 2) + "): " + symbol;
    // The parity of the operator number picks the half, not its place in the note. With one
    // reduced operator the note starts at 2, so the left half stays blank and the entry begins in
    // column 36.
    if (n % 2 == 1) {
      line = entry;
    } else {
      // The right half begins in column 36, or after a left entry that ran
      // beyond its half.
      line.resize(std::max<std::size_t>(35, line.empty() ? 35 : line.size() + 1), ' ');
      line += entry;
      lines.push_back(Fixed(line, std::max<std::size_t>(80, line.size())));
      line.clear();
    }
  }
  // Twice Num_Ops is even, so a left entry without a partner remains only when the clamp ends the
  // range on an odd number.
  if (!line.empty()) lines.push_back(Fixed(line, std::max<std::size_t>(80, line.size())));
  for (const std::string& l : lines) out << l << '\n';
  if (lines.size() < 12) out << std::string(80, ' ') << '\n';
}

void Write_Atom_Header(std::ostream& out, float dmax, std::string_view label, const Vec3F& x0,
                       std::string_view heading) {
  const std::string dashes = "    " + std::string(67, '-');
  out << "\n\n" << dashes << '\n';
  out << text::Write_Formatted("(a,f8.4,a,a,3f8.4)", {"    Distances less than", dmax,
                                                      "  to atom: ", label, x0[0], x0[1], x0[2]})
      << '\n';
  out << dashes << "\n\n\n\n\n" << heading << "\n\n\n";
}

void Write_Angle_Header(std::ostream& out, std::string_view label, const Vec3F& x0) {
  const std::string dashes = "   " + std::string(55, '-');
  out << "\n\n"
      << dashes << '\n'
      << text::Write_Formatted("(a,a,3f8.4)",
                               {"   -  Angles around atom: ", label, x0[0], x0[1], x0[2]})
      << '\n'
      << dashes << "\n\n";
}

void Write_Neighbour_Line(std::ostream& out, int i, int k, int op, std::string_view name_i,
                          std::string_view name_k, float d, const Vec3F& pos, const Vec3F& t,
                          std::string_view symbol) {
  // With six-character names the padded translation covers columns 72 to 111, and t85 moves back
  // into it. A fraction text of up to 13 characters ends before the operator symbol starts.
  out << text::Write_Formatted(
             "(a,3I4,a,a,a,a,a,f9.4,a,3F8.4,a,t85,a)",
             {" ", i, k, op, "  (", name_i, ")-(", name_k, "):", d, "   ", pos[0], pos[1], pos[2],
              "  " + Fixed(text::Vector_Fraction_Text(t), 40), text::Trim_Right(symbol)})
      << '\n';
}

}  // namespace orbelin::geometry::listing
