// Placeholder until the generated table lands.
#include "orbelin/tables/standard_generators.h"
namespace orbelin::tables::detail {
const std::string_view Standard_Generators_Data[Standard_Generators_Rows] = {};
}
