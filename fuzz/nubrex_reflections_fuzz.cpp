// The ten reflection layouts of the reduction: the first byte chooses the
// layout and whether a cell, a wavelength, a propagation vector and a change
// of indexing are given; the rest is the reflection file.  Whatever the
// file, the reading ends with at least three reflections of positive
// intensity and sigma, every Laue reflection naming a vector of the file's
// list, or stops the run with a message.
// Links: tools_nubrex
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/tolerance.h"
#include "tools/nubrex/reflection_formats.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  tools::nubrex::Nubrex_Run r;
  std::ostringstream console, copy;
  r.out = &console;
  const int flags = data[0];
  r.run.data_kind = flags % 10;
  if ((flags / 10) % 2 == 0) {
    orbelin::crystal::Build_Crystal_Cell({5, 6, 7}, {90, 100, 90}, r.run.cell);
    r.run.cell_given = true;
  }
  if ((flags / 20) % 2 == 0) {
    r.run.lambda = 1.2f;
    r.run.wave_given = true;
  }
  r.run.kvec_given = (flags / 40) % 2 == 1;
  r.run.kvec = {0.5f, 0, 0};
  if ((flags / 80) % 2 == 1) {
    r.run.trans = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    r.run.trans_given = true;
  }
  orbelin::math::Set_Tolerance(0.01f);
  std::istringstream file(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  try {
    tools::nubrex::Read_Reflection_File(r, file, copy);
  } catch (const tools::nubrex::Nubrex_Stop&) {
    return 0;
  }
  check(r.table.n_refl() >= 3, "at least three reflections");
  for (const auto& x : r.table.rows) {
    check(x.intensity > 0 && x.sigma > 0, "positive intensity and sigma");
    check(x.ivk >= 0 && x.ivk <= r.table.n_kvec, "vector of the list");
  }
  check(r.table.n_kvec <= tools::nubrex::Max_Kvec_List, "at most 48 vectors");
  return 0;
}
