/*
 * Adds or removes one pattern column by checking the request, describing it as a slot edit and
 * letting the schema apply that edit to the work arrays. The pattern count is read but not changed
 * here, so after a success it no longer matches the arrays until the caller updates it.
 */
#include "engine/run/pattern_arrays.h"

#include <string>

#include "engine/run/messages.h"
#include "engine/run/table_schema.h"

namespace engine::run {

void Report_Pattern_Arrays_Failure(Run_Context& rc) {
  // The texts in this file bring their own arrow, which Write_Msg recognises and does not double.
  Write_Msg(rc, " => Error Allocating the incremented Pattern Arrays");
  Write_Msg(rc, " => Already allocated memory: " + model::Write_Count(rc.Memory_Total, 10) +
                    " bytes; the patterns are kept as they were");
}

bool Increase_Patterns(Run_Context& rc) {
  const int n = rc.Model.NPATT;
  if (n >= model::NPATT_Max) {
    Write_Msg(rc, " => Error increasing the number of Patterns. You have the maximum possible!");
    Write_Msg(rc, " => " + std::to_string(n) + " patterns loaded, the limit is " +
                      std::to_string(model::NPATT_Max));
    return false;
  }
  Slot_Edit e{Slot_Edit::Kind::Append, n, 0, 1};
  if (!Apply_Slot_Edit(rc, Table_Axis::Pattern, e, Edit_Scope::Work_Arrays)) {
    Report_Pattern_Arrays_Failure(rc);
    return false;
  }
  return true;
}

bool Decrease_Patterns(Run_Context& rc, int ip) {
  const int n = rc.Model.NPATT;
  // Tested before ip, so with a single pattern this refusal is reported whatever ip is.
  if (n <= 1) {
    Write_Msg(rc, " => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
    return false;
  }
  if (ip < 1 || ip > n) {
    Write_Msg(rc, " => Error decreasing the number of Patterns. Pattern " + std::to_string(ip) +
                      " is not one of the " + std::to_string(n) + " patterns");
    return false;
  }
  // ip counts from 1 but slots from 0: removing pattern 2 of 3 edits slot 1.
  Slot_Edit e{Slot_Edit::Kind::Remove, n, ip - 1, 1};
  if (!Apply_Slot_Edit(rc, Table_Axis::Pattern, e, Edit_Scope::Work_Arrays)) {
    Report_Pattern_Arrays_Failure(rc);
    return false;
  }
  return true;
}

}  // namespace engine::run
