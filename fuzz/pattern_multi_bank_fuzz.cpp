// Multi-bank time-of-flight files: all banks with the library rules, bank after bank with the
// engine rules. Links: orbelin_patterns
#include <array>

#include "orbelin/patterns/read_pattern_file.h"
#include "pattern_fuzz.h"

using namespace orbelin::patterns;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return pattern_fuzz::run(data, size,
                           [](Line_Source& s, Diffraction_Pattern& p, const Read_Options& o) {
                             if (o.rules == Pattern_Rules::library) {
                               std::array<Diffraction_Pattern, 4> banks;
                               // Goes in as 4, the length of banks, and bounds the loop over the
                               // banks afterwards.
                               int n = 4;
                               Read_ISIS_Banks(s, banks, n);
                               if (!Pattern_Error.flag) {
                                 for (int g = 0; g < n; ++g)
                                   pattern_fuzz::check_record(banks[g], s, o.rules);
                                 // The caller checks p once more after this lambda, and without an
                                 // error flag an empty record would fail there, so the first bank
                                 // is handed over.
                                 p = banks[0];
                               }
                               return;
                             }
                             Read_Options e = o;
                             Read_Info info;
                             // An error does not end the loop: the reader is called again on the
                             // same source and info, which also tests a continued read after a
                             // failed one.
                             for (int bank = 0; bank < 4; ++bank) {
                               Read_Multi_Bank(s, p, e, &info);
                               pattern_fuzz::check_record(p, s, o.rules);
                               e.continued = true;
                             }
                           });
}
