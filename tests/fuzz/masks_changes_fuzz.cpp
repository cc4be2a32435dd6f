// Downloaded MasksData.xml and ChangesData.xml (one input serves as both)
// and the lookups the reading makes in them.

#include "fuzz_support.h"

#include "analysis/masks_changes.h"

#include <cstdint>

using namespace zembrik;
using namespace zembrik::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto masksPath = fuzz::WriteScratchFile("MasksData.xml", data, size);
    const auto changesPath = fuzz::WriteScratchFile("ChangesData.xml", data, size);

    MasksDB masks;
    // A refused file is not walked. The check asks for some match, not for m itself, so masks with
    // equal ids pass.
    if (masks.load(masksPath.string()))
        for (const mask* m = masks.first; m; m = m->next)
            fuzz::Check(masks.findMask(m->tid, m->maskId, m->qid) != nullptr, "a loaded mask is found");

    ChangesDB changes;
    if (changes.load(changesPath.string()))
        for (const change* c = changes.first; c; c = c->next) {
            // Asks at both corners of the change's own area, where an off-by-one in the range test
            // would matter; the answers are not checked.
            changes.findChangeAt(60, c->tid, c->changeId, c->xStart, c->yStart);
            changes.findChangeAt(60, c->tid, c->changeId, c->xEnd, c->yEnd);
        }
    return 0;
}
