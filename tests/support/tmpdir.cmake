# The test programs' temporary directory DIR (every test runs with TMPDIR set
# to it). MODE=fresh empties it before the tests; MODE=check, after them, fails
# and names what a test left behind (unless WB_KEEP_TEMP asked to keep it).
if(MODE STREQUAL "fresh")
  file(REMOVE_RECURSE ${DIR})
  file(MAKE_DIRECTORY ${DIR})
  return()
endif()
file(GLOB left LIST_DIRECTORIES true RELATIVE ${DIR} ${DIR}/*)
if(NOT left)
  return()
endif()
list(JOIN left "\n  " names)
if(DEFINED ENV{WB_KEEP_TEMP})
  message("kept in ${DIR} (WB_KEEP_TEMP):\n  ${names}")
else()
  message(FATAL_ERROR "the tests left these behind in ${DIR}:\n  ${names}")
endif()
