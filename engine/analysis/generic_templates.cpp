#include "analysis/generic_templates.h"

#include "analysis/letter_codes.h"
#include "analysis/utf8.h"
#include "analysis/xml_values.h"

#include <tinyxml2.h>

#include <cstring>
#include <stdexcept>

namespace zembrik::engine {

namespace {

using tinyxml2::XMLElement;

// A number that does not read; `line` is where it stands.
struct BadNumber : std::runtime_error {
    BadNumber(const std::string& what, int at) : std::runtime_error(what), line(at) {}
    int line;
};

int intText(const XMLElement* e)
{
    const auto v = parseDecimalInt(elementText(e));
    if (!v) throw BadNumber(e->Name(), e->GetLineNum());
    return *v;
}

double doubleText(const XMLElement* e)
{
    const auto v = parseDecimalDouble(elementText(e));
    if (!v) throw BadNumber(e->Name(), e->GetLineNum());
    return *v;
}

int intAttribute(const XMLElement* e, const char* name)
{
    const char* text = e->Attribute(name);
    if (!text) return 0;
    const auto v = parseDecimalInt(text);
    if (!v) throw BadNumber(name, e->GetLineNum());
    return *v;
}

struct LayoutGuard {
    answer_key* key;
    ~LayoutGuard() { releaseLayout(key); }
};

// Builds the layout of one TEMPLATE_XML element; throws BadNumber or
// std::bad_alloc, freeing what it built. A MODE or LABEL whose id is none of
// ours is left out (logged against `path`).
answer_key* convertTemplateXml(const XMLElement* xml, int maxQuestions, const AnswerKeyDB& layouts,
                               const std::string& path)
{
    // Once a template was switched in, the base answers to 1000 and 70 is
    // the template's own layout.
    const answer_key* base = layouts.findKey(FORM_TYPE_GENERIC_BASE);
    if (!base) base = layouts.findKey(FORM_TYPE_GENERIC);
    LayoutGuard guard{new answer_key()};
    answer_key* key = guard.key;
    key->keyNumber = FORM_TYPE_GENERIC;
    key->maxQuestions = maxQuestions;

    for (const XMLElement* e = xml->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* tag = e->Name();
        if (std::strcmp(tag, "MODE") == 0) {
            const int mode = intAttribute(e, "id");
            if (!zembrikIsKeyMode(mode)) {
                logResult(FileResult::failure(path, e->GetLineNum(),
                                              "unknown MODE id " + std::to_string(mode) + "; its items are left out"));
                continue;
            }
            const int attachedMode = intAttribute(e, "attached_mode");
            const int attachedItem = intAttribute(e, "attached_item");
            const int type = zembrikChoiceTypeOfMode(mode);
            for (const XMLElement* it = e->FirstChildElement("ITEM"); it; it = it->NextSiblingElement("ITEM")) {
                // The number first: a bad one must not leave an item behind.
                const int number = intAttribute(it, "id");
                answer_key_item* item = new answer_key_item();
                item->number = number;
                item->mode = static_cast<ANSWER_KEY_MODE>(mode);
                item->attachedMode = attachedMode;
                item->attachedItem = attachedItem;
                AnswerKeyDB::appendItem(key, item);
                const bool attachedQuestion =
                    mode == KEY_MODE_QUESTION_AUN || mode == KEY_MODE_QUESTION_AUT || mode == KEY_MODE_QUESTION_AUC;
                if (mode == KEY_MODE_QUESTION || (attachedQuestion && number == 1 && attachedMode == 1))
                    ++key->questionCount;
                else if (mode == KEY_MODE_NUMBER)
                    ++key->numberCount;

                // Only CHOICE elements are choices: anything else in an ITEM
                // would be an empty choice on cell (0, 0).
                for (const XMLElement* ch = it->FirstChildElement("CHOICE"); ch;
                     ch = ch->NextSiblingElement("CHOICE")) {
                    const int x = intAttribute(ch, "x");
                    const int y = intAttribute(ch, "y");
                    answer_key_choice* choice = new answer_key_choice();
                    AnswerKeyDB::appendChoice(item, choice);
                    choice->itemNumber = number;
                    choice->gridX = x;
                    choice->gridY = y;
                    const std::string label(elementText(ch));
                    copyTextBounded(choice->label, sizeof choice->label, label.c_str());
                    if (const answer_key_choice* cell = AnswerKeyDB::findChoiceAtCell(base, x, y)) {
                        choice->centreX = cell->centreX;
                        choice->centreY = cell->centreY;
                        choice->width = cell->width;
                        choice->height = cell->height;
                        choice->mode = mode;
                        choice->attachedMode = attachedMode;
                        choice->attachedItem = attachedItem;
                        choice->type = type;
                        choice->valueCode = choiceValueCode(choice->label, choice->type);
                    }
                }
            }
        } else if (std::strcmp(tag, "LABEL") == 0) {
            const int labelType = intAttribute(e, "id");
            if (labelType < LABEL_TYPE_NONE || labelType > LABEL_TYPE_SECTION_NAME) {
                logResult(FileResult::failure(path, e->GetLineNum(),
                                              "unknown LABEL id " + std::to_string(labelType) + "; it is left out"));
                continue;
            }
            template_label_info* label = new template_label_info();
            AnswerKeyDB::appendLabel(key, label);
            label->type = static_cast<TEMPLATE_LABEL_TYPE>(labelType);
            for (const XMLElement* v = e->FirstChildElement(); v; v = v->NextSiblingElement()) {
                const char* n = v->Name();
                if (!std::strcmp(n, "x"))
                    label->x = intText(v);
                else if (!std::strcmp(n, "y"))
                    label->y = intText(v);
                else if (!std::strcmp(n, "w"))
                    label->w = intText(v);
                else if (!std::strcmp(n, "h"))
                    label->h = intText(v);
                else if (!std::strcmp(n, "fs"))
                    label->fs = intText(v);
                else if (!std::strcmp(n, "fc"))
                    label->fc = intText(v);
            }
        } else if (std::strcmp(tag, "CROP") == 0) {
            crop_info* crop = new crop_info();
            AnswerKeyDB::appendCrop(key, crop);
            crop->qid = intAttribute(e, "qid");
            for (const XMLElement* v = e->FirstChildElement(); v; v = v->NextSiblingElement()) {
                const char* n = v->Name();
                if (!std::strcmp(n, "x1"))
                    crop->x1 = doubleText(v);
                else if (!std::strcmp(n, "y1"))
                    crop->y1 = doubleText(v);
                else if (!std::strcmp(n, "x2"))
                    crop->x2 = doubleText(v);
                else if (!std::strcmp(n, "y2"))
                    crop->y2 = doubleText(v);
            }
        }
    }
    guard.key = nullptr;
    return key;
}

} // namespace

void releaseOwned(generic_template* record)
{
    if (!record) return;
    releaseLayout(record->key);
    delete record;
}

FileResult GenericTemplateDB::load(const std::string& path, const AnswerKeyDB& layouts)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        FileResult failed = xmlLoadFailure(path, doc);
        logResult(failed);
        return failed;
    }
    clear();
    for (const XMLElement* top = doc.FirstChildElement(); top; top = top->NextSiblingElement())
        for (const XMLElement* group = top->FirstChildElement(); group; group = group->NextSiblingElement())
            for (const XMLElement* e = group->FirstChildElement("GenericTemplate"); e;
                 e = e->NextSiblingElement("GenericTemplate")) {
                generic_template* t = createRecord();
                if (!t) return FileResult::failure(path, e->GetLineNum(), "out of memory");
                // Each template has its own maximum, wherever it stands among
                // its elements; one without any has 0.
                int maxQuestions = 0;
                try {
                    for (const XMLElement* f = e->FirstChildElement(); f; f = f->NextSiblingElement()) {
                        const char* n = f->Name();
                        if (!std::strcmp(n, "TID"))
                            t->tid = intText(f);
                        else if (!std::strcmp(n, "TEMPLATE_ID"))
                            t->templateId = intText(f);
                        else if (!std::strcmp(n, "INSTANCE_ID"))
                            t->instanceId = intText(f);
                        else if (!std::strcmp(n, "TEMPLATE_NAME"))
                            copyTextBounded(t->name, sizeof t->name, std::string(elementText(f)).c_str());
                        else if (!std::strcmp(n, "TEMPLATE_FILE_HIGH_RES"))
                            copyTextBounded(t->highResFile, sizeof t->highResFile, std::string(elementText(f)).c_str());
                        else if (!std::strcmp(n, "TEMPLATE_MAX_QUESTIONS")) {
                            maxQuestions = intText(f);
                            if (t->key) t->key->maxQuestions = maxQuestions;
                        } else if (!std::strcmp(n, "TEMPLATE_XML")) {
                            answer_key* key = convertTemplateXml(f, maxQuestions, layouts, path);
                            releaseLayout(t->key);
                            t->key = key;
                        }
                    }
                } catch (const BadNumber& bad) {
                    logResult(FileResult::failure(
                        path, bad.line, std::string("not a number: ") + bad.what() + "; the template is dropped"));
                    releaseRecord(t);
                    continue;
                } catch (const std::bad_alloc&) {
                    releaseRecord(t);
                    continue;
                }
                if (t->tid < 1) {
                    releaseRecord(t);
                    continue;
                }
                add(t);
            }
    return FileResult{true, path, 0, {}};
}

generic_template* GenericTemplateDB::find(int templateId, int instanceId) const
{
    for (generic_template* t = first; t; t = t->next)
        if (t->templateId == templateId && t->instanceId == instanceId) return t;
    return nullptr;
}

} // namespace zembrik::engine
