/*
 * Copies the constant rows into the module's vector, which is sized first when empty because
 * std::copy does not allocate.
 */
#include "orbelin/tables/setting_transf_table.h"

#include <algorithm>

namespace orbelin::tables {

void Build_Setting_Transf_Table() {
  if (Setting_Transf_Table.empty()) Setting_Transf_Table.resize(Setting_Transf_Rows);
  std::copy(std::begin(detail::Setting_Transf_Data), std::end(detail::Setting_Transf_Data),
            Setting_Transf_Table.begin());
}

}  // namespace orbelin::tables
