# Bad source lines are refused with the file name and line number, and no
# message file is left behind. (Commas in the cases stand for semicolons,
# which a CMake list would split at.)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(cases
  "message 1\ntext 1 2 colour 3 \"12345678901234567890123456789012345678901\"\n|:2: text of 41 characters"
  "message 1\nscreen beep, nosuch 3\n|:2: unknown screen command 'nosuch'"
  "message 901\n|:1: message number 901 is outside 1 to 900"
  "# comment\nscreen beep\n|:2: record before the first 'message' line"
  "message 2\nmessage 2\n|:2: message 2 is defined twice"
  "message 3\nscreen beep, beep, beep, beep, beep\n|:2: a screen record holds at most 4 commands"
  "message 3\ntext 1 2 colour 3 \"open\n|:2: text without its closing quote")
set(i 0)
foreach(c IN LISTS cases)
  string(FIND "${c}" "|" bar)
  string(SUBSTRING "${c}" 0 ${bar} src)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${c}" ${after} -1 expected)
  string(REPLACE "\\n" "\n" src "${src}")
  string(REPLACE "," ";" src "${src}")
  file(WRITE ${WORK}/case${i}.txt "${src}")
  execute_process(COMMAND ${MSGC} ${WORK}/case${i}.txt -o ${WORK}/case${i}.qx
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "case ${i} was accepted")
  endif()
  string(FIND "${err}" "case${i}.txt${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "case ${i}: expected '${expected}' in: ${err}")
  endif()
  if(EXISTS ${WORK}/case${i}.qx)
    message(FATAL_ERROR "case ${i} left a message file behind")
  endif()
  math(EXPR i "${i} + 1")
endforeach()
