// Placeholder until the generated table lands.
#include "orbelin/tables/settings_table.h"
namespace orbelin::tables::detail {
const Settings_Type Settings_Table_Data[Settings_Table_Rows] = {};
}
