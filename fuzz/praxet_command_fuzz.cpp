// Praxet's command parse: any command text gives settings that hold together
// or an error, never a crash.  A parse without error names an instrument,
// up to five numor ranges of positive numbers with first <= last, a step of
// at least 1 and, with a skip, a skip value of at least 1.
// Links: tools_praxet
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/praxet/command.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tools::praxet::Praxet_Run run;
  std::ostringstream out;
  run.out = &out;
  std::string arg;
  tools::praxet::Find_Option(text, "-fil", arg);
  (void)tools::praxet::Command_Text_From_Arguments({text, arg});
  if (tools::praxet::Parse_Praxet_Command(run, text)) return 0;
  const auto& s = run.settings;
  check(!s.instrument.empty() && s.instrument.size() <= 4, "instrument name");
  check(!s.ranges.empty() && s.ranges.size() <= 5, "number of ranges");
  for (const auto& r : s.ranges) check(r.first >= 1 && r.first <= r.last && r.last <= 999999, "range");
  check(s.step >= 1, "step");
  check(!s.skip || s.skip_value >= 1, "skip value");
  check(!s.code.empty(), "code");
  return 0;
}
