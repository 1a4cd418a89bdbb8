#pragma once
// Fortran-style edit descriptors: the one implementation through which the
// library writes and reads fixed-column text.
//
// A format text is a parenthesised list of items separated by commas, for
// example "(a6,tr1,a4,f8.0,3i5)" or "(3f10.4,2x,i5)".  Items:
//   [r]Iw[.m]    integer in w columns, at least m digits
//   [r]Fw.d      fixed point, d decimals
//   [r]Ew.d[Ee]  exponent form, d digits, e exponent digits
//   [r]Gw.d      general form: F when the magnitude suits, else E
//   [r]A[w]      text (w columns; without w the text's own length)
//   nX, TRn      skip n columns (blanks on output)
//   TLn, Tn      move left n columns, move to column n
//   'text'       literal text (output only)
//   /            next record (a new line on output)
//   r( ... )     a group repeated r times
// Letters may be of either case; blanks between items are ignored.
//
// Output follows the Fortran rules: numbers right-adjusted, a field of
// asterisks when a value does not fit its width.  Input treats blanks inside
// numeric fields as absent and an all-blank field as zero; an F field without
// a decimal point takes its last d digits as decimals; columns beyond the end
// of the record read as blanks.  When values remain after the last item, the
// whole format is used again from a new record.
//
// Errors (a malformed format, a field that is not a number) are reported in
// Edit_Error and never thrown.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orbelin/math/error_state.h"

namespace orbelin::text {

// The state of the edit-descriptor module: one instance for the program,
// reached through the names below; orbelin::Owned_State (math/module_state.h)
// gives a run or a test its own.
struct Edit_Module_State {
  Error_State Edit_Error;
};
inline Edit_Module_State Edit_Module;
inline Error_State& Edit_Error = Edit_Module.Edit_Error;
void Init_Err_Edit();

// One parsed item; a group holds its own items.
struct Edit_Item {
  char code = 0;  // 'I','F','E','G','A','X' (also TR),'L' (TL),'T','\'' (literal),'/','('
  int repeat = 1;
  int width = -1;  // -1: not given
  int digits = -1;  // d of F/E/G, m of I; -1: not given
  int exponent = -1;  // e of Ew.dEe; -1: not given
  std::string literal;
  std::vector<Edit_Item> group;
};

struct Edit_Format {
  std::vector<Edit_Item> items;
};

// Parses a format text; false and Edit_Error set when it is malformed.
bool Parse_Edit_Format(std::string_view text, Edit_Format& format);

// Single fields, as the descriptors Iw.m, Fw.d, Ew.dEe, Gw.d and Aw write them.
std::string Write_I(long long value, int width, int min_digits = -1);
std::string Write_F(double value, int width, int decimals);
std::string Write_E(double value, int width, int digits, int exponent_digits = -1);
std::string Write_G(double value, int width, int digits);
std::string Write_A(std::string_view value, int width = -1);

using Edit_Value = std::variant<int, long long, float, double, std::string_view>;

// Writes the values through the format; the records are separated by "\n".
// On a format error, or a value whose kind does not suit its descriptor, the
// result is what was written so far and Edit_Error is set.
std::string Write_Formatted(std::string_view format, std::span<const Edit_Value> values);
std::string Write_Formatted(std::string_view format, std::initializer_list<Edit_Value> values);

// Options of Write_Formatted for records that are read back blank-separated.
struct Write_Options {
  // A numeric value (I, F, E, G) that does not fit its field, or that fills
  // its field right after a non-blank column, is written after one blank in
  // the columns it needs (with the field's decimals) instead of as asterisks
  // or run together with the text before it; the items after it move right.
  bool blank_separated = false;
  // A single-precision real (F, E, G) whose text would not read back to the
  // same value is written with as many more digits as it needs (at most
  // nine more); when it then no longer fits its field it is a value too wide
  // for it (see blank_separated).
  bool exact_reals = false;
  // With exact_reals, the digits added stop where the value would fill its
  // field: a value that needs more is written with as many as leave a blank
  // before it, never wider than its field.
  bool exact_in_field = false;
  // Chooses the digits (d of Fw.d, Ew.d, Gw.d) of each real the options
  // do not settle otherwise, from its index among the values and its
  // descriptor: a result below 0 keeps the descriptor's.
  std::function<int(std::size_t index, const Edit_Item& item)> real_digits;
  // With blank_separated, a real whose field holds it only without the
  // zero before its point (".065" in F4.3) is written in full after one
  // blank, as a value too wide for its field.
  bool leading_zero = false;
  // Called for every value written: its index among the values, its
  // descriptor, the text written for it and whether it was widened.
  std::function<void(std::size_t index, const Edit_Item& item, std::string_view text,
                     bool widened)>
      on_value;
  // A negative zero in an F field is written with its minus sign ("-0.000"),
  // as a negative value that rounds to zero is, so that a text written and
  // read back is written the same.
  bool signed_zero = false;
};
std::string Write_Formatted(std::string_view format, std::span<const Edit_Value> values,
                            const Write_Options& options);

// The digits (d of the item's Fw.d, Ew.d or Gw.d) with which a
// single-precision real is written so that it reads back as the same value:
// the item's own when they do, else the fewest of up to nine more, else the
// item's own.  Written so, a value read from a text comes back as the
// shortest text that gives it (7.12, 0.0000657, not 7.1199994).
int Round_Trip_Digits(const Edit_Item& item, float value, bool signed_zero = false);

// Where a field read goes.  A text target receives the characters of its
// field without their trailing blanks.
using Edit_Target = std::variant<int*, long long*, float*, double*, std::string*>;

// Reads one record through the format into the targets, in order.  Returns
// false with Edit_Error set (naming the field and its columns) on a malformed
// format or a field that cannot be read; the targets before it are filled.
bool Read_Formatted(std::string_view record, std::string_view format,
                    std::span<const Edit_Target> targets);
bool Read_Formatted(std::string_view record, std::string_view format,
                    std::initializer_list<Edit_Target> targets);

// Single numeric fields of input, for callers that cut their own columns.
bool Read_I(std::string_view field, long long& value);
bool Read_F(std::string_view field, int decimals, double& value);

}  // namespace orbelin::text
