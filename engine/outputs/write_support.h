#pragma once
// Small pieces shared by the writers of this group: integer fields in a row,
// values written a fixed number per line, and a read of the reflection table.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/run/work_arrays.h"

namespace engine::outputs {

// The integers, each right-adjusted in `width` columns, in one text.
std::string Int_Fields(const std::vector<int>& values, int width);

// Items 1..n written `per_line` to a line; an empty list still writes one
// empty line, as a formatted write of no values does.
void Write_Rows(std::ostream& out, int n, int per_line, const std::function<std::string(int)>& item);

// The Fw.d and Iw fields of Write_F and Write_I (the same texts, asterisks
// for a value that does not fit), appended to a line without building
// strings of their own: the writers of long point loops use them.
void Append_F(std::string& line, double value, int width, int decimals);
void Append_I(std::string& line, long long value, int width);
// The same fields written at `at` (width characters), returning the end.
char* Put_F(char* at, double value, int width, int decimals);
char* Put_I(char* at, long long value, int width);

// REFS(r, c, n) of the work arrays, read without changing them.
inline float Refs(const run::Work_Arrays& a, std::size_t r, std::size_t c, std::size_t n) {
  return a.REFS_data[((n - 1) * 6 + (c - 1)) * a.refs_rows + (r - 1)];
}

}  // namespace engine::outputs
