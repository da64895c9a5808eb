# SPDX-License-Identifier: MIT
# NEWS.md, the project's one history, and the Debian package's changelog
# made from it. An entry starts with a heading "## VERSION (YYYY-MM-DD)",
# newest first; in the changelog each becomes
#
#   grayface (VERSION) unstable; urgency=medium
#
#     * a paragraph or a "- " item, its further lines indented by four
#
#    -- MAINTAINER  Www, DD Mmm YYYY 00:00:00 +0000
#
# (deb-changelog(5)); NEWS.md's lines, at most 76 characters, stay within
# the 80 that lintian allows once indented.

# Groups: the version, the year, the month, the day.
set(grayface_news_heading
  "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")

# The day of the week of a Gregorian date, as the changelog's trailer names
# it (Sakamoto's method).
function(grayface_weekday year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${weekday} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# grayface_debian_changelog(NEWS OUTPUT MAINTAINER [REVISION]): REVISION
# (say -1) follows each version, for packages whose version has one.
function(grayface_debian_changelog news output maintainer)
  set(revision "${ARGV3}")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  file(STRINGS ${news} lines)
  set(text "")
  set(trailer "")
  set(in_item FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "${grayface_news_heading}")
      set(version ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_2})
      math(EXPR month "${CMAKE_MATCH_3}")
      math(EXPR day "${CMAKE_MATCH_4}")
      grayface_weekday(${year} ${month} ${day} weekday)
      math(EXPR index "${month} - 1")
      list(GET months ${index} month_name)
      string(APPEND text "${trailer}grayface (${version}${revision}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${maintainer}  ${weekday}, ${CMAKE_MATCH_4} ${month_name} ${year} 00:00:00 +0000\n\n")
      set(in_item FALSE)
    elseif(line MATCHES "^#")
      if(NOT trailer STREQUAL "")
        message(FATAL_ERROR "${news}: '${line}' is not an entry's '## VERSION (YYYY-MM-DD)'")
      endif()
    elseif(trailer STREQUAL "")
      # The preamble before the first entry.
    elseif(line STREQUAL "")
      set(in_item FALSE)
    elseif(line MATCHES "^- (.*)$")
      string(APPEND text "  * ${CMAKE_MATCH_1}\n")
      set(in_item TRUE)
    elseif(in_item)
      string(STRIP "${line}" line)
      string(APPEND text "    ${line}\n")
    else()
      string(APPEND text "  * ${line}\n")
      set(in_item TRUE)
    endif()
  endforeach()
  if(trailer STREQUAL "")
    message(FATAL_ERROR "${news} has no '## VERSION (YYYY-MM-DD)' entry")
  endif()
  # One entry's trailer is followed by a blank line, the last one's not.
  string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
  string(APPEND text "${trailer}")
  # Rewritten only when it changes, so a new configure compresses nothing.
  file(WRITE ${output}.new "${text}")
  file(COPY_FILE ${output}.new ${output} ONLY_IF_DIFFERENT)
  file(REMOVE ${output}.new)
endfunction()
