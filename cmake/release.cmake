# The release's date, written once. The manual page's date, the changelog
# entry's date and, where no git history says when the source last changed,
# the packages' time stamps all come from it.
set(TRIGBENCH_RELEASE_DATE 2026-12-14)

if(NOT TRIGBENCH_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "release date ${TRIGBENCH_RELEASE_DATE} is not YYYY-MM-DD")
endif()
math(EXPR year "${CMAKE_MATCH_1}")
math(EXPR month "${CMAKE_MATCH_2}")  # without the leading zero
math(EXPR day "${CMAKE_MATCH_3}")

# Days since 1970-01-01 in the proleptic Gregorian calendar, counting years
# from March so that the leap day comes last.
if(month LESS_EQUAL 2)
  math(EXPR year_from_march "${year} - 1")
else()
  set(year_from_march ${year})
endif()
math(EXPR era "${year_from_march} / 400")
math(EXPR year_of_era "${year_from_march} - ${era} * 400")
math(EXPR day_of_year "(153 * ((${month} + 9) % 12) + 2) / 5 + ${day} - 1")
math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")

# Midnight UTC at the start of the release day.
math(EXPR TRIGBENCH_RELEASE_EPOCH "${days} * 86400")

# As Debian's changelog writes it (RFC 5322), at noon UTC.
math(EXPR weekday "(${days} + 4) % 7")  # 1970-01-01 was a Thursday
set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
list(GET weekday_names ${weekday} weekday_name)
math(EXPR month_index "${month} - 1")
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET month_names ${month_index} month_name)
set(TRIGBENCH_RELEASE_CHANGELOG_DATE
    "${weekday_name}, ${CMAKE_MATCH_3} ${month_name} ${year} 12:00:00 +0000")
