#pragma once
// The CIF syntax the structure readers rely on, over lines held in memory:
// blank-separated values, values in apostrophes or double quotes (a quote
// closes only when a blank or the end of the line follows it), text fields
// between lines that begin with ";", comments from a "#" that begins a word,
// data items "_name value" (the value on the same line or the next), loops
// ("loop_", the item names, then the values row after row, over as many
// lines as they take) and data blocks ("data_" lines).  Item names are
// compared whole and without regard to case.
//
// Line indices are 0-based; a range [first, last] is inclusive.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbelin::formats {

// One value as written: its text (without quotes; the lines of a text field
// joined by "\n"), how it was written and the line where it begins.
struct Cif_Value {
  std::string text;
  bool quoted = false;
  bool text_field = false;
  int line = -1;
};

// A value that stands for "unknown" (?) or "not applicable" (.).
bool Cif_Null(const Cif_Value& value);

// A data item outside loops.  `raw` is the text of the value's line after the
// name (or the whole next line when the value stands there), without its
// comment: an unquoted symbol written with blanks (P 21/c) is whole there.
// `count` is the number of values on that line.
struct Cif_Item {
  std::string name;  // as written
  int line = -1;     // line of the name
  bool has_value = false;
  Cif_Value value;
  std::string raw;
  int count = 0;
};

// A loop: its item names (as written) and its rows, each with one value per
// name.  Values that do not fill a last row are dropped (`partial` counts
// them).
struct Cif_Loop {
  std::vector<std::string> names;
  std::vector<std::vector<Cif_Value>> rows;
  int first_line = -1;  // the "loop_" line
  int last_line = -1;   // the last line of its values
  int partial = 0;
  // Column of a name (whole, case ignored), -1 when absent.
  int Column(std::string_view name) const;
};

// The items and loops of lines [first, last], in file order.  The first
// "data_" line, when nothing but comments comes before it, opens the range's
// block; scanning stops at any other "data_" line.
struct Cif_Scan {
  std::vector<Cif_Item> items;
  std::vector<Cif_Loop> loops;
  // The first item of that name (case ignored), or null.
  const Cif_Item* Item(std::string_view name) const;
  // The first loop that holds the name, or null.
  const Cif_Loop* Loop(std::string_view name) const;
};
void Scan_Cif(std::span<const std::string> lines, int first, int last, Cif_Scan& scan);

// The values of one line (comments dropped), quoted ones without quotes.
std::vector<Cif_Value> Cif_Line_Values(std::string_view line, int line_index = -1);

// For each line, true when it lies inside a text field (its delimiting ";"
// lines included).
std::vector<bool> Cif_Text_Field_Lines(std::span<const std::string> lines);

// The data blocks of a CIF text: the 0-based line of every "data_" line
// outside text fields, and its block code (the text after "data_").
struct Cif_Block {
  int line = -1;
  std::string code;
};
std::vector<Cif_Block> Cif_Data_Blocks(std::span<const std::string> lines);

}  // namespace orbelin::formats
