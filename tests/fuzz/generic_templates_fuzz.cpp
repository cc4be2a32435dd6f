// A downloaded GenericTemplatesData.xml over the base generic layout of the
// shipped templeyt.tmt: every template it keeps is switched in, its layout
// walked, and the base restored.

#include "fuzz_support.h"

#include "analysis/answer_keys.h"
#include "analysis/generic_templates.h"

#include <cstdint>
#include <string>

using namespace zembrik;
using namespace zembrik::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = fuzz::WriteScratchFile("GenericTemplatesData.xml", data, size);
    AnswerKeyDB layouts;
    layouts.loadTemplateFile(ZEMBRIK_SOURCE_DIR "/data/templates");
    fuzz::Check(layouts.findKey(70) != nullptr, "the shipped template file holds layout 70");
    {
        GenericTemplateDB templates;
        if (templates.load(path.string(), layouts) != 0) return 0;
        for (const generic_template* t = templates.first; t; t = t->next) {
            if (!templates.switchTemplate(t->templateId, t->instanceId, layouts)) continue;
            const answer_key* key = layouts.findKey(70);
            fuzz::Check(key != nullptr && layouts.findKey(1000) != nullptr, "a switched-in template answers to 70");
            for (const template_label_info* label = key->firstLabel; label; label = label->next)
                AnswerKeyDB::findLabel(key, label->type);
            for (const crop_info* crop = key->firstCrop; crop; crop = crop->next) AnswerKeyDB::findCrop(key, crop->qid);
            for (const answer_key_item* item = key->firstItem; item; item = item->next)
                for (const answer_key_choice* c = item->firstChoice; c; c = c->next)
                    AnswerKeyDB::findItemAtCell(key, c->gridX, c->gridY);
        }
    }
    // The templates are gone: the base layout is layout 70 again.
    fuzz::Check(layouts.lentLayout() == nullptr, "no layout stays lent once its templates are gone");
    return 0;
}
