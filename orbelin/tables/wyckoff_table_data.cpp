// Placeholder until the generated table lands.
#include "orbelin/tables/wyckoff_table.h"
namespace orbelin::tables::detail {
const Wyckoff_Data_Row Wyckoff_Table_Data[Wyckoff_Table_Rows] = {};
}
