# The bundled PbSO4 example through the engine and Ombrix, as a user runs
# them: examples/pbso4 copied to WORK with the control file asking for the
# Fourier reflection file (Fou = 4), "qvrn pbso4" run there, then "ombrix
# pbso4" on the Fourier input file INP; both must end with status 0 and
# Ombrix must list its peaks and end "Fourier Program finished OK".
#   cmake -DQVRN=<engine> -DOMBRIX=<program> -DSOURCE=<examples/pbso4> -DINP=<pbso4.inp>
#         -DWORK=<folder> -P run_example.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${SOURCE}/pbso4.pcr" "${SOURCE}/pbso4.dat" DESTINATION "${WORK}")
file(READ "${WORK}/pbso4.pcr" pcr)
# The switch line under "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana": its
# tenth value becomes 4, every value right-justified in four columns.
set(head "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n")
string(FIND "${pcr}" "${head}" at)
if(at LESS 0)
  message(FATAL_ERROR "no Fou switch found in pbso4.pcr")
endif()
string(LENGTH "${head}" head_length)
math(EXPR start "${at} + ${head_length}")
string(SUBSTRING "${pcr}" ${start} -1 rest)
string(FIND "${rest}" "\n" end)
string(SUBSTRING "${rest}" 0 ${end} line)
separate_arguments(values UNIX_COMMAND "${line}")
list(REMOVE_AT values 9)
list(INSERT values 9 4)
set(changed "")
foreach(v ${values})
  string(LENGTH "${v}" n)
  math(EXPR pad "4 - ${n}")
  string(REPEAT " " ${pad} blanks)
  string(APPEND changed "${blanks}${v}")
endforeach()
string(REPLACE "${head}${line}\n" "${head}${changed}\n" pcr "${pcr}")
file(WRITE "${WORK}/pbso4.pcr" "${pcr}")
execute_process(COMMAND "${QVRN}" pbso4 WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/pbso4.fou")
  message(FATAL_ERROR "qvrn pbso4 ended with status ${status} without pbso4.fou\n${out}\n${err}")
endif()
# The engine writes its own template pbso4.inp beside the reflection file;
# Ombrix reads the example's input file, copied over it.
if(NOT EXISTS "${WORK}/pbso4.inp")
  message(FATAL_ERROR "qvrn pbso4 wrote no Fourier-program template pbso4.inp")
endif()
file(COPY "${INP}" DESTINATION "${WORK}")
execute_process(COMMAND "${OMBRIX}" pbso4 WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ombrix pbso4 ended with status ${status}\n${out}\n${err}")
endif()
file(READ "${WORK}/pbso4.fout" listing)
file(READ "${WORK}/pbso4.pks" peaks)
if(NOT listing MATCHES "Fourier Program finished OK" OR NOT peaks MATCHES "Number of Peaks = +15\n")
  message(FATAL_ERROR "ombrix pbso4 did not find its peaks\n${listing}")
endif()
foreach(ext bin vts pdb pgrid)
  if(NOT EXISTS "${WORK}/pbso4.${ext}")
    message(FATAL_ERROR "ombrix pbso4 wrote no pbso4.${ext}")
  endif()
endforeach()
