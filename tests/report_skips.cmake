# SPDX-License-Identifier: MIT
# After a test run, names each skipped test and why: a test that skips
# leaves its reason in a file named after it. Run by ctest itself
# (CTestCustom.cmake), as cmake -DNOTES=<folder> -P.
file(GLOB notes "${NOTES}/*")
set(report "")
foreach(note IN LISTS notes)
  get_filename_component(test "${note}" NAME)
  file(STRINGS "${note}" reason LIMIT_COUNT 1)
  string(APPEND report "\t${test}: ${reason}\n")
endforeach()
# On standard output, where ctest shows it.
if(report)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "\nWhy they were skipped:\n${report}")
endif()
