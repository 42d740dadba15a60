# The release, written once: midnight UTC at the start of its day, in
# seconds since 1970 (date -ud YYYY-MM-DD +%s). The manual page's date, the
# changelog entry's date and, where no git history says when the source
# last changed, the packages' time stamps all come from it.
set(TRIGBENCH_RELEASE_EPOCH 1797206400)

# string(TIMESTAMP) formats SOURCE_DATE_EPOCH where it is set; the
# builder's own value, if any, is put back afterwards.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(builders_source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${TRIGBENCH_RELEASE_EPOCH})
string(TIMESTAMP TRIGBENCH_RELEASE_DATE "%Y-%m-%d" UTC)
# As Debian's changelog writes it (RFC 5322), at noon UTC.
math(EXPR noon "${TRIGBENCH_RELEASE_EPOCH} + 12 * 3600")
set(ENV{SOURCE_DATE_EPOCH} ${noon})
string(TIMESTAMP TRIGBENCH_RELEASE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(DEFINED builders_source_date_epoch)
  set(ENV{SOURCE_DATE_EPOCH} "${builders_source_date_epoch}")
else()
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
