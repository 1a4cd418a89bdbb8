// The X-Y-sigma layout with its optional XYDATA header and INTER regrid.
// Links: orbelin_patterns
#include "pattern_fuzz.h"

using namespace orbelin::patterns;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return pattern_fuzz::run(data, size,
                           [](Line_Source& s, Diffraction_Pattern& p, const Read_Options& o) {
                             Read_Pattern_XYSigma(s, p, o);
                           });
}
