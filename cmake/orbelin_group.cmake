# quorvane_group(<prefix> <name> [DEPS <group>...] [LIBS <library>...]
#                [TEST_DEPS <group>...])
#
# One group: every *.cpp in the calling folder but the *_test.cpp files and
# main.cpp becomes the static library <prefix>_<name>; the *_test.cpp files
# become the GoogleTest binary <prefix>_<name>_tests registered with CTest.
# A DEPS entry names a group of the same prefix, or a group of another folder
# as <prefix>_<group> (orbelin_<group>, engine_<group>), or `orbelin` for the
# whole library; the library uses them and so does everything that links it.  TEST_DEPS names
# groups, the same way, that only the test binary uses.  LIBS names other
# libraries the group links.  A top-level folder that is one group gives its
# name as both prefix and name: quorvane_group(guikit guikit) declares the
# library guikit and the binary guikit_tests.  A header <name>.h in the
# folder is the group's entry header; the test binary checks that it
# compiles on its own.
# Library groups of orbelin are declared with orbelin_group(), which adds the
# group to the aggregate library target `orbelin`; engine groups with
# engine_group(), which adds the group to the aggregate target `engine`.
# Every group is recorded for the include-graph check (quorvane_finish()).
function(_quorvane_resolve_groups prefix out)
  set(resolved "")
  foreach(dep ${ARGN})
    # A group not yet in the tree is skipped, so a group can be built before
    # every group it will use exists.
    if(dep STREQUAL "orbelin")
      list(APPEND resolved orbelin)
    elseif(dep MATCHES "^orbelin_(.*)$")
      if(EXISTS ${PROJECT_SOURCE_DIR}/orbelin/${CMAKE_MATCH_1}/CMakeLists.txt)
        list(APPEND resolved ${dep})
      endif()
    elseif(EXISTS ${PROJECT_SOURCE_DIR}/${prefix}/${dep}/CMakeLists.txt)
      list(APPEND resolved ${prefix}_${dep})
    elseif(dep MATCHES "^([a-z]+)_(.+)$" AND
           EXISTS ${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}/CMakeLists.txt)
      # A group of another folder, as engine_control.
      list(APPEND resolved ${dep})
    endif()
  endforeach()
  set(${out} ${resolved} PARENT_SCOPE)
endfunction()

function(quorvane_group prefix name)
  cmake_parse_arguments(G "" "" "DEPS;LIBS;TEST_DEPS" ${ARGN})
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
  if(prefix STREQUAL name)
    set(target ${name})
  else()
    set(target ${prefix}_${name})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  _quorvane_resolve_groups(${prefix} dep_targets ${G_DEPS})
  _quorvane_resolve_groups(${prefix} test_dep_targets ${G_TEST_DEPS})
  if(lib_sources)
    add_library(${target} STATIC ${lib_sources})
    target_link_libraries(${target} PUBLIC ${dep_targets} ${G_LIBS})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${dep_targets} ${G_LIBS})
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
  set_target_properties(${target} PROPERTIES
    QUORVANE_FOLDER "${folder}"
    QUORVANE_DEPS "${dep_targets};${G_LIBS}"
    QUORVANE_TEST_DEPS "${test_dep_targets}")
  set_property(GLOBAL APPEND PROPERTY QUORVANE_GROUPS ${target})
  if(QUORVANE_TESTS AND test_sources)
    # A group's entry header (<folder>/<name>.h, when there is one) must
    # compile on its own: the test binary compiles a source that includes
    # only it.
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.h)
      set(entry_source ${CMAKE_CURRENT_BINARY_DIR}/${target}_entry_header.cpp)
      file(CONFIGURE OUTPUT ${entry_source} CONTENT "#include \"${folder}/${name}.h\"\n")
      list(APPEND test_sources ${entry_source})
    endif()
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

# quorvane_missing_libraries(<what> <packages> <left out>): a library that
# some programs link was not found.  Without QUORVANE_REQUIRE_ALL the
# programs are left out with a warning; with it the configure fails, naming
# the Debian packages to install.
function(quorvane_missing_libraries what packages left_out)
  set(text "${what} not found (Debian: ${packages}; scripts/setup programs installs them)")
  if(QUORVANE_REQUIRE_ALL)
    message(FATAL_ERROR "${text}: ${left_out} cannot be built")
  endif()
  message(WARNING "${text}: ${left_out} not built")
endfunction()

# The compile options of the project's own code, set on each of its targets
# (libraries, test binaries, programs, benchmarks, fuzz targets) rather than
# on folders, so that they never reach code of other projects.
set(QUORVANE_WARNING_OPTIONS -Wall -Wextra -Wpedantic)
# GCC 12 reports false -Wrestrict warnings inside libstdc++'s string code at
# -O2 and above (GCC bug 105329); the warning says nothing about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND QUORVANE_WARNING_OPTIONS -Wno-restrict)
endif()
if(QUORVANE_WERROR)
  list(APPEND QUORVANE_WARNING_OPTIONS -Werror)
endif()

function(_quorvane_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _quorvane_targets_below(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once at the end of the top-level CMakeLists.txt: puts the warning
# options on every target of the tree and writes the group list that the
# include-graph check reads.
function(quorvane_finish)
  _quorvane_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      set_property(TARGET ${t} APPEND PROPERTY COMPILE_OPTIONS ${QUORVANE_WARNING_OPTIONS})
    endif()
    if(QUORVANE_TEST_OPTIONS AND type STREQUAL "EXECUTABLE" AND t MATCHES "_tests$")
      set_property(TARGET ${t} APPEND PROPERTY COMPILE_OPTIONS ${QUORVANE_TEST_OPTIONS})
    endif()
  endforeach()

  # A group's dependencies are what its library links (the declared DEPS and
  # LIBS, and whatever a folder links besides), its test dependencies what its
  # test binary links.
  get_property(groups GLOBAL PROPERTY QUORVANE_GROUPS)
  set(text "")
  set(aggregates "")
  foreach(g ${groups})
    get_target_property(folder ${g} QUORVANE_FOLDER)
    get_target_property(type ${g} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${g} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${g} LINK_LIBRARIES)
    endif()
    set(test_links "")
    if(TARGET ${g}_tests)
      get_target_property(test_links ${g}_tests LINK_LIBRARIES)
    endif()
    foreach(kind deps test)
      set(words "")
      if(kind STREQUAL "deps")
        set(items ${links})
      else()
        set(items ${test_links})
      endif()
      foreach(d ${items})
        if(NOT TARGET ${d} OR d STREQUAL g)
          continue()
        endif()
        get_target_property(imported ${d} IMPORTED)
        if(imported)
          continue()
        endif()
        list(APPEND words ${d})
        get_target_property(d_folder ${d} QUORVANE_FOLDER)
        if(NOT d_folder)
          list(APPEND aggregates ${d})
        endif()
      endforeach()
      list(REMOVE_DUPLICATES words)
      list(JOIN words " " ${kind}_words)
    endforeach()
    string(APPEND text "group ${g} ${folder} deps ${deps_words} testdeps ${test_words}\n")
  endforeach()
  # The targets that stand for several groups (`orbelin`, `engine`).
  list(REMOVE_DUPLICATES aggregates)
  foreach(a ${aggregates})
    get_target_property(members ${a} INTERFACE_LINK_LIBRARIES)
    if(members)
      list(JOIN members " " member_words)
      string(APPEND text "aggregate ${a} ${member_words}\n")
    endif()
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/include_graph_groups.txt "${text}")

  _quorvane_check_programs()

  if(QUORVANE_TESTS)
    add_executable(include_graph_check ${PROJECT_SOURCE_DIR}/cmake/include_graph_check.cpp)
    set_property(TARGET include_graph_check APPEND PROPERTY COMPILE_OPTIONS ${QUORVANE_WARNING_OPTIONS})
    # Every group is checked in full; a group under restructuring may be
    # named after --pending (its faults are then listed but do not fail).
    # Outside engine/model/ a slot is called by its name.  The editor reaches
    # the engine through the model and the control files (reader, writer,
    # model edit); the headers named after them are the calculations and run
    # services it still calls directly: the run context its state holds, the
    # control file's channel it opens for the reader, the codeword decoding
    # and parameter names of its refinement dialogs and the site-symmetry
    # constraints it applies before a save.
    add_test(NAME include_graph
             COMMAND include_graph_check ${PROJECT_BINARY_DIR}/include_graph_groups.txt
                     ${PROJECT_SOURCE_DIR} --slots-home engine/model
                     --only-through editor=engine/model,engine/control,engine/run/run_context.h,engine/run/run_files.h,engine/refine/codewords.h,engine/refine/param_names.h,engine/refine/symmetry_constraints.h)
    # The check itself, on a small tree of known faults.
    add_test(NAME include_graph_check_finds_faults
             COMMAND ${CMAKE_COMMAND} -DCHECK=$<TARGET_FILE:include_graph_check>
                     -DDATA=${PROJECT_SOURCE_DIR}/cmake/testdata/include_graph
                     -P ${PROJECT_SOURCE_DIR}/cmake/include_graph_check_test.cmake)
  endif()
endfunction()

# Every program of QUORVANE_PROGRAMS is a target of this build; the test
# programs_built checks that each was built, so that a build missing some
# programs never passes its tests as the whole suite.
function(_quorvane_check_programs)
  set(missing "")
  set(files "")
  foreach(p ${QUORVANE_PROGRAMS})
    if(TARGET ${p})
      list(APPEND files "$<TARGET_FILE:${p}>")
    else()
      list(APPEND missing ${p})
    endif()
  endforeach()
  if(missing AND QUORVANE_REQUIRE_ALL)
    list(JOIN missing " " words)
    message(FATAL_ERROR "These programs are not part of the build: ${words}")
  endif()
  if(QUORVANE_TESTS)
    list(JOIN files "|" file_words)
    list(JOIN missing "|" missing_words)
    add_test(NAME programs_built COMMAND ${CMAKE_COMMAND}
      "-DFILES=${file_words}" "-DMISSING=${missing_words}"
      -P ${PROJECT_SOURCE_DIR}/cmake/check_programs.cmake)
  endif()
endfunction()

# The install target: every program of the suite (QUORVANE_PROGRAMS, those
# this build makes) into <prefix>/bin, the reference data into <prefix>/data,
# and Halvorn's database beside the programs as the build puts it.  The suite
# folder of an installed suite (QUORVANE) is <prefix>/bin.  The user's guide
# goes to docs/ of the suite folder, where the help items look for it: into
# <prefix>/bin/docs (the install's component "docs") and into bin/docs of the
# build tree, copied again whenever it changes.  The editor's help pages go
# the same way to tolvex_htman/ of the suite folder.
function(quorvane_install_programs)
  set(programs "")
  foreach(p ${QUORVANE_PROGRAMS})
    if(TARGET ${p})
      list(APPEND programs ${p})
    endif()
  endforeach()
  install(TARGETS ${programs} RUNTIME DESTINATION bin)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION data PATTERN "README.md" EXCLUDE)
  if(EXISTS ${PROJECT_SOURCE_DIR}/data/magnetic_data.txt)
    install(FILES ${PROJECT_SOURCE_DIR}/data/magnetic_data.txt DESTINATION bin)
  endif()
  set(guide ${PROJECT_SOURCE_DIR}/docs/user-guide.md)
  install(FILES ${guide} DESTINATION bin/docs COMPONENT docs)
  configure_file(${guide} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/docs/user-guide.md COPYONLY)
  file(GLOB help_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/tolvex_htman/*.htm)
  install(FILES ${help_pages} DESTINATION bin/tolvex_htman COMPONENT docs)
  foreach(page ${help_pages})
    get_filename_component(name ${page} NAME)
    configure_file(${page} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/tolvex_htman/${name} COPYONLY)
  endforeach()
  if(QUORVANE_TESTS)
    add_test(NAME docs_installed COMMAND ${CMAKE_COMMAND}
      -DBUILD=${CMAKE_BINARY_DIR} -DGUIDE=${guide} -DHELP=${PROJECT_SOURCE_DIR}/docs/tolvex_htman
      -P ${PROJECT_SOURCE_DIR}/cmake/check_docs_install.cmake)
  endif()
endfunction()
