// Trovik's satellite-file reader, the echo of what it read and, on a small
// grid, the search itself, on arbitrary text.  What the reader accepts must
// give a grid within the searched limit and no value that is no number in
// the results; the search runs on at most 4096 grid points (the divisions
// cut down for the run) and a few thousand parents, so that every input
// ends in time.
// Links: tools_trovik
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/trovik/satellites.h"
#include "tools/trovik/search.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// No "nan" or "inf" in a text written by the program, but for the title
// line, which echoes the input.
bool Only_Numbers(const std::string& text) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(" => Title:", 0) == 0) continue;
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (line.find("nan") != std::string::npos || line.find("inf") != std::string::npos) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tools::trovik;
  if (size > 8192) return 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  Search_Setup setup;
  Satellite_List list;
  std::string message;
  if (!Read_Satellite_Lines(lines, setup, list, message)) return 0;
  Check(setup.commensurate_only || Grid_Points(setup) <= Max_Grid_Points);
  for (int i = 0; i < list.count(); ++i) {
    const auto u = static_cast<std::size_t>(i);
    Check(std::isfinite(list.sobs[u]) && list.sobs[u] > 0.0f);
    Check(std::isfinite(list.position[u]) && std::isfinite(list.error[u]));
  }
  std::ostringstream results, console;
  Write_Echo(setup, list, results, console);

  // The search with small limits.
  for (int& n : setup.divisions) n = std::min(n, 15);
  setup.nsol = std::clamp(setup.nsol, 1, 50);
  const Parent_Limits m = Parent_Index_Limits(setup.cell, list.sobs.back());
  Check(m.h >= 0 && m.k >= 0 && m.l >= 0);
  const double parents = (2.0 * m.h + 1) * (2.0 * m.k + 1) * (2.0 * m.l + 1);
  if (parents > 5000) return 0;
  Search_Result result;
  Search_Propagation_Vector(setup, list, console, results, result);
  Check(Only_Numbers(results.str()));
  return 0;
}
