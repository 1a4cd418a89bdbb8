/*
 * Points the Settings_Table view at the constant rows or empties it, without copying them.
 */
#include "orbelin/tables/settings_table.h"

namespace orbelin::tables {

void Build_Settings_Table() {
  if (Settings_Table.empty())
    Settings_Table = std::span<const Settings_Type>(detail::Settings_Table_Data);
}

void Release_Settings_Table() { Settings_Table = {}; }

}  // namespace orbelin::tables
