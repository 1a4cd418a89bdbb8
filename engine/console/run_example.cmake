# One bundled example refined by the console program, as a user runs it:
# examples/<NAME>/ copied to WORK, "qvrn NAME" run there, and the run must
# end with status 0 after its closing line.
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
if(NOT EXISTS "${WORK}/${NAME}.out")
  message(FATAL_ERROR "qvrn ${NAME} wrote no listing")
endif()
