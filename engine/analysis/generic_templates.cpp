/*
 * Reads sheet templates from XML, builds a layout for each from its TEMPLATE_XML, and lends the
 * layout of a chosen one to a list of answer keys. The XML gives grid cells only; positions and
 * sizes are copied from the base layout, so that must be in the key list before load runs. A lent
 * layout still belongs to its template record, and `borrower_` remembers the list that holds it,
 * so that it can be unlinked there before the record is freed. The base is numbered 70 until the
 * first switch and 1000 afterwards, which leaves 70 to the template.
 */
#include "analysis/generic_templates.h"

#include "analysis/utf8.h"
#include "analysis/xml_values.h"

#include <tinyxml2.h>

#include <cstring>
#include <iostream>
#include <stdexcept>

namespace zembrik::engine {

namespace {

using tinyxml2::XMLElement;

// Carries the name of the element or attribute that failed to parse. load catches it per template,
// so one bad number costs that template and not the rest of the file.
struct BadNumber : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int intText(const XMLElement* e)
{
    const auto v = parseDecimalInt(elementText(e));
    if (!v) throw BadNumber(e->Name());
    return *v;
}

double doubleText(const XMLElement* e)
{
    const auto v = parseDecimalDouble(elementText(e));
    if (!v) throw BadNumber(e->Name());
    return *v;
}

// A missing attribute counts as 0; one that is present but does not parse throws.
int intAttribute(const XMLElement* e, const char* name)
{
    const char* text = e->Attribute(name);
    if (!text) return 0;
    const auto v = parseDecimalInt(text);
    if (!v) throw BadNumber(name);
    return *v;
}

// The result is stored as the choice's type and decides, with the label, its value code. Modes
// without a case get 0.
int choiceTypeOfMode(int mode)
{
    switch (mode) {
    case 1:
        return 3;
    case 2:
        return 5;
    case 3:
        return 7;
    case 5:
        return 11;
    case 8:
        return 14;
    case 11:
        return 18;
    case 12:
        return 3;
    case 13:
        return 14;
    default:
        return 0;
    }
}

// Frees the half-built layout when an exception leaves convertTemplateXml; on success `key` is
// cleared first, and the caller becomes the owner.
struct LayoutGuard {
    answer_key* key;
    ~LayoutGuard() { releaseLayout(key); }
};

// Builds the layout of one TEMPLATE_XML element; throws BadNumber or
// std::bad_alloc, freeing what it built.
answer_key* convertTemplateXml(const XMLElement* xml, int maxQuestions, const AnswerKeyDB& layouts)
{
    // Once a template was switched in, the base answers to 1000.
    const answer_key* base = layouts.findKey(70);
    if (!base) base = layouts.findKey(1000);
    LayoutGuard guard{new answer_key()};
    answer_key* key = guard.key;
    key->keyNumber = 70;
    key->maxQuestions = maxQuestions;

    for (const XMLElement* e = xml->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* tag = e->Name();
        if (std::strcmp(tag, "MODE") == 0) {
            const int mode = intAttribute(e, "id");
            const int attachedMode = intAttribute(e, "attached_mode");
            const int attachedItem = intAttribute(e, "attached_item");
            // The items of an unknown mode are dropped.
            if (!isKnownKeyMode(mode)) continue;
            for (const XMLElement* it = e->FirstChildElement("ITEM"); it; it = it->NextSiblingElement("ITEM")) {
                // Read before the item exists, so a bad number leaks nothing.
                const int number = intAttribute(it, "id");
                answer_key_item* item = new answer_key_item();
                item->number = number;
                item->mode = static_cast<ANSWER_KEY_MODE>(mode);
                item->attachedMode = attachedMode;
                item->attachedItem = attachedItem;
                // Linked before its choices are read, so a bad number further down frees the item
                // along with the layout.
                AnswerKeyDB::appendItem(key, item);
                // Mode 1 counts every item as a question. Modes 12, 13 and 16 count once per MODE
                // element, through item 1, and only with attached_mode 1: four items numbered 1 to
                // 4 add 4 in mode 1, but 1 in mode 12.
                if (mode == 1 || ((mode == 12 || mode == 13 || mode == 16) && item->number == 1 && attachedMode == 1))
                    ++key->questionCount;
                else if (mode == 2)
                    ++key->numberCount;

                for (const XMLElement* ch = it->FirstChildElement(); ch; ch = ch->NextSiblingElement()) {
                    answer_key_choice* choice = new answer_key_choice();
                    AnswerKeyDB::appendChoice(item, choice);
                    if (std::strcmp(ch->Name(), "CHOICE") != 0) continue;
                    choice->itemNumber = item->number;
                    choice->gridX = intAttribute(ch, "x");
                    choice->gridY = intAttribute(ch, "y");
                    const std::string label(elementText(ch));
                    copyTextBounded(choice->label, sizeof choice->label, label.c_str());
                    // Geometry comes from the base's choice at the same grid cell. Without a match
                    // the choice keeps its label and grid position, while centre, size, mode, type
                    // and value code stay zero.
                    if (const answer_key_choice* cell =
                            AnswerKeyDB::findChoiceAtCell(base, choice->gridX, choice->gridY)) {
                        choice->centreX = cell->centreX;
                        choice->centreY = cell->centreY;
                        choice->width = cell->width;
                        choice->height = cell->height;
                        choice->mode = mode;
                        choice->attachedMode = attachedMode;
                        choice->attachedItem = attachedItem;
                        choice->type = choiceTypeOfMode(mode);
                        // Needs the label and the type, so both are set before this.
                        choice->valueCode = choiceValueCode(choice->label, choice->type);
                    }
                }
            }
        } else if (std::strcmp(tag, "LABEL") == 0) {
            const int type = intAttribute(e, "id");
            // A label of an unknown kind is dropped.
            if (type < LABEL_TYPE_NONE || type > LABEL_TYPE_SECTION_NAME) continue;
            template_label_info* label = new template_label_info();
            AnswerKeyDB::appendLabel(key, label);
            label->type = static_cast<TEMPLATE_LABEL_TYPE>(type);
            // The children may come in any order; other names are ignored, and a value that is
            // absent stays 0.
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

// Clears here because in the base class destructor the virtual call would no longer reach this
// class's releaseRecord, which takes back a lent layout. The borrower is told last, while its
// pointer is still known.
GenericTemplateDB::~GenericTemplateDB()
{
    clear();
    if (borrower_) borrower_->lenderGone();
}

// Serves records on the list and also those that load gives up before adding them.
void GenericTemplateDB::releaseRecord(generic_template* record)
{
    if (!record) return;
    // A layout switched in is taken back out of the list before it is freed.
    if (borrower_ && record->key && borrower_->lentLayout() == record->key) borrower_->unlinkLentLayout();
    releaseLayout(record->key);
    delete record;
}

// The comparison keeps a late notice from an earlier borrower from cutting the tie to the present
// one.
void GenericTemplateDB::borrowerGone(AnswerKeyDB* borrower)
{
    if (borrower_ == borrower) borrower_ = nullptr;
}

// Returns the tinyxml2 error code when the file cannot be read, with the templates loaded before
// kept. 0 means the file was parsed, even if some or all of its templates were dropped.
int GenericTemplateDB::load(const std::string& path, const AnswerKeyDB& layouts)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLError rc = doc.LoadFile(path.c_str());
    if (rc != tinyxml2::XML_SUCCESS) {
        std::cerr << "Error loading file: " << static_cast<int>(rc) << "\n";
        return rc;
    }
    // Releasing the old records also unlinks a layout lent from here, so the lookup of 70 in
    // convertTemplateXml does not meet a template's own layout ahead of the base at 1000.
    clear();
    // Declared outside the loops: convertTemplateXml gets the last value read so far, so the
    // element has to precede the TEMPLATE_XML it applies to.
    int maxQuestions = 0;
    // Templates are looked for exactly two levels below the document, as in
    // top/group/GenericTemplate; the names of the two outer levels are not checked.
    for (const XMLElement* top = doc.FirstChildElement(); top; top = top->NextSiblingElement())
        for (const XMLElement* group = top->FirstChildElement(); group; group = group->NextSiblingElement())
            for (const XMLElement* e = group->FirstChildElement("GenericTemplate"); e;
                 e = e->NextSiblingElement("GenericTemplate")) {
                generic_template* t = createRecord();
                if (!t) return 0;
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
                        else if (!std::strcmp(n, "TEMPLATE_MAX_QUESTIONS"))
                            maxQuestions = intText(f);
                        else if (!std::strcmp(n, "TEMPLATE_XML")) {
                            // The new layout is complete before the old one is freed, so a throw
                            // leaves t->key valid for releaseRecord. A repeated TEMPLATE_XML
                            // replaces the earlier one.
                            answer_key* key = convertTemplateXml(f, maxQuestions, layouts);
                            releaseLayout(t->key);
                            t->key = key;
                        }
                    }
                } catch (const BadNumber& bad) {
                    std::cerr << "Not a number in file: " << path << ": " << bad.what() << "\n";
                    releaseRecord(t);
                    continue;
                } catch (const std::bad_alloc&) {
                    releaseRecord(t);
                    continue;
                }
                // A template without a TID still has the 0 of its zero-filled record and is
                // dropped here too.
                if (t->tid < 1) {
                    releaseRecord(t);
                    continue;
                }
                // Linked only once complete, so the releases above need no unlinking.
                add(t);
            }
    return 0;
}

// Searches in file order, so the first of two templates with the same pair of ids wins.
generic_template* GenericTemplateDB::find(int templateId, int instanceId) const
{
    for (generic_template* t = first; t; t = t->next)
        if (t->templateId == templateId && t->instanceId == instanceId) return t;
    return nullptr;
}

// An instance that is not loaded falls back to instance 0, yet the ids kept are those asked for:
// with only 12/0 loaded, a request for 12/3 lends the layout of 12/0 and stores 3. When it returns
// false, nothing has changed.
bool GenericTemplateDB::switchTemplate(int templateId, int instanceId, AnswerKeyDB& layouts)
{
    generic_template* t = find(templateId, instanceId);
    if (!t) t = find(templateId, 0);
    if (!t || !t->key) return false;

    answer_key* base = layouts.findKey(1000);
    if (!base) {
        // Before the first switch the base is the first 70; a lent layout can
        // only exist behind a 1000, so this is never a template's own.
        base = layouts.findKey(70);
        if (!base) return false;
        // Frees the number 70 for the lent layout, which convertTemplateXml numbered 70, so that a
        // lookup by that number no longer stops at the base.
        base->keyNumber = 1000;
    }
    // A layout has a single pair of links and can stand on one list at a time, so the earlier
    // borrower must let go of it before it is linked into this one.
    if (borrower_ && borrower_ != &layouts) {
        borrower_->unlinkLentLayout();
        borrower_->lenderGone();
    }
    layouts.lendLayout(base, t->key, this);
    borrower_ = &layouts;
    currentTemplateId = templateId;
    currentInstanceId = instanceId;
    return true;
}

} // namespace zembrik::engine
