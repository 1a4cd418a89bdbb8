#include "orbelin/tables/settings_table.h"

#include <algorithm>

namespace orbelin::tables {

void Build_Settings_Table() {
  // An existing table keeps its storage; every row is written again.
  if (Settings_Table.empty()) Settings_Table.resize(Settings_Table_Rows);
  std::copy(std::begin(detail::Settings_Table_Data), std::end(detail::Settings_Table_Data),
            Settings_Table.begin());
}

void Release_Settings_Table() {
  Settings_Table.clear();
  Settings_Table.shrink_to_fit();
}

}  // namespace orbelin::tables
