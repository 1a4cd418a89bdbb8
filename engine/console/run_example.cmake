# One bundled example refined by the console program, as a user runs it:
# examples/<NAME>/ copied to WORK, "qvrn NAME" run there; the run must end
# with status 0 after its closing line, leave its listing and summary and
# the profile file its control file asks for, and rewrite the control file
# of the copy in place with the refined values.
#   cmake -DQVRN=<program> -DSOURCE=<examples/NAME> -DWORK=<folder> -DNAME=<code> -P run_example.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(GLOB files "${SOURCE}/*")
file(COPY ${files} DESTINATION "${WORK}")
execute_process(COMMAND "${QVRN}" "${NAME}" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "qvrn ${NAME} ended with status ${status}\n${out}\n${err}")
endif()
if(NOT out MATCHES " =>  END\n$")
  message(FATAL_ERROR "qvrn ${NAME} did not end with its closing line\n${out}")
endif()
foreach(ext out sum prf)
  if(NOT EXISTS "${WORK}/${NAME}.${ext}")
    message(FATAL_ERROR "qvrn ${NAME} wrote no ${NAME}.${ext}")
  endif()
endforeach()
file(READ "${SOURCE}/${NAME}.pcr" before)
file(READ "${WORK}/${NAME}.pcr" after)
if(before STREQUAL after)
  message(FATAL_ERROR "qvrn ${NAME} did not rewrite its control file")
endif()
