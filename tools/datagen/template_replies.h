#pragma once
// The web service's replies of the answer-sheet models: generic templates,
// masks and changes, plain XML (the loopback enciphers them), and a seeded
// catalogue of them for benchmarks.

#include <cstdint>
#include <string>
#include <vector>

namespace zembrik::datagen {

struct GenericTemplateItem {
    // Elements left out of the reply when their flag says so.
    int TID = 1;
    int INSTANCE_ID = 0;
    int TEMPLATE_ID = 0;
    int TEMPLATE_MAX_QUESTIONS = 0;
    std::string TEMPLATE_NAME;
    std::string TEMPLATE_FILE_HIGH_RES;
    // The layout markup; the reply carries it escaped, as text.
    std::string TEMPLATE_XML;
    bool withTid = true;
};

struct MaskItem {
    int TEMPLATE_ID = 0;
    int MASK_ID = 0;
    std::string MASK_DATA; // "QID,MAXC,QID,MAXC..."
    std::string MASK_NAME;
    std::string MASK_FILE_HIGH_RES;
    std::string MASK_FILE_LOW_RES;
};

struct ChangeItem {
    int TEMPLATE_ID = 0;
    int CHANGE_ID = 0;
    std::string CHANGE_DATA; // groups of XSTART,YSTART,XEND,YEND,TYPE,CTO
    std::string LABEL_DATA;  // groups of LBLID,TYPE,FONTSZ,FONTCL
};

// Result: -1 leaves the element out; it is written after the container
// unless resultFirst.
struct ReplyFrame {
    std::string root;
    int result = 1;
    bool resultFirst = false;
};

std::string GenericTemplatesReply(const std::vector<GenericTemplateItem>& items, const ReplyFrame& frame = {});
std::string MasksReply(const std::vector<MaskItem>& items, const ReplyFrame& frame = {});
std::string ChangesReply(const std::vector<ChangeItem>& items, const ReplyFrame& frame = {});

struct TemplateCatalogue {
    std::vector<GenericTemplateItem> templates;
    std::vector<MaskItem> masks;
    std::vector<ChangeItem> changes;
    // Every picture name the items hold, once.
    std::vector<std::string> pictures;
};

// `templates` generic templates carrying `markup` under ids from 100 on,
// `masks` masks over them (40 questions each, a high- and a low-resolution
// picture per mask until the picture count is reached) and one change per
// template.
TemplateCatalogue MakeTemplateCatalogue(std::uint32_t seed, int templates, int masks, int pictures,
                                        const std::string& markup);

} // namespace zembrik::datagen
