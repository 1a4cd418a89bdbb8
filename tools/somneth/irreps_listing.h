#pragma once
// The irreps of G_k brought to a standard form and listed.  Every operator's
// translation is moved into [0, 1) and every matrix is multiplied by the
// phase factor exp(2 pi i k.L) of the lattice shift L so applied; the
// operator texts, determinants and characters are stored.  The report shows
// the irreps numerically, element by element, and as one table in symbolic
// form with Seitz symbols over the columns and letters for the phases.
#include <string>
#include <string_view>
#include <vector>

#include "tools/somneth/records.h"

namespace tools::somneth {

// The distinct phases of the complex matrix elements, as the symbolic table
// names them: " a", "-a", " i", "-i" ...
struct Phase_Table {
  std::vector<float> Phases;        // turns, in the order met
  std::vector<std::string> Symbols;  // 2 characters each
  int Letters_Used = 0;
  // Registers phase p (turns); false when the 20 letters are used up.
  bool Register(float p);
  // Index of the first phase within 0.001 of p; 0 when the list is empty.
  std::size_t Find(float p) const;
};

// At most this many letters name the phases.
inline constexpr int Max_Phase_Letters = 20;

// The text of one matrix element in the numeric listing (" 1", "-i",
// " 0.5000-0.8660i"), under the global tolerance.
std::string Element_Text(float re, float im);

// The Seitz symbol {R|t} of an operator text and the text of its rotation
// from the reference list; also the symmetry-element symbol (int_symbol).
std::string Seitz_Symbol(std::string_view op_text, std::string_view rot_text,
                         std::string* int_symbol = nullptr);

// The standard form, the stored texts and characters, and both listings.
void List_Irreps(Somneth_Run& run);

}  // namespace tools::somneth
