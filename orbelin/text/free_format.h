#pragma once
// The free-format reader.  Control and data files of the suite are written in
// free format, but their readers read each line through an explicit column
// format so that every field is checked before it is converted.  FindFMT takes
// the next data line, walks along it field by field as a descriptor such as
// "64fffffiiii" says (a word of at most 6 characters, one of at most 4, five
// reals, four integers), checks the characters of each field and writes the
// format that reads exactly those columns, for example
// "(a6,tr1,a4,f8.0,f9.0,...)".  The caller reads the line with that format
// (Read_Formatted of edit_descriptors.h).
//
// Every problem is reported in FreeFormat_Error: a code, the line number of
// the input and up to five report lines ready to be shown.
#include <array>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace orbelin::text {

struct Free_Format_State {
  static constexpr int max_report_lines = 5;
  static constexpr std::size_t report_length = 132;

  int error_code = 0;   // 0 none, -1 end of file, 1..12 FindFMT codes, < -100 read error
  int line_number = 0;  // number of the input line last taken
  int report_count = 0;  // report lines in use, 0 to 5
  // Of the last line analysed: the fields found on it (the descriptor's
  // fields beyond them read as 0 or blank) and the values left on it after
  // the descriptor's last field (not read).
  int fields_found = 0;
  int values_left = 0;
  std::array<std::string, max_report_lines> report;  // each at most 132 characters
};

// The state of the free-format reader module: one instance for the program,
// reached through the names below; orbelin::Owned_State (math/module_state.h)
// gives a run or a test its own.
struct Free_Format_Module_State {
  // The reader's state, shared by every caller; other readers also store codes
  // and report lines of their own in it.
  Free_Format_State FreeFormat_Error;
};
inline Free_Format_Module_State Free_Format_Module;
inline Free_Format_State& FreeFormat_Error = Free_Format_Module.FreeFormat_Error;

// Messages by error code + 2 (the entry of -2 serves every code below -1).
extern const std::array<std::string_view, 15> FindFMT_Messages;

void Init_Free_Format_Reader(int line_number = 0);
void Add_Line_Count(int n);

// Analyses one data line against the descriptor and writes the read format.
// With `unit` null the line is `line` as given; otherwise records are read
// from `unit` into `line`, lines that are empty or begin with "!" or "#" being
// skipped (and echoed, like the data line, to `echo` when given).
// `format_length` is the room of the format text; `unit_number` names the
// input in the end-of-file report.  The outcome is in FreeFormat_Error: with
// code 0 the caller reads `line` with `format`.
void FindFMT(std::istream* unit, std::string& line, std::string_view descriptor,
             std::string& format, std::ostream* echo = nullptr,
             std::size_t format_length = 512, int unit_number = 0);

// The engine's reader of one control-file line: FindFMT with a 512-character
// format.  Only records read from `unit` raise the line number; a line held
// in memory keeps it.
void Read_Free_Format_Line(std::istream* unit, std::string& line, std::string_view descriptor,
                           std::string& format, std::ostream* echo = nullptr,
                           int unit_number = 0);

// Writes the report lines of the current error code for the data line;
// `column` is the 1-based column of the offending character, 0 for none.
void Report_FindFMT_Error(std::string_view line, int column);

// The steps of FindFMT.  Field kinds: -1 integer, -2 real, 49 to 62 a word of
// at most kind - 48 characters, 0 past the descriptor or invalid.
// Advances `position` (0-based count of descriptor characters used) and
// returns the kind of the character there; an invalid one sets code 6.
int Next_Field_Kind(std::string_view descriptor, int& position);
// Consume one field of `line` after the `column` characters already used
// (up to `length`, the line's last non-blank column), advancing `column`.
// A word returns the columns skipped before it in `count` and its width in
// `kind`; a number returns its width in `count`.  A fault sets the error
// code of FreeFormat_Error and the 1-based column of the offending character
// in `bad_column`.
void Scan_Text_Field(int& kind, std::string& line, int length, int& column, int& count,
                     int& bad_column);
void Scan_Number_Field(int kind, std::string& line, int length, int& column, int& count,
                       int& bad_column);
// Appends the item of one field; code 9 when the format has no room left.
void Append_Format_Item(int kind, int count, std::string& format, std::size_t format_length);

// Number of character columns an explicit numeric format such as
// "(3F10.4,2X,I5)" describes; 0 and String_Error set for a format it cannot
// count.
void NumCol_from_NumFmt(std::string_view format_text, int& columns);

}  // namespace orbelin::text
