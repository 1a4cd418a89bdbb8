# quorvane_group(<prefix> <name> [DEPS <group>...] [TEST_DEPS <group>...]
#                [LIBS <library>...])
#
# One group: every *.cpp in the calling folder but the *_test.cpp files and
# main.cpp becomes the static library <prefix>_<name>; the *_test.cpp files
# become the GoogleTest binary <prefix>_<name>_tests registered with CTest.
# A DEPS entry names a group of the same prefix (engine groups may also name
# orbelin groups as orbelin_<group>, or `orbelin` for the whole library).
# TEST_DEPS names groups that only the test binary links (for example a
# higher group whose reader builds a test's fixture).
# Library groups of orbelin are declared with orbelin_group(), which adds the
# group to the aggregate library target `orbelin`; engine groups with
# engine_group(), which adds the group to the aggregate target `engine`.
# The targets of the groups named in a DEPS or TEST_DEPS list.  A group not
# yet in the tree is skipped, so a group can be built before every group it
# will use exists.
function(quorvane_group_targets out prefix)
  set(found "")
  foreach(dep ${ARGN})
    if(dep STREQUAL "orbelin")
      list(APPEND found orbelin)
    elseif(dep MATCHES "^orbelin_(.*)$")
      if(EXISTS ${PROJECT_SOURCE_DIR}/orbelin/${CMAKE_MATCH_1}/CMakeLists.txt)
        list(APPEND found ${dep})
      endif()
    elseif(EXISTS ${PROJECT_SOURCE_DIR}/${prefix}/${dep}/CMakeLists.txt)
      list(APPEND found ${prefix}_${dep})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(quorvane_group prefix name)
  cmake_parse_arguments(G "" "" "DEPS;TEST_DEPS;LIBS" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources "")
  set(test_sources "")
  foreach(src ${all_sources})
    if(src MATCHES "_test\\.cpp$")
      list(APPEND test_sources ${src})
    elseif(src MATCHES "/main\\.cpp$")
      # A program's entry point: built by the folder's own add_executable.
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()
  set(target ${prefix}_${name})
  quorvane_group_targets(dep_targets ${prefix} ${G_DEPS})
  quorvane_group_targets(test_dep_targets ${prefix} ${G_TEST_DEPS})
  if(lib_sources)
    add_library(${target} STATIC ${lib_sources})
    target_link_libraries(${target} PUBLIC ${dep_targets} ${G_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${dep_targets} ${G_LIBS})
  endif()
  if(QUORVANE_TESTS AND test_sources)
    add_executable(${target}_tests ${test_sources})
    target_link_libraries(${target}_tests PRIVATE ${target} ${test_dep_targets}
      GTest::gtest GTest::gtest_main)
    # Tests find their fixtures through this path (testdata/ beside the test).
    target_compile_definitions(${target}_tests PRIVATE
      QUORVANE_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
    gtest_discover_tests(${target}_tests
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

function(orbelin_group name)
  quorvane_group(orbelin ${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ORBELIN_GROUPS orbelin_${name})
endfunction()

function(engine_group name)
  quorvane_group(engine ${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ENGINE_GROUPS engine_${name})
endfunction()
