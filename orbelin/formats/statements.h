#pragma once
// Line tools shared by the keyword readers of the module (QRL, SHELX and the
// control-file phase): statements are recognised by the first word of a line
// only, never by a keyword met elsewhere in it (a title that holds the word
// "cell" is not a cell statement).  Line indices are 0-based and a range
// [first, last] is inclusive; searches never pass the last line held.
#include <span>
#include <string>
#include <string_view>

namespace orbelin::formats {

// The first blank-delimited word of the line, and the text after it
// (left-adjusted, without trailing blanks).
std::string First_Word(std::string_view line);
std::string Text_After_First_Word(std::string_view line);

// True when the line is blank or its first non-blank character is "!" (or
// the comment character given).
bool Is_Comment_Or_Blank(std::string_view line, char comment = '!');

// True when the first word of the line begins with the keyword, case ignored.
bool Starts_Statement(std::string_view line, std::string_view keyword);

// The first line of [first, last] that is neither blank nor a comment and
// whose first word begins with the keyword (case ignored): its index, and in
// rest the text after that word; -1 and an empty rest when there is none.
int Find_Statement(std::span<const std::string> lines, int first, int last,
                   std::string_view keyword, std::string& rest);

// As Find_Statement, but the first word must equal the keyword (case
// ignored).
int Find_Instruction(std::span<const std::string> lines, int first, int last,
                     std::string_view keyword, std::string& rest);

}  // namespace orbelin::formats
