#pragma once
// The layouts of an engine and its generic templates, owned together: a
// switched-in template's layout is lent into the layout list, so only the
// owner of both lists may splice it in, take it out or reload either list.

#include "analysis/answer_keys.h"
#include "analysis/engine_log.h"
#include "analysis/generic_templates.h"

#include <string>

namespace zembrik::engine {

class LayoutStore final {
public:
    LayoutStore() = default;
    LayoutStore(const LayoutStore&) = delete;
    LayoutStore& operator=(const LayoutStore&) = delete;
    ~LayoutStore();

    // Reads `folder`/templeyt.tmt (AnswerKeyDB::loadTemplateFile).
    FileResult loadTemplateFile(const std::string& folder);
    // Reads the generic templates, converting each onto the base layout.
    FileResult loadGenericTemplates(const std::string& path);

    // Makes the layout of template (templateId, instanceId), or failing that
    // (templateId, 0), the one the layouts find as 70; the base generic
    // layout then answers to 1000. False, with nothing changed, when neither
    // is stored or there is no base layout.
    bool switchTemplate(int templateId, int instanceId);

    AnswerKeyDB& answerKeys() { return answerKeys_; }
    const AnswerKeyDB& answerKeys() const { return answerKeys_; }
    const GenericTemplateDB& genericTemplates() const { return genericTemplates_; }

private:
    AnswerKeyDB answerKeys_;
    GenericTemplateDB genericTemplates_;
};

} // namespace zembrik::engine
