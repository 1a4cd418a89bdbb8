// Changes of setting of a group: the first line of the input is a symbol
// (any mode Set_SpaceGroup finds), the second a setting text
// ("a+b,-a+b,c;0,0,1/2").  The change to a non-conventional setting and the
// related group must end (the centring search is bounded) and, when they
// succeed, give records whose counts match their arrays.
// Links: orbelin_symmetry
#include <cstdint>
#include <cstdlib>
#include <string>

#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/nonconventional_setting.h"
#include "orbelin/symmetry/similar_groups.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

using namespace orbelin;
using namespace orbelin::symmetry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t nl = input.find('\n');
  if (nl == std::string::npos) return 0;
  Spg_Record group;
  Set_SpaceGroup(input.substr(0, nl), group);
  if (Symm_Error) return 0;
  Mat3F m{};
  Vec3F origin{};
  text::Parse_Setting_Text(input.substr(nl + 1), m, origin);
  if (text::String_Error) return 0;

  SpgN_Record changed;
  Setting_Change_NonConv(m, origin, group, changed);
  if (!Symm_Error) {
    if (changed.Multiplicity != static_cast<int>(changed.Sym_Op.size())) std::abort();
    if (changed.Num_Lattice != static_cast<int>(changed.Centring_Vectors.size())) std::abort();
    if (changed.Num_Lattice < 1 || changed.Num_Lattice > Lattice_State::capacity) std::abort();
  }
  Spg_Record related;
  similar_SG(m, origin, group, related);
  if (!Symm_Error && related.Multiplicity != static_cast<int>(related.Sym_Op.size())) std::abort();
  return 0;
}
