# trigbench_release_from_changelog(CHANGELOG VERSION DATE EPOCH): the newest
# entry of a Debian changelog: its version, its date as YYYY-MM-DD and its
# time in seconds since 1970. Stops, saying why, where the entry's first
# line or its trailer (" -- NAME <EMAIL>  Www, D Mmm YYYY HH:MM:SS +ZZZZ")
# is malformed, or the day of the week is not the date's.
function(trigbench_release_from_changelog changelog version_var date_var epoch_var)
  file(READ "${changelog}" text)
  if(NOT text MATCHES "^trigbench \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) [a-z-]+; urgency=[a-z]+\n")
    message(FATAL_ERROR "trigbench: ${changelog} does not start with an entry's "
                        "first line, \"trigbench (X.Y.Z) unstable; urgency=medium\"")
  endif()
  set(version "${CMAKE_MATCH_1}")
  # The entry: up to its trailer, with no other entry's first line before it.
  string(FIND "${text}" "\n -- " trailer_at)
  string(FIND "${text}" "\ntrigbench (" next_entry_at)
  if(trailer_at EQUAL -1 OR (NOT next_entry_at EQUAL -1 AND next_entry_at LESS trailer_at))
    message(FATAL_ERROR "trigbench: ${changelog}: the entry for ${version} has no "
                        "trailer line (\" -- NAME <EMAIL>  DATE\")")
  endif()
  string(SUBSTRING "${text}" ${trailer_at} -1 trailer)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  if(NOT trailer MATCHES "^\n -- [^\n<>]+ <[^\n<>@]+@[^\n<>]+>  ([A-Z][a-z][a-z]), ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-][0-9][0-9][0-9][0-9])\n")
    message(FATAL_ERROR "trigbench: ${changelog}: the entry for ${version} has no "
                        "trailer \" -- NAME <EMAIL>  Www, D Mmm YYYY HH:MM:SS +ZZZZ\" "
                        "(two spaces before the date; date -R writes it)")
  endif()
  set(weekday "${CMAKE_MATCH_1}")
  math(EXPR day "${CMAKE_MATCH_2}")  # date -R writes 05, Debian's tools also 5
  set(month_name "${CMAKE_MATCH_3}")
  list(FIND months "${month_name}" month)
  set(year "${CMAKE_MATCH_4}")
  string(SUBSTRING "${CMAKE_MATCH_8}" 0 1 sign)
  string(SUBSTRING "${CMAKE_MATCH_8}" 1 2 offset_hours)
  string(SUBSTRING "${CMAKE_MATCH_8}" 3 2 offset_minutes)
  math(EXPR offset "${sign}1 * (${offset_hours} * 3600 + ${offset_minutes} * 60)")
  math(EXPR seconds "${CMAKE_MATCH_5} * 3600 + ${CMAKE_MATCH_6} * 60 + ${CMAKE_MATCH_7}")
  math(EXPR month "${month} + 1")
  if(month EQUAL 0 OR day LESS 1 OR day GREATER 31)
    message(FATAL_ERROR "trigbench: ${changelog}: the entry for ${version} has no real date")
  endif()
  # Days since 1970-01-01 of the date as written, in the proleptic
  # Gregorian calendar, counting years from March so that February is last.
  if(month LESS_EQUAL 2)
    math(EXPR y "${year} - 1")
    math(EXPR shifted_month "${month} + 9")
  else()
    set(y ${year})
    math(EXPR shifted_month "${month} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR year_of_era "${y} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${day} - 1")
  math(EXPR days "${era} * 146097 + ${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year} - 719468")
  math(EXPR weekday_index "(${days} + 4) % 7")  # 1970-01-01 was a Thursday
  list(GET weekdays ${weekday_index} real_weekday)
  if(NOT weekday STREQUAL real_weekday)
    message(FATAL_ERROR "trigbench: ${changelog}: the entry for ${version} is dated "
                        "${weekday}, ${day} ${month_name} ${year}, a ${real_weekday}")
  endif()
  math(EXPR epoch "${days} * 86400 + ${seconds} - ${offset}")
  if(month LESS 10)
    set(month "0${month}")
  endif()
  if(day LESS 10)
    set(day "0${day}")
  endif()
  set(${version_var} "${version}" PARENT_SCOPE)
  set(${date_var} "${year}-${month}-${day}" PARENT_SCOPE)
  set(${epoch_var} "${epoch}" PARENT_SCOPE)
endfunction()
