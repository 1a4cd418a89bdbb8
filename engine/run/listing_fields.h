#pragma once
// The number fields of the listing and the summary.  When a value does not
// fit its field, or fills it with a digit first (so that it would run into
// a value before it), the record is written blank-separated, the rule of
// the written control file: such a value after a blank, in the columns it
// needs.  No two values then run together and none is lost to asterisks.
// A value that fills its field after its minus sign keeps the columns of
// its format, which readers of the listing take by column.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "orbelin/text/edit_descriptors.h"

namespace engine::run {

std::string Listing_Formatted(std::string_view format, std::span<const orbelin::text::Edit_Value> values);
std::string Listing_Formatted(std::string_view format, std::initializer_list<orbelin::text::Edit_Value> values);
// One field Fw.d or Gw.d of such a record, written after text that may end
// in a digit; Iw (a deviation between parentheses) widened only when it
// would not fit.
std::string Field_F(double value, int width, int decimals);
std::string Field_G(double value, int width, int digits);
std::string Field_I(long long value, int width);

// A record of a file that is read back blank-separated (the reflection and
// Fourier files): as the format writes it, but a value that fills its field
// after a non-blank column, or would not fit it, is written after a blank in
// the columns it needs, so that no two values run together.
std::string Apart_Formatted(std::string_view format, std::span<const orbelin::text::Edit_Value> values);
std::string Apart_Formatted(std::string_view format, std::initializer_list<orbelin::text::Edit_Value> values);

}  // namespace engine::run
