#pragma once
// The numor file format: a text file of 80-column lines divided into blocks.
// A block opens with a marker line whose first ten characters are one
// capital letter ten times (R, A, S, F, I, J or V) and runs to the line
// before the next marker line of any type, or to the end of the file.  Except
// for V, the line after the marker is a header of 8-column integer fields
// whose first fields give the block's counts; the block's text lines follow
// it, then its data lines:
//   R  header 1: numor, 2: text lines t, 3: a further value
//   A  header 1: characters c, 2: t; then ceil(c/80) character lines
//   S  header 1-4 and 6: values, 5: t
//   F  header 1: values N, 2: t; then N reals, five 16-column fields a line
//   I  header 1: N, 2: t; then N integers, ten 8-column fields a line
//   J  header 1: N, 2: t; then N integers, eight 10-column fields a line
//   V  no header: every line after the marker is text
// Numeric fields ignore blanks and read an all-blank field as 0; a real field
// without a decimal point takes its last eight digits as decimals.
//
// The readers check what the header announces against the block: text,
// character or data lines beyond the block's last line, data lines (or
// values on the last data line) beyond the announced count, and fields that
// are not numbers are errors that name the file, the line and the columns.
// Errors go to Instrm_Error; nothing else is reported.
//
// Line positions in this API are 0-based indices into Numor_Text::lines;
// messages give the 1-based line number of the file.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbelin::instrument {

inline constexpr std::size_t Numor_Line_Length = 80;

// The lines of a numor file (or of a stretch of one), 80 characters each.
struct Numor_Text {
  std::string file;                // names the file in messages
  std::vector<std::string> lines;  // exactly 80 characters each
  int first_line = 1;              // file line number of lines[0]
};

// A line as the readers see it: cut after column 80, blank-padded to 80, and
// NUL characters (the fill of some files) turned into blanks.
std::string Numor_Line(std::string_view line);
Numor_Text Numor_Text_From(std::string_view content, std::string file, int first_line = 1);
// Loads the file; false (and no lines) when it cannot be read.
bool Load_Numor_Text(const std::string& path, Numor_Text& text);

enum Block_Type { Block_R = 0, Block_A, Block_S, Block_F, Block_I, Block_J, Block_V };
inline constexpr int Block_Type_Count = 7;
// The marker letters in type order.
inline constexpr std::string_view Block_Letters = "RASFIJV";

// The type whose marker the line starts with; -1 when none.
int Marker_Type(std::string_view line);

// Blocks of each type, in type order.
using Block_Counts = std::array<int, Block_Type_Count>;
Block_Counts Count_Blocks(std::span<const std::string> lines);

struct Block_Span {
  int first = -1;  // the marker line
  int last = -1;   // the block's last line
};
struct Block_Positions {
  std::array<std::vector<Block_Span>, Block_Type_Count> blocks;  // in file order per type
  int count(int type) const {
    return static_cast<int>(blocks[static_cast<std::size_t>(type)].size());
  }
};
Block_Positions Locate_Blocks(std::span<const std::string> lines);

// What a block reader returns.
struct Numor_Block {
  int type = -1;
  std::array<int, 10> header{};   // the header fields a reader uses; 0 elsewhere
  std::vector<std::string> text;  // the text lines (80 characters each)
  int n_chars = 0;                // A: the character count
  std::string chars;              // A: the character lines joined (see Read_Block_A)
  int n_values = 0;               // F, I, J: header field 1 (0 when not positive)
  std::vector<int> ivalues;       // I, J
  std::vector<float> rvalues;     // F
};

// Each reader checks the marker of line `first` and reads the block
// first..last; false with Instrm_Error set on the first fault.  The error
// state is not cleared on entry, so the first fault of a numor stays.
bool Read_Block_R(const Numor_Text& text, int first, int last, Numor_Block& block);
// The character lines joined the way a text variable of `text_length`
// characters receives them: for each line, the text so far without its
// trailing blanks, then the 80-character line, then a line feed, cut to
// text_length.  With 80 characters the text is the first character line.
bool Read_Block_A(const Numor_Text& text, int first, int last, Numor_Block& block,
                  std::size_t text_length = Numor_Line_Length);
bool Read_Block_S(const Numor_Text& text, int first, int last, Numor_Block& block);
bool Read_Block_F(const Numor_Text& text, int first, int last, Numor_Block& block);
bool Read_Block_I(const Numor_Text& text, int first, int last, Numor_Block& block);
bool Read_Block_J(const Numor_Text& text, int first, int last, Numor_Block& block);
bool Read_Block_V(const Numor_Text& text, int first, int last, Numor_Block& block);

// Block `number` (from 1, as in "F6") of the type, read by its reader; a
// numor without that block is an error (" Block F6 missing ...").
bool Read_Numor_Block(const Numor_Text& text, const Block_Positions& positions, int type,
                      int number, Numor_Block& block, std::size_t text_length = Numor_Line_Length);

// Characters a..b (1-based, inclusive) of a text, blank-padded where the
// text is shorter; empty when b < a.
std::string Text_Columns(std::string_view text, int a, int b);

}  // namespace orbelin::instrument
