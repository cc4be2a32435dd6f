#pragma once
// Why a reading refused its sheet or frame. A sheet is read more than once
// (upright, then turned over; a camera frame in both turns): the reason that
// stands is the one of the reading that came furthest, so that a turn that
// fails at once never hides what the upright reading found.

#include <zembrik/zembrik_scan_folder.h>

namespace zembrik::engine {

// How far a reading came before it refused: not past the picture or the
// sheet's corners (or a frame's card), its grid, then its marks.
constexpr int refusalStage(SCAN_UNREAD_REASON why)
{
    switch (why) {
    case SCAN_UNREAD_NONE:
        return 0;
    case SCAN_UNREAD_NOT_READ:
    case SCAN_UNREAD_NOT_A_PICTURE:
    case SCAN_UNREAD_NO_SHEET:
    case SCAN_UNREAD_FOLDER_BUSY:
    case SCAN_UNREAD_FOLDER_UNLOCKED:
    case SCAN_UNREAD_SIDE_FOLDER:
    case SCAN_UNREAD_NOT_WRITTEN:
        return 1;
    case SCAN_UNREAD_NO_TIMING_MARKS:
        return 2;
    case SCAN_UNREAD_UNKNOWN_FORM:
    case SCAN_UNREAD_MARK_OFF_BUBBLE:
    case SCAN_UNREAD_DOUBTFUL_BUBBLES:
    case SCAN_UNREAD_FAINT_MARK:
    case SCAN_UNREAD_WASHED_OUT:
        return 3;
    }
    return 1;
}

// The reason that stands of `kept` and a later `next`: the further one, or
// `kept` of two as far.
constexpr SCAN_UNREAD_REASON furtherRefusal(SCAN_UNREAD_REASON kept, SCAN_UNREAD_REASON next)
{
    return refusalStage(next) > refusalStage(kept) ? next : kept;
}

} // namespace zembrik::engine
