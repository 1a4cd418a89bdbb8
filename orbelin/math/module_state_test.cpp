/*
 * Changes the math module's tolerance and error state before and inside an owner's scope and
 * checks what each side sees.
 */
#include "orbelin/math/module_state.h"

#include <gtest/gtest.h>

#include "orbelin/math/tolerance.h"

namespace orbelin {
namespace {

TEST(OwnedState, GivesAFreshStateAndPutsTheProgramsBack) {
  math::Global_Tolerance = 0.5f;
  math::Math_Error.set("before");
  {
    Owned_State own(math::Math_Module);
    EXPECT_EQ(math::Global_Tolerance, 1.0e-5f);
    EXPECT_FALSE(math::Math_Error);
    math::Global_Tolerance = 0.25f;
    math::Math_Error.set("inside");
    EXPECT_EQ(own.state().Global_Tolerance, 0.25f);
  }
  EXPECT_EQ(math::Global_Tolerance, 0.5f);
  EXPECT_EQ(math::Math_Error.message, "before");
  // Assignment outside an owner is permanent, so the 0.5 does not leak into later tests.
  math::Math_Module = math::Math_Module_State{};
  EXPECT_EQ(math::Global_Tolerance, 1.0e-5f);
}

}  // namespace
}  // namespace orbelin
