#pragma once
// Steps the numor readers share: the header text of an A block, checked
// access to the values of a block, the six-digit numor text of the messages,
// and the bound that keeps an array announced by a header within what the
// file can hold.  Internal to the instrument-data group.
#include <cstddef>
#include <string>
#include <string_view>

#include "orbelin/instrument/numor_blocks.h"

namespace orbelin::instrument::support {

// Sets Instrm_Error to the message; false.
bool Fail(std::string_view message);

// The text cut to its field length, without trailing blanks.
std::string Field_Text(std::string_view text, std::size_t length);

// instrument = T(1:4), header = T(5:14) + three blanks + T(15:32).
void Header_Text(std::string_view t, std::string& instrument, std::string& header);

// The numor as six digits with leading zeros (asterisks beyond 999999).
std::string Numor6(int numor);

// True when `block` (named, e.g. "F1") holds at least `count` values;
// otherwise Instrm_Error names the block, the counts and the file.
bool Has_Values(const Numor_Text& text, const Numor_Block& block, std::string_view name, int count);

// True when an array of rows x cols values announced by a header can be
// filled from the file (every value takes at least 8 columns, ten a line);
// otherwise Instrm_Error says so.  Negative extents count as 0.
bool Size_Fits(const Numor_Text& text, long long rows, long long cols);

// Whether `text` contains `word`, letters compared without regard to case.
bool Contains_No_Case(std::string_view text, std::string_view word);

// The name part of a path: what follows its last "/" or "\".
std::string_view Name_Part(std::string_view path);

// A numor file name is compressed when its name part holds ".Z" (case
// sensitive, anywhere: "012345.Z", "012345.Zip").
bool Compressed_Name(std::string_view path);

// The instrument code of a dispatcher: leading blanks removed, upper case,
// first four characters, trailing blanks removed.
std::string Instrument_Code(std::string_view instrument);

}  // namespace orbelin::instrument::support
