/* The scanner job's scan folder: settling what a killed run left, and what
 * the last job set aside unread; why a scan or a camera frame was refused. */
#ifndef ZEMBRIK_SCAN_FOLDER_H
#define ZEMBRIK_SCAN_FOLDER_H

#include <zembrik/zembrik_web_engine.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Why the last whole-file job left its scan unread, or why the last camera
 * frame was refused. A scan the size limit set aside in junk/ is told by
 * getScannerSetAsideBytes instead. Values only ever get added. */
typedef enum SCAN_UNREAD_REASON {
    SCAN_UNREAD_NONE = 0,             /* read, or set aside by the size limit */
    SCAN_UNREAD_NOT_READ = 1,         /* no sheet's marks could be read on the page */
    SCAN_UNREAD_NOT_A_PICTURE = 2,    /* the file is no picture the reader opens */
    SCAN_UNREAD_NO_SHEET = 3,         /* no answer sheet's corner marks on the page; no card in a frame */
    SCAN_UNREAD_FOLDER_BUSY = 4,      /* another run holds the scan folder: nothing was done */
    SCAN_UNREAD_NO_TIMING_MARKS = 5,  /* the sheet's timing marks were not found or fit no layout asked for */
    SCAN_UNREAD_UNKNOWN_FORM = 6,     /* neither a code nor the marked form digits name a known form */
    SCAN_UNREAD_MARK_OFF_BUBBLE = 7,  /* a dark spot sits on no bubble: a mark between two, a crease, a smudge */
    SCAN_UNREAD_DOUBTFUL_BUBBLES = 8, /* bubbles taken as blank look marked: a shadow, fold or glare */
    SCAN_UNREAD_FAINT_MARK = 9,       /* a mark too light to be told from the paper */
    SCAN_UNREAD_WASHED_OUT = 10,      /* glare washes the bubbles out: marks cannot be told from paper */
    SCAN_UNREAD_NOT_WRITTEN = 11,     /* the scan could not be written back upright in its folder */
    SCAN_UNREAD_FOLDER_UNLOCKED = 12, /* the scan folder cannot be locked against a second run: nothing was done */
    SCAN_UNREAD_SIDE_FOLDER = 13      /* the side folder a read sheet is filed into (its path is given as the
                                         place) is a link, no folder or elsewhere: the scan stays */
} SCAN_UNREAD_REASON;

/* One reading run per scan folder at a time: a run holds its folder from
 * its start (settling included) to its end, by an exclusive lock on a file
 * in the folder, and every whole-file job and settling in the folder takes
 * it too. Within one process a hold is shared, so that the run's jobs go on
 * under it. Takes the folder, waiting for another run to end when `wait`.
 * Where the folder's file system takes no flock, a holder file naming the
 * process and host serves, taken over once its process is gone. Something
 * else under the lock's name (a link, a folder) is set aside. Returns a
 * handle > 0; 0 when another run holds the folder and `wait` is false; -1
 * when the folder cannot be locked (no such folder, no lock can be taken
 * there): a run then reads nothing. */
ZEMBRIK_API int hold_scanner_folder(const char* folder, bool wait) ZEMBRIK_NOEXCEPT;
/* Gives a hold back; 0 and unknown handles are ignored. */
ZEMBRIK_API void release_scanner_folder(int handle) ZEMBRIK_NOEXCEPT;
/* Whether the whole-file jobs set a scan they leave unread aside in the
 * folder's unread/ (named in the result file), so that the next run does
 * not read it again; off until switched on. Preview jobs set nothing aside. */
ZEMBRIK_API void setScannerSetAsideUnread(bool on) ZEMBRIK_NOEXCEPT;
/* Why the last whole-file job or scanner reading left its scan unread
 * (SCAN_UNREAD_NONE when it did not), and where the job set it aside into
 * `setAsidePath` (when not null): empty when the scan stayed where it was.
 * Of a sheet refused upright and again turned over, the reason is the one
 * of the reading that came further. */
ZEMBRIK_API int getScannerUnreadScan(char* setAsidePath, size_t setAsidePathSize) ZEMBRIK_NOEXCEPT;
/* Why the camera engine's last reading gave no text (a SCAN_UNREAD_REASON;
 * SCAN_UNREAD_NONE after a read frame and without the handle). */
ZEMBRIK_API int getZembrikRefusal(void) ZEMBRIK_NOEXCEPT;

/* Settles a scan folder before a reading run over it: a scan a killed run
 * had claimed is filed when its result line was written and put back to be
 * read again when not; temporaries of dead writers there and in its side
 * folders are removed. Returns the claims settled; 0 when another run holds
 * the folder (nothing is settled); -1 when the folder cannot be held (no
 * such folder, not a folder, no lock there), as hold_scanner_folder, or on
 * any other failure. */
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
