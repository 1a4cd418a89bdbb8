#pragma once
// Free-format (list-directed) input of numbers: the values of a text
// separated by blanks, tabs or a comma (with blanks around it or not), as the
// data files of the suite write them.  Two commas with nothing between them
// give an empty item, which is not a number; so are "/" and any word.
//
// A real is [sign] digits [. digits] [exponent] or [sign] . digits
// [exponent]; the exponent is E, D or Q (either case) with an optional sign
// and digits, or a sign and digits alone (1.5+3 is 1500).  Infinities and
// not-a-number texts are refused, and so is a value outside the range of the
// target type.  An integer is [sign] digits within the range of int.
//
// Nothing here keeps state or touches an error state: each routine returns
// false on a fault and tells where it is.  Positions are 0-based.
#include <cstddef>
#include <istream>
#include <span>
#include <string>
#include <string_view>

namespace orbelin::text {

bool Parse_Real(std::string_view item, float& value);
bool Parse_Real(std::string_view item, double& value);
bool Parse_Integer(std::string_view item, int& value);

// The next item of text at or after pos: leading blanks and tabs are passed
// over, the item runs to the next blank, tab or comma, and pos moves past the
// separator that ends it (blanks, then at most one comma, then blanks).
// False, with pos at the end, when only blanks remain.  A comma with no value
// before it gives an empty item.
bool Next_List_Item(std::string_view text, std::size_t& pos, std::string_view& item);

// Reads values.size() reals (integers) from the start of the text.  `count`
// is the number read.  False when the text holds fewer values (count < size)
// or when an item is not a number; `bad` then is the item that failed (empty
// at the end of the text).  Items after the last value wanted are not looked
// at.
bool Read_List(std::string_view text, std::span<float> values, int& count,
               std::string_view* bad = nullptr);
bool Read_List(std::string_view text, std::span<int> values, int& count,
               std::string_view* bad = nullptr);

// Reads values.size() reals from the stream as one list-directed read: the
// values start on the next line and may run over several lines; what is left
// on the last line read is not looked at.  `count` is the number read.  False
// at the end of the stream before every value was read, or at an item that
// is not a number (`count` then says how many came before it).  `last`, when
// given, receives the last line read, and `lines` grows by the number of
// lines read.
bool Read_List_Records(std::istream& in, std::span<float> values, int& count,
                       std::string* last = nullptr, int* lines = nullptr);

// The number of blank-separated items of the text: 1 plus the places where a
// non-blank character follows a blank, after the leading blanks; 1 for a
// text of fewer than two characters after them, blank texts included (the
// count the UXD and XRDML readers take of a line of values).
int Count_Items(std::string_view text);

}  // namespace orbelin::text
