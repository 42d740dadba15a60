// trigbench-series: the version and the kind of download it is built as,
// which the build defines; these stand in where it does not.
#pragma once

#ifndef TRIGBENCH_VERSION
#define TRIGBENCH_VERSION "unknown"
#endif
#ifndef TRIGBENCH_DOWNLOAD_KIND
#define TRIGBENCH_DOWNLOAD_KIND "source build"
#endif
