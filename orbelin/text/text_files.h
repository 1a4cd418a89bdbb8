#pragma once
// Text files held in memory and the keyword searches that the structure-file
// and data readers run over their lines.  A reader walks forward through a
// file by passing back the index of the line found as the start of its next
// search.  Errors go to String_Error.
//
// Line indices are 0-based; a search looks at lines start to end inclusive
// (and never past the last line).
#include <fstream>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbelin::text {

// The UTF-8 byte-order mark that some editors put at the start of a text
// file.  Every text file the suite reads is read from after it: the lines
// of a Line_Source, the files read here, the engine's input channels and
// every Text_Input.
inline constexpr std::string_view Byte_Order_Mark = "\xEF\xBB\xBF";
// Passes over a byte-order mark at the stream's position (its start); the
// stream is left as it was when none is there.
void Skip_Byte_Order_Mark(std::istream& in);
// The text without the byte-order mark it starts with, if any.
std::string_view Without_Byte_Order_Mark(std::string_view text);

// What a line reader does with the tabs of a line: blanks, where a tab
// separates fields, or kept, for the records of fixed columns, whose
// columns a tab would shift (Fixed_Column_Tab).
enum class Tabs { As_Blanks, Kept };
// The next line of a text stream as the readers take it: without its line
// end (the "\r" of a Windows line end dropped too) and with every tab a
// blank, for a tab stands where a blank separates fields.  False at the end
// of the stream.  The library's file reading (Read_File_Lines,
// Count_File_Lines) and the line readers of the programs take their lines
// through it.
bool Read_Text_Line(std::istream& in, std::string& line, Tabs tabs = Tabs::As_Blanks);
// Every tab of the text a blank.
void Tabs_As_Blanks(std::string& text);

// The 1-based column of the first tab within the first `columns` columns
// of a record of fixed columns that a field's characters follow there, 0
// when there is none.  Such a tab has no width a reader can know (one
// column, or as far as the next tab stop of the editor that wrote it), so
// the fields after it have no place: the readers of fixed columns refuse
// the record, naming its line and saying Fixed_Column_Tab_Text.  Tabs with
// only blanks after them among the columns, or after the last column read,
// shift nothing.
int Fixed_Column_Tab(std::string_view record, std::size_t columns);
std::string Fixed_Column_Tab_Text(int column);

// A text file opened for reading from after its byte-order mark.
class Text_Input : public std::ifstream {
 public:
  Text_Input() = default;
  explicit Text_Input(const std::string& path, std::ios::openmode mode = std::ios::in) { open(path, mode); }
  Text_Input(Text_Input&& other) : std::ifstream(std::move(other)) {}
  Text_Input& operator=(Text_Input&& other) {
    std::ifstream::operator=(std::move(other));
    return *this;
  }
  void open(const std::string& path, std::ios::openmode mode = std::ios::in) {
    std::ifstream::open(path, mode);
    if (is_open()) Skip_Byte_Order_Mark(*this);
  }
};

// The lines of a text file, in file order.
struct File_Lines {
  std::vector<std::string> lines;
};

// Number of lines of the file (0 for a missing file, without an error).
// With a marker, counting stops before the first line that begins, after its
// leading blanks, with the marker (case ignored).
int Count_File_Lines(const std::string& file_name, std::string_view marker = {});

// The first n lines of the file into `lines` (resized to n; lines the file
// does not have stay empty), as Read_Text_Line takes them and without
// trailing blanks.  A missing file sets String_Error.
void Read_File_Lines(const std::string& file_name, int n, std::vector<std::string>& lines);

// True when the two names denote one file: the same text, two paths of one
// existing file (links included), or, for a file not yet there, the same
// path once made absolute and normal.  A program that writes its results
// under a derived name checks with it that they would not replace its input.
bool Same_File(const std::string& a, const std::string& b);

// The text after the word that holds the keyword (found anywhere in a line,
// case ignored).  Lines that are blank or begin with "!" or the comment
// character are passed over.  `start` becomes the index of the line found;
// when none holds the keyword, `rest` is empty and `start` unchanged.
void Find_Key_Text(std::span<const std::string> lines, int& start, int end,
                   std::string_view keyword, std::string& rest, char comment = ' ');

// As Find_Key_Text, and the numbers of the rest (GETNUM) into the arrays.
void Find_Key_Numbers_Text(std::span<const std::string> lines, int& start, int end,
                           std::string_view keyword, std::string& rest, std::span<float> reals,
                           std::span<int> integers, int& count, char comment = ' ');

// The numbers after the keyword; `start` moves only when they were read
// without error.
void Find_Key_Numbers(std::span<const std::string> lines, int& start, int end,
                      std::string_view keyword, std::span<float> reals, std::span<int> integers,
                      int& count, char comment = ' ', std::string* rest = nullptr);

// The values with their uncertainties after the keyword; `start` moves only
// when they were read without error.
void Find_Key_Values_Sigma(std::span<const std::string> lines, int& start, int end,
                           std::string_view keyword, std::span<float> values,
                           std::span<float> sigmas, int& count, char comment = ' ');

}  // namespace orbelin::text
