#pragma once
// The library's basic text routines: case conversion, blanks, words,
// substrings and file paths, and numbers written as the texts crystallographic
// output uses (fractions such as +1/2, values with their uncertainty such as
// 5.4321(15)).
//
// Texts are std::string without trailing blanks; where a routine is given a
// blank-padded text it works on the part up to the last non-blank character.
// Character positions in this API are 0-based.
#include <span>
#include <string>
#include <string_view>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::text {

// The state of the string module: one instance for the program, reached through
// the names below; orbelin::Owned_State (math/module_state.h) gives a run or a
// test its own.
struct String_Module_State {
  // Error state of the text module, shared by its parsers and file readers.
  Error_State String_Error;
};
inline String_Module_State String_Module;
inline Error_State& String_Error = String_Module.String_Error;
void Init_Err_String();

// The text without its trailing blanks (Trim_Right, and Trim_Right_String
// as a string of its own); without its leading blanks; without its leading
// and trailing blanks (Trim, and Adjust_Left as a string of its own).  Only
// the blank ' ' counts: tabs and line ends stay.
std::string_view Trim_Right(std::string_view text);
std::string Trim_Right_String(std::string_view text);
std::string_view Trim_Left(std::string_view text);
std::string_view Trim(std::string_view text);
std::string Adjust_Left(std::string_view text);
// As Trim_Left and Trim with the tab counted as a blank too.
std::string_view Trim_Left_Blanks_Tabs(std::string_view text);
std::string_view Trim_Blanks_Tabs(std::string_view text);
// The text without leading blanks and tabs and without trailing blanks,
// tabs, carriage returns and line feeds (a typed field or a format).
std::string_view Trim_Spacing(std::string_view text);

std::string Upper_Case(std::string_view text);
std::string Lower_Case(std::string_view text);
void Upper_Case_InPlace(std::string& text);
void Lower_Case_InPlace(std::string& text);
std::string Remove_Blanks(std::string_view text);

// Removes the first blank-delimited word from the line and returns it; the
// line becomes what follows, left-adjusted and without trailing blanks (its
// size is the rest length).  A blank line gives an empty word and stays as
// it is.  Only blanks separate words.
std::string Cut_First_Word(std::string& line);

// The words of the line into `words` (a word in double quotes may hold
// blanks), each cut to `word_length` characters; `count` is the number
// stored.  Clears String_Error; sets it on unbalanced quotes and when the
// line holds more words than `words` has room for (then `count` is the size
// of `words`).
void Split_Words(std::string_view line, std::span<std::string> words, int& count,
                 std::size_t word_length = std::string::npos);

// Non-overlapping occurrences of the pattern (trailing blanks dropped).
// A blank pattern occurs nowhere.
int Count_Substring(std::string_view text, std::string_view pattern);
// 0-based start positions of every occurrence, overlapping ones included,
// into `positions`; sets String_Error when there are more than it holds.
void Substring_Positions(std::string_view text, std::string_view pattern,
                         std::span<int> positions, int& count);

std::string Text_Before_Last(std::string_view text, std::string_view pattern);
std::string Text_After_Last(std::string_view text, std::string_view pattern);
// The folder part of a path: the text before its last "/" or "\".
std::string Path_Folder(std::string_view path);
std::string File_Extension(std::string_view path, bool with_dot = true);

// Replaces every occurrence of `search` in `text` by `replacement`; a blank
// search text changes nothing.  `warning` is cleared, and set only when a
// replacement that keeps creating new occurrences makes the text grow
// without end (the replacement then stops).
void Replace_Substring(std::string& text, std::string_view search, std::string_view replacement,
                       std::string& warning);

// Numbers as texts: integers, fractions n/m, or fixed-point decimals.
std::string Vector_Fraction_Text(const Vec3F& v);
std::string Vector_Fraction_Text10(const Vec3F& v);
std::string Short_Fraction_Text(float x);
std::string Fraction_Text(float x);

// "value(uncertainty)" with the uncertainty in the last digits of the value;
// `length` is the room the caller gives the text.
std::string Value_Sigma_Text(float value, float sigma, std::size_t length = 20);

}  // namespace orbelin::text
