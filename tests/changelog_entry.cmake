# cmake -DCHANGELOG=FILE -P changelog_entry.cmake: prints what the build
# reads from FILE's newest entry (version, date, time in seconds since
# 1970), or stops as the build would.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/changelog.cmake)
trigbench_release_from_changelog("${CHANGELOG}" version date epoch)
message("${version} ${date} ${epoch}")
