/* The scanner job's scan folder: settling what a killed run left, and what
 * the last job set aside unread. */
#ifndef ZEMBRIK_SCAN_FOLDER_H
#define ZEMBRIK_SCAN_FOLDER_H

#include <zembrik/zembrik_web_engine.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Settles a scan folder before a reading run over it: a scan a killed run
 * had claimed is filed when its result line was written and put back to be
 * read again when not; temporaries of dead writers there and in its side
 * folders are removed. Returns the claims settled, -1 on a failure. */
ZEMBRIK_API int settle_scanner_folder(const char* folder) ZEMBRIK_NOEXCEPT;
/* The size in bytes of the file the last whole-file job set aside in junk/
 * unread because it was under the size limit, and the limit in KiB into
 * `limitKiB` (when not null); -1 when the last job set nothing aside. */
ZEMBRIK_API long long getScannerSetAsideBytes(int* limitKiB) ZEMBRIK_NOEXCEPT;
/* Counts the files of a scan folder that a reading run passes over: every
 * regular file but .jpg and .jpeg scans (in any case), hidden files and the
 * runs' text files. Their names, sorted and one a line, go into `names`
 * (when not null) as far as whole names fit. -1 when `folder` is no
 * folder. */
ZEMBRIK_API int count_passed_over_files(const char* folder, char* names, size_t namesSize) ZEMBRIK_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
