# Runs the include-graph check on a small tree of known faults and requires
# each of them to be reported (and the check to fail).
execute_process(COMMAND ${CHECK} ${DATA}/groups.txt ${DATA} --pending top_pending --slots-home top/low
                        --only-through top/client=top/side,top/low/cycle_b.h
                OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "the check ended with ${status}, not 1:\n${out}")
endif()
foreach(expected
    "the declared dependencies of these groups form a cycle: top_loop_a top_loop_b"
    "the units of top_low include each other in a cycle:"
    "cycle_a -> cycle_b"
    "cycle_b -> cycle_a"
    "top/low/reaches_up.cpp:1: \"top/high/upper.h\" belongs to top_high, which is not among the dependencies of top_low"
    "top/low/uses_support.cpp:1: a library file includes the test-only \"top/low/support_test.h\""
    "top/high/upper.cpp:2: \"top/side/side.h\" belongs to top_side, which is not among the dependencies of top_high"
    "top/side/side.h:3: \"nowhere/thing.h\" is in no group"
    "note: top_side declares top_low but no library file of it includes that group"
    "pending (top_pending): the units of top_pending include each other in a cycle:"
    "top/high/numbered_slots.cpp:3: slot_at with a number outside top/low/: use the slot's name"
    "top/high/numbered_slots.cpp:5: slot_at with a number outside top/low/: use the slot's name"
    "top/client/window.cpp:2: \"top/low/slots.h\": top/client/ reaches top/ only through top/side/")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "not reported: ${expected}\n--- output:\n${out}")
  endif()
endforeach()
# The test file may use its test-only dependency; the commented include is
# no include; a slot by name, a slot_at in a comment, another function's
# name and the files of the slots' home are no numbered slot; a client
# includes what it reaches the tree through (a folder or a header named),
# and its test a test-only header.
foreach(unexpected "upper_test.cpp" "side.h:2" "numbered_slots.cpp:2" "numbered_slots.cpp:4"
        "numbered_slots.cpp:6" "top/low/slots.h:3" "slots_test.cpp:2" "top/low/records.h"
        "window.cpp:1" "window.cpp:3" "window_test.cpp")
  string(FIND "${out}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "wrongly reported: ${unexpected}\n--- output:\n${out}")
  endif()
endforeach()
