#pragma once
// Downloaded generic templates: answer-sheet designs whose layout is given
// in markup over the cells of the base generic layout (70).

#include "analysis/answer_keys.h"
#include "analysis/database.h"
#include "analysis/engine_log.h"

#include <string>

namespace zembrik::engine {

class LayoutStore;

struct generic_template {
    int tid;
    int templateId;
    int instanceId;
    char name[128];
    char highResFile[128];
    answer_key* key; // owned by the template; lent to the layouts while switched in
    generic_template* next;
    generic_template* prev;
};

// The templates of one engine. Switching one in is LayoutStore's, which
// owns this list together with the layouts it lends to.
class GenericTemplateDB final : public Database<generic_template> {
public:
    // Not ok when the file does not load (the store then keeps its
    // contents). A template whose numbers or modes do not read is logged and
    // dropped; the others stay.
    FileResult load(const std::string& path, const AnswerKeyDB& layouts);
    generic_template* find(int templateId, int instanceId) const;

    // The template last switched in (LayoutStore::switchTemplate), as asked for.
    int getCurrentTemplateId() const { return currentTemplateId; }
    int getCurrentInstanceId() const { return currentInstanceId; }

private:
    friend class LayoutStore;

    int currentTemplateId = 0;
    int currentInstanceId = 0;
};

} // namespace zembrik::engine
