// The reduction's control file after its three fixed lines, twin-law blocks
// included, and the set-up of the twin law it gives: any text is read or
// stops the run with a message, never a crash; a twin law has a type of 1
// to 4 and at most 24 domains.
// Links: tools_nubrex
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/nubrex/control_file.h"
#include "tools/nubrex/twin_laws.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tools::nubrex::Nubrex_Run r;
  std::ostringstream console, listing;
  r.out = &console;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    tools::nubrex::Read_Control_Keywords(r, in, 3);
    if (r.run.twin_given) {
      check(r.twin.type >= 1 && r.twin.type <= 4, "twin type");
      check(r.twin.n_domains >= 0 && r.twin.n_domains <= tools::nubrex::Max_Twin_Domains,
            "number of domains");
      tools::nubrex::Set_Up_Twin_Laws(r, listing, r.run.cell_given ? &r.run.cell : nullptr);
    }
  } catch (const tools::nubrex::Nubrex_Stop&) {
  }
  return 0;
}
