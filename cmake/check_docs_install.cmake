# The test docs_installed: the install's component "docs" into a scratch
# prefix puts the user's guide (GUIDE) into <prefix>/bin/docs, the suite
# folder's docs/ where the help items look for it; the build tree (BUILD)
# holds it in bin/docs as well.
set(prefix "${BUILD}/docs_install_check")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}" --component docs
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install --component docs failed: ${out}")
endif()
foreach(copy "${prefix}/bin/docs/user-guide.md" "${BUILD}/bin/docs/user-guide.md")
  if(NOT EXISTS "${copy}")
    message(FATAL_ERROR "The user's guide is not at ${copy}")
  endif()
  file(SHA256 "${copy}" got)
  file(SHA256 "${GUIDE}" want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${copy} differs from ${GUIDE}")
  endif()
endforeach()
file(REMOVE_RECURSE "${prefix}")
message(STATUS "The user's guide is installed in bin/docs and held in the build's bin/docs")
