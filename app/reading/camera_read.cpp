/*
 * Confirms a sheet by comparing successive reads, then tells whether the confirmed one is new.
 * Both steps keep their memory in the caller's DebounceState, so the comparison carries on from
 * call to call.
 */
#include "reading/camera_read.h"

namespace zembrik {

std::optional<CameraRead> DebounceReads(std::deque<CameraRead>& queue, int n, DebounceState& state)
{
    if (static_cast<int>(queue.size()) < n) {
        state.IdenticalReadCount = 0;
        return std::nullopt;
    }
    auto& last = state.LastPoppedSheet;
    while (!queue.empty()) {
        CameraRead r = std::move(queue.front());
        queue.pop_front();
        if (r.number == last.number) {
            if (r.answers == last.answers && r.part == last.part && r.booklet == last.booklet)
                ++state.IdenticalReadCount;
            else
                state.IdenticalReadCount = 0;
        }
        last.number = r.number;
        last.part = r.part;
        last.booklet = r.booklet;
        last.answers = r.answers;
        // With n = 2 and a count of 0, a new number needs three equal reads: the first is just
        // remembered, the next two count to 2.
        if (state.IdenticalReadCount >= n) return r;
    }
    return std::nullopt;
}

bool TakeNewSheetFlag(const CameraRead& accepted, DebounceState& state)
{
    auto& last = state.LastAcceptedSheet;
    if (accepted.number == last.number && accepted.part == last.part) return false;
    last.number = accepted.number;
    last.part = accepted.part;
    return true;
}

} // namespace zembrik
