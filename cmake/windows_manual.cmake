# SPDX-License-Identifier: MIT
# Renders the manual page as the Windows archive's web page: the page's
# Windows text (the register windows set to 1), through mandoc, whose HTML
# keeps examples as preformatted text.
# usage: cmake -DMANDOC=<mandoc> -DPAGE=<grayface.1> -DOUTPUT=<grayface.html> -P windows_manual.cmake
file(READ "${PAGE}" page)
set(windows_page "${OUTPUT}.1")
file(WRITE "${windows_page}" ".nr windows 1\n${page}")
execute_process(COMMAND "${MANDOC}" -T html "${windows_page}"
  OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
file(REMOVE "${windows_page}")
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "mandoc could not render ${PAGE} (status ${status})")
endif()
