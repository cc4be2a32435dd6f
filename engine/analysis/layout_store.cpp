#include "analysis/layout_store.h"

namespace zembrik::engine {

LayoutStore::~LayoutStore()
{
    // The lent layout belongs to its template, which goes first.
    answerKeys_.unlinkLent();
}

FileResult LayoutStore::loadTemplateFile(const std::string& folder)
{
    // A reload that reads lets go of the lent layout with the rest (the list
    // never frees it); one that cannot open the file changes nothing.
    return answerKeys_.loadTemplateFile(folder);
}

FileResult LayoutStore::loadGenericTemplates(const std::string& path)
{
    GenericTemplateDB fresh;
    FileResult result = fresh.load(path, answerKeys_);
    if (!result) return result;
    answerKeys_.unlinkLent();
    genericTemplates_.clear();
    // Move the fresh records over; the list's records are plain links.
    while (generic_template* t = fresh.popFront()) genericTemplates_.add(t);
    return result;
}

bool LayoutStore::switchTemplate(int templateId, int instanceId)
{
    generic_template* t = genericTemplates_.find(templateId, instanceId);
    if (!t) t = genericTemplates_.find(templateId, 0);
    if (!t || !t->key) return false;

    answer_key* base = answerKeys_.findKey(FORM_TYPE_GENERIC_BASE);
    if (!base) {
        // Before the first switch the base is the first 70; a lent layout
        // only ever hangs behind a 1000, so this is never a template's own.
        base = answerKeys_.findKey(FORM_TYPE_GENERIC);
        if (!base) return false;
        base->keyNumber = FORM_TYPE_GENERIC_BASE;
    }
    answerKeys_.lendAfter(base, t->key);
    genericTemplates_.currentTemplateId = templateId;
    genericTemplates_.currentInstanceId = instanceId;
    return true;
}

} // namespace zembrik::engine
