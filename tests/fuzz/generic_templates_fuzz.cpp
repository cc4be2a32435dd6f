// A downloaded GenericTemplatesData.xml over the base generic layout of the
// shipped templeyt.tmt: every template it keeps is switched in and its
// layout walked.

#include "fuzz_support.h"

#include "analysis/layout_store.h"

#include <cstdint>
#include <string>

using namespace zembrik;
using namespace zembrik::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = fuzz::WriteScratchFile("GenericTemplatesData.xml", data, size);
    LayoutStore store;
    // The base layouts must be there before the downloaded templates are laid over them.
    store.loadTemplateFile(ZEMBRIK_SOURCE_DIR "/data/templates");
    fuzz::Check(store.answerKeys().findKey(70) != nullptr, "the shipped template file holds layout 70");
    if (!store.loadGenericTemplates(path.string())) return 0;
    for (const generic_template* t = store.genericTemplates().first; t; t = t->next) {
        // A template can be kept by the load and still be refused here; it is then skipped, not
        // counted as a failure.
        if (!store.switchTemplate(t->templateId, t->instanceId)) continue;
        const AnswerKeyDB& layouts = store.answerKeys();
        // Looked up afresh after each switch, since the switch may have replaced the layout an
        // earlier pointer led to.
        const answer_key* key = layouts.findKey(70);
        fuzz::Check(key != nullptr && layouts.findKey(1000) != nullptr, "a switched-in template answers to 70");
        // These walks drop the results: each lookup is asked for a value the layout itself holds,
        // and only has to run without a crash or a sanitizer report.
        for (const template_label_info* label = key->firstLabel; label; label = label->next)
            AnswerKeyDB::findLabel(key, label->type);
        for (const crop_info* crop = key->firstCrop; crop; crop = crop->next) AnswerKeyDB::findCrop(key, crop->qid);
        for (const answer_key_item* item = key->firstItem; item; item = item->next)
            for (const answer_key_choice* c = item->firstChoice; c; c = c->next)
                AnswerKeyDB::findItemAtCell(key, c->gridX, c->gridY);
    }
    return 0;
}
