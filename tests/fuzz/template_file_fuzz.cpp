// templeyt.tmt as it lies in the templates folder: the layouts it loads are
// walked by the lookups that every reading makes.

#include "fuzz_support.h"

#include "analysis/answer_keys.h"

#include <cstdint>

using namespace zembrik;
using namespace zembrik::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The loader is handed the folder, not the file, so these bytes must already lie there under
    // this exact name.
    fuzz::WriteScratchFile("templates/templeyt.tmt", data, size);
    AnswerKeyDB layouts;
    layouts.loadTemplateFile((fuzz::ScratchFolder() / "templates").string());
    for (const answer_key* key = layouts.first; key; key = key->next) {
        // Only a non-null answer is asked for, not this same key, so layouts sharing a number
        // still pass.
        fuzz::Check(layouts.findKey(key->keyNumber) != nullptr, "a loaded layout is found by its number");
        for (const answer_key_item* item = key->firstItem; item; item = item->next) {
            fuzz::Check(AnswerKeyDB::findItem(key, item->mode, item->number) != nullptr,
                        "a loaded item is found by its mode and number");
            // The result is dropped; the lookup runs only to be exercised on loaded grid
            // positions.
            for (const answer_key_choice* choice = item->firstChoice; choice; choice = choice->next)
                AnswerKeyDB::findChoiceAtCell(key, choice->gridX, choice->gridY);
        }
        // Runs for a layout without items too, passing a null firstItem.
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        AnswerKeyDB::choiceExtent(key->firstItem, minX, minY, maxX, maxY);
    }
    return 0;
}
