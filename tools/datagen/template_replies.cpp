/*
 * Builds the XML replies by string concatenation and makes seeded items to fill them with. The
 * reply functions pass a writer for one item to the shared Reply template, which adds the
 * declaration, root, container and result; values go through Element and are escaped there.
 * MakeTemplateCatalogue fills lists of the same item types from a single generator, so the order
 * of its draws is part of what a seed means.
 */
#include "datagen/template_replies.h"

#include <random>

namespace zembrik::datagen {

namespace {

// Works in one pass over the input, so the ampersand of an inserted entity is not escaped a second
// time: "a<b" becomes "a&lt;b". Quotes stay as they are, which is enough for element text but
// would not be for attribute values.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// The tag name is written as it stands, so it must already be a valid XML name; the value alone is
// escaped.
void Element(std::string& out, const char* name, const std::string& value)
{
    out += "<";
    out += name;
    out += ">";
    out += Escaped(value);
    out += "</";
    out += name;
    out += ">";
}

void Element(std::string& out, const char* name, int value) { Element(out, name, std::to_string(value)); }

// An empty item list still gives the container's opening and closing tags. `write` must append one
// complete element per item, since nothing is put between items.
template <class Items, class Write>
std::string Reply(const char* defaultRoot, const char* container, const Items& items, const ReplyFrame& frame,
                  Write write)
{
    const std::string root = frame.root.empty() ? defaultRoot : frame.root;
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?><" + root + ">";
    // A negative result drops the element, not just -1; this test and the one after the container
    // are exclusive, so Result appears at most once.
    if (frame.result >= 0 && frame.resultFirst) Element(out, "Result", frame.result);
    out += "<";
    out += container;
    out += ">";
    for (const auto& item : items) write(out, item);
    out += "</";
    out += container;
    out += ">";
    if (frame.result >= 0 && !frame.resultFirst) Element(out, "Result", frame.result);
    out += "</" + root + ">";
    return out;
}

} // namespace

std::string GenericTemplatesReply(const std::vector<GenericTemplateItem>& items, const ReplyFrame& frame)
{
    return Reply("ZembrikGenericTemplates", "GenericTemplates", items, frame,
                 [](std::string& out, const GenericTemplateItem& t) {
                     out += "<GenericTemplate>";
                     if (t.withTid) Element(out, "TID", t.TID);
                     Element(out, "INSTANCE_ID", t.INSTANCE_ID);
                     Element(out, "TEMPLATE_ID", t.TEMPLATE_ID);
                     Element(out, "TEMPLATE_MAX_QUESTIONS", t.TEMPLATE_MAX_QUESTIONS);
                     Element(out, "TEMPLATE_NAME", t.TEMPLATE_NAME);
                     Element(out, "TEMPLATE_FILE_HIGH_RES", t.TEMPLATE_FILE_HIGH_RES);
                     Element(out, "TEMPLATE_XML", t.TEMPLATE_XML);
                     out += "</GenericTemplate>";
                 });
}

std::string MasksReply(const std::vector<MaskItem>& items, const ReplyFrame& frame)
{
    return Reply("ZembrikMasks", "Masks", items, frame, [](std::string& out, const MaskItem& m) {
        out += "<Mask>";
        Element(out, "TEMPLATE_ID", m.TEMPLATE_ID);
        Element(out, "MASK_ID", m.MASK_ID);
        Element(out, "MASK_DATA", m.MASK_DATA);
        Element(out, "MASK_NAME", m.MASK_NAME);
        Element(out, "MASK_FILE_HIGH_RES", m.MASK_FILE_HIGH_RES);
        Element(out, "MASK_FILE_LOW_RES", m.MASK_FILE_LOW_RES);
        out += "</Mask>";
    });
}

std::string ChangesReply(const std::vector<ChangeItem>& items, const ReplyFrame& frame)
{
    return Reply("ZembrikChanges", "Changes", items, frame, [](std::string& out, const ChangeItem& c) {
        out += "<Change>";
        Element(out, "TEMPLATE_ID", c.TEMPLATE_ID);
        Element(out, "CHANGE_ID", c.CHANGE_ID);
        Element(out, "CHANGE_DATA", c.CHANGE_DATA);
        Element(out, "LABEL_DATA", c.LABEL_DATA);
        out += "</Change>";
    });
}

// The same arguments give the same catalogue. Each template takes 12 draws and each mask 40 from
// one generator, templates first, so changing the template count also changes the mask data under
// the same seed.
TemplateCatalogue MakeTemplateCatalogue(std::uint32_t seed, int templates, int masks, int pictures,
                                        const std::string& markup)
{
    std::mt19937 rng(seed);
    TemplateCatalogue c;
    // Registers names until the picture budget is spent, then returns a prefixed name that is not
    // listed. Templates ask first: with 2 templates, 1 mask and 3 pictures, both templates and
    // mask_1.png are listed, and the low-resolution name becomes missing_mask_1_s.png.
    auto picture = [&](const std::string& name) {
        if (static_cast<int>(c.pictures.size()) >= pictures) return "missing_" + name;
        c.pictures.push_back(name);
        return name;
    };
    for (int t = 0; t < templates; ++t) {
        GenericTemplateItem item;
        item.TID = t + 1;
        item.INSTANCE_ID = 1000 + t;
        item.TEMPLATE_ID = 100 + t;
        item.TEMPLATE_MAX_QUESTIONS = 120;
        item.TEMPLATE_NAME = "Şablon " + std::to_string(100 + t);
        item.TEMPLATE_FILE_HIGH_RES = picture("template_" + std::to_string(100 + t) + ".png");
        item.TEMPLATE_XML = markup;
        c.templates.push_back(std::move(item));

        ChangeItem change;
        // Must match the item's TEMPLATE_ID above, as the id is what ties a change to its
        // template.
        change.TEMPLATE_ID = 100 + t;
        change.CHANGE_ID = 1;
        for (int g = 0; g < 4; ++g) {
            const int x = static_cast<int>(rng() % 20) + 1, y = static_cast<int>(rng() % 40) + 1;
            // One group spans three cells of a single row: x = 5 and y = 7 give 5,7,7,7,0 and a
            // last value from 65 to 90.
            const int values[] = {x, y, x + 2, y, 0, 65 + static_cast<int>(rng() % 26)};
            for (int v : values) {
                // Tests the string rather than the index, so groups are also joined by a comma and
                // the four of them form one flat list of 24 numbers.
                if (!change.CHANGE_DATA.empty()) change.CHANGE_DATA += ',';
                change.CHANGE_DATA += std::to_string(v);
            }
        }
        change.LABEL_DATA = "1,0,12,0,2,1,10,255";
        c.changes.push_back(std::move(change));
    }
    for (int m = 0; m < masks; ++m) {
        MaskItem mask;
        // Masks go round the templates in turn: with 3 templates, the fourth mask (m = 3) is back
        // at id 100. The test also keeps the remainder from dividing by zero.
        mask.TEMPLATE_ID = templates > 0 ? 100 + m % templates : 1;
        mask.MASK_ID = m + 1;
        for (int q = 1; q <= 40; ++q) {
            if (q > 1) mask.MASK_DATA += ',';
            mask.MASK_DATA += std::to_string(q);
            mask.MASK_DATA += ',';
            mask.MASK_DATA += std::to_string(2 + rng() % 4);
        }
        mask.MASK_NAME = "Maske " + std::to_string(m + 1);
        mask.MASK_FILE_HIGH_RES = picture("mask_" + std::to_string(m + 1) + ".png");
        mask.MASK_FILE_LOW_RES = picture("mask_" + std::to_string(m + 1) + "_s.png");
        c.masks.push_back(std::move(mask));
    }
    return c;
}

} // namespace zembrik::datagen
