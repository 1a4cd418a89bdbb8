#pragma once
// Small parsers of crystallographic input: linear expressions in three
// symbols (x-y, -a/2+b), settings of new axes and origin (a-b,a+b,c;1/2,0,0),
// the blank-separated numbers of a line, and numbers with their standard
// uncertainty in parentheses (5.4321(3)).  Errors go to String_Error.
//
// Output arrays are the caller's: a routine never stores more than they hold
// and reports an overflow in String_Error.  Positions are 0-based.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::text {

using Symbol_Set = std::array<char, 3>;

// A coefficient or a stand-alone number without blanks: "" and "+" give 1,
// "-" gives -1, "n/m" a quotient, anything else a number.
void Parse_Coefficient(std::string_view text, float& value);

// Positions of the separator outside double-quoted parts.
void Separator_Positions(std::string_view text, char separator, std::span<int> positions,
                         int& count);

// Coefficients of the three symbols in a linear expression of any number of
// terms; terms without a symbol (constants) are ignored.  A coefficient
// stands before its symbol, a denominator after it ("2x/3"); anything else
// after the symbol ("3b4") is refused.
void Parse_Linear_Term(std::string_view expression, Vec3F& coefficients, const Symbol_Set& symbols);

// Three comma-separated expressions into the rows of a matrix.
void Parse_Three_Components(std::string_view text, Mat3F& matrix, const Symbol_Set& symbols);

// New axes and origin shift, in either order around the separator.  `codes`
// holds the three symbols and the separator.
void Parse_Setting_Text(std::string_view text, Mat3F& matrix, Vec3F& origin,
                        std::string_view codes = "abc;");

// The numbers of a line (digits, ".", "-" and "E" only): reals and their
// integer parts.
void GETNUM(std::string_view line, std::span<float> reals, std::span<int> integers, int& count);

// Values with optional uncertainties in parentheses.
void Values_Sigma_From_Line(std::string_view line, std::span<float> values, std::span<float> sigmas,
                            int& count);

namespace detail {
// The same two, for the library's own use: the outcome in the status, and
// String_Error left as it is.
Status GETNUM(std::string_view line, std::span<float> reals, std::span<int> integers, int& count);
Status Values_Sigma_From_Line(std::string_view line, std::span<float> values,
                              std::span<float> sigmas, int& count);
}  // namespace detail

}  // namespace orbelin::text
