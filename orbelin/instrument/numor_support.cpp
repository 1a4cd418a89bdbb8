/*
 * Gives the numor readers their shared guards and text helpers. A guard returns true when the data
 * suffice; otherwise it puts one message in Instrm_Error through Fail and yields false, so a
 * caller can test and leave in one statement. The text helpers work on their arguments alone and
 * leave the error state untouched.
 */
#include "orbelin/instrument/numor_support.h"

#include "orbelin/instrument/numor_records.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::instrument::support {

bool Fail(std::string_view message) {
  Instrm_Error.set(message);
  return false;
}

std::string Field_Text(std::string_view text, std::size_t length) {
  return std::string(text::Trim_Right(text.substr(0, length)));
}

void Header_Text(std::string_view t, std::string& instrument, std::string& header) {
  instrument = Field_Text(Text_Columns(t, 1, 4), 12);
  header = Field_Text(Text_Columns(t, 5, 14) + "   " + Text_Columns(t, 15, 32), 32);
}

std::string Numor6(int numor) { return text::Write_I(numor, 6, 6); }

bool Has_Values(const Numor_Text& text, const Numor_Block& block, std::string_view name,
                int count) {
  if (block.n_values >= count) return true;
  return Fail(" Too few values in block " + std::string(name) + " (" +
              std::to_string(block.n_values) + ", at least " + std::to_string(count) +
              " needed), file: " + text.file);
}

bool Size_Fits(const Numor_Text& text, long long rows, long long cols) {
  if (rows < 0) rows = 0;
  if (cols < 0) cols = 0;
  // Ten values a line: a file of 100 lines has room for 1000. Each extent is compared with the
  // room before the product is formed, so huge extents from a damaged header cannot overflow rows
  // * cols.
  const long long room = 10LL * static_cast<long long>(text.lines.size());
  if (rows == 0 || cols == 0 || (rows <= room && cols <= room && rows * cols <= room)) return true;
  return Fail(" The numor header announces " + std::to_string(rows) + " x " + std::to_string(cols) +
              " values, more than the file holds, file: " + text.file);
}

bool Contains_No_Case(std::string_view text, std::string_view word) {
  return text::Upper_Case(text).find(text::Upper_Case(word)) != std::string::npos;
}

std::string_view Name_Part(std::string_view path) {
  const std::size_t k = path.find_last_of("/\\");
  return k == std::string_view::npos ? path : path.substr(k + 1);
}

bool Compressed_Name(std::string_view path) {
  return Name_Part(text::Trim_Right(path)).find(".Z") != std::string_view::npos;
}

std::string Instrument_Code(std::string_view instrument) {
  // Leading blanks go before the cut, so "  nx13b" gives "NX13" and not "NX".
  std::string code = text::Upper_Case(text::Adjust_Left(instrument));
  return std::string(text::Trim_Right(std::string_view(code).substr(0, 4)));
}

}  // namespace orbelin::instrument::support
