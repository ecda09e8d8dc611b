# The manual page set for an 80-column terminal: no line wider, examples included (nroff
# breaks text, but takes the lines of .nf blocks as they are written).
#   cmake -DPAGE=FILE -DGROFF=PATH -P man_width_check.cmake
# -P-cbou: plain characters, no overstrikes for bold and underline, so that a column is a byte.
execute_process(COMMAND ${GROFF} -Tascii -man -rLL=80n -P-cbou ${PAGE} OUTPUT_VARIABLE text
                RESULT_VARIABLE rendered ERROR_QUIET)
if(NOT rendered EQUAL 0)
  message(FATAL_ERROR "groff could not set ${PAGE}: ${rendered}")
endif()
# One line a list item: backslashes and semicolons, which a list would take, become a column of
# something else.
string(REPLACE "\\" "/" text "${text}")
string(REPLACE ";" "," text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(wide "")
foreach(line IN LISTS lines)
  string(LENGTH "${line}" width)
  if(width GREATER 80)
    string(APPEND wide "\n  ${width}: ${line}")
  endif()
endforeach()
if(NOT wide STREQUAL "")
  message(FATAL_ERROR "manual page lines wider than 80 columns:${wide}")
endif()
