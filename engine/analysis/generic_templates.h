#pragma once
// Downloaded generic templates: answer-sheet designs whose layout is given
// in markup over the cells of the base generic layout (70).

#include "analysis/answer_keys.h"
#include "analysis/database.h"

#include <string>

namespace zembrik::engine {

struct generic_template {
    int tid;
    int templateId;
    int instanceId;
    char name[128];
    char highResFile[128];
    answer_key* key; // owned by the template; lent to an AnswerKeyDB while switched in
    generic_template* next;
    generic_template* prev;
};

class GenericTemplateDB : public Database<generic_template> {
public:
    GenericTemplateDB() = default;
    ~GenericTemplateDB() override;

    void releaseRecord(generic_template* record) override;

    // 0 when the file was read, else the XML library's error code (the store
    // then keeps its contents). Templates whose numbers do not convert are
    // dropped with a message.
    int load(const std::string& path, const AnswerKeyDB& layouts);
    generic_template* find(int templateId, int instanceId) const;
    // Makes the layout of template (templateId, instanceId), or failing that
    // (templateId, 0), the one `layouts` finds as 70; the base generic layout
    // then answers to 1000.
    bool switchTemplate(int templateId, int instanceId, AnswerKeyDB& layouts);

    void borrowerGone(AnswerKeyDB* borrower);

    int currentTemplateId = 0;
    int currentInstanceId = 0;

private:
    AnswerKeyDB* borrower_ = nullptr;
};

} // namespace zembrik::engine
