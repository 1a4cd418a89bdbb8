// GSAS raw files: every bank in turn (by number, then in file order), constant wavelength and time
// of flight. Links: orbelin_patterns
#include "pattern_fuzz.h"

using namespace orbelin::patterns;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return pattern_fuzz::run(data, size,
                           [](Line_Source& s, Diffraction_Pattern& p, const Read_Options& o) {
                             if (o.rules == Pattern_Rules::library) {
                               for (const char* tof : {"", "TOF", "TOF2"}) {
                                 // Each pass starts again from the first line, since the pass
                                 // before has moved the cursor of the shared source.
                                 s.rewind();
                                 Read_Pattern_GSAS(s, p, tof, o);
                                 pattern_fuzz::check_record(p, s, o.rules);
                               }
                               return;
                             }
                             Read_Options e = o;
                             Read_Info info;
                             for (int bank = 0; bank < 4; ++bank) {
                               // Banks 0 and 2 are read with time_of_flight false, 1 and 3 with it
                               // true.
                               e.time_of_flight = bank % 2 == 1;
                               Read_Pattern_GSAS(s, p, {}, e, &info);
                               pattern_fuzz::check_record(p, s, o.rules);
                               // Set after the first read, so the first call starts the file and
                               // the next three continue it with the same info and no rewind.
                               e.continued = true;
                             }
                           });
}
