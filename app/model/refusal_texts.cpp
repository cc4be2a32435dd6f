/*
 * Maps an engine reason to a numbered text of the language tables, with one reason drawn from a
 * separate folder table.
 */
#include "model/refusal_texts.h"

#include "model/ui_text_tables.h"

#include <zembrik/zembrik_scan_folder.h>

namespace zembrik {

std::u16string RefusalText(int reason, bool camera)
{
    const auto text = [](int n) { return GetText("NoForm", "ScannerMessages", n); };
    switch (reason) {
    case SCAN_UNREAD_NOT_A_PICTURE:
        return text(25);
    case SCAN_UNREAD_NO_SHEET:
        return text(camera ? 35 : 26);
    case SCAN_UNREAD_NO_TIMING_MARKS:
    case SCAN_UNREAD_UNKNOWN_FORM:
    case SCAN_UNREAD_MARK_OFF_BUBBLE:
    case SCAN_UNREAD_DOUBTFUL_BUBBLES:
    case SCAN_UNREAD_FAINT_MARK:
    case SCAN_UNREAD_WASHED_OUT:
    case SCAN_UNREAD_NOT_WRITTEN:
        // Counts up from 28 for SCAN_UNREAD_NO_TIMING_MARKS, so a reason two above it gives 30;
        // the texts must stay in the order of the engine's values.
        return text(28 + reason - SCAN_UNREAD_NO_TIMING_MARKS);
    case SCAN_UNREAD_FOLDER_UNLOCKED:
        return GetText("NoForm", "ScanFolderTexts", 1);
    default:
        return text(27);
    }
}

} // namespace zembrik
