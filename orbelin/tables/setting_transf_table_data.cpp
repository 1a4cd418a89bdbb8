// Placeholder until the generated table lands.
#include "orbelin/tables/setting_transf_table.h"
namespace orbelin::tables::detail {
const Setting_Transf_Type Setting_Transf_Data[Setting_Transf_Rows] = {};
}
