#pragma once
// One parsed camera result waiting for the reading timer, and the batch
// debounce that confirms a sheet after N equal reads in a row.

#include <deque>
#include <optional>
#include <string>

namespace zembrik {

struct ExamInstance;

struct CameraRead {
    // The student number read (key sheets: 0).
    int number = 0;
    int booklet = 0;
    std::u16string answers;
    std::u16string bdate;
    std::u16string ecode;
    char16_t part = u'o';
    // The sitting the read was taken for (null: a key sheet). Compared, never
    // followed: a read waiting while another sitting is chosen is dropped.
    const ExamInstance* sitting = nullptr;
};

struct DebounceState {
    int IdenticalReadCount = 0;
    struct {
        int number = 0;
        int booklet = 0;
        char16_t part = 0;
        std::u16string answers;
    } LastPoppedSheet;
    struct {
        int number = 0;
        char16_t part = 0;
    } LastAcceptedSheet;
};

// Does nothing until `n` reads wait; then pops until a read has equalled
// the one popped before it `n` times in a row (a read of another number
// neither counts nor resets). Later reads stay queued.
std::optional<CameraRead> DebounceReads(std::deque<CameraRead>& queue, int n, DebounceState& state);

// True when the accepted read's number or part differs from the last
// accepted one, which it then becomes.
bool TakeNewSheetFlag(const CameraRead& accepted, DebounceState& state);

} // namespace zembrik
