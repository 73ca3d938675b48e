# Fails unless the library exports exactly the seven entry points, by their
# plain names. Run as: cmake -DLIB=<file> -DTOOL=<nm|objdump> -DFORMAT=<elf|pe> -P check_exports.cmake
set(expected cancel_request create_request set_call_back set_cookie set_post_data
             set_user_data start_request)

if(FORMAT STREQUAL "elf")
  execute_process(COMMAND ${TOOL} -D --defined-only ${LIB}
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  string(REGEX MATCHALL "[0-9a-fA-F]+ [A-Za-z] [^\n]+" rows "${out}")
  set(found)
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^[0-9a-fA-F]+ [A-Za-z] " "" name "${row}")
    list(APPEND found ${name})
  endforeach()
else()
  execute_process(COMMAND ${TOOL} -p ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  # CMake lists cannot hold square brackets; the rows of the export name
  # table look like "	[   3] set_cookie".
  string(REPLACE "[" "<" out "${out}")
  string(REPLACE "]" ">" out "${out}")
  string(REPLACE ";" "," out "${out}")
  string(REPLACE "\n" ";" lines "${out}")
  set(found)
  set(in_table FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^<Ordinal/Name Pointer> Table")
      set(in_table TRUE)
    elseif(in_table AND line MATCHES "^[ \t]+< *[0-9]+> (.+)$")
      list(APPEND found ${CMAKE_MATCH_1})
    elseif(in_table)
      break()
    endif()
  endforeach()
endif()

if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed on ${LIB}")
endif()
list(SORT found)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${LIB} exports [${found}], expected exactly [${expected}]")
endif()
message(STATUS "${LIB}: exports are exactly the seven entry points")
