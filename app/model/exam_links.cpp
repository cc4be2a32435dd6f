#include "model/exam_links.h"

#include <algorithm>

namespace zembrik {

bool IsNationalEvaluation(int evaluation)
{
    switch (evaluation) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
        return true;
    default:
        return false;
    }
}

namespace {

// An order entry that points outside booklet A's arrays links nothing.
int LinkThroughOrder(const int* linksOfA, int orderEntry)
{
    if (orderEntry < 0 || orderEntry >= kMaxKeyQuestions) return 0;
    return linksOfA[orderEntry];
}

void ClearCancelledLinks(Exam* exam, int AnswerKey::*flag, int (AnswerKey::*links)[kMaxKeyQuestions])
{
    if (IsNationalEvaluation(exam->Evaluation)) return;
    for (AnswerKey* key = exam->answerKeys.head; key != nullptr; key = key->next) {
        if (key->*flag == 0) continue;
        int n = std::min<int>(KeyLength(*key), static_cast<int>(key->Answers.capacity));
        for (int i = 0; i < n; ++i)
            if (key->Answers.buf[i] == u'*') (key->*links)[i] = 0;
    }
}

} // namespace

void CopyTopicLinksFromBookletA(Exam* exam)
{
    AnswerKey* a = exam->answerKeys.head;
    if (a == nullptr) return;
    if (a->TEs != 0 && exam->answerKeys.count > 1 && exam->SUC == 0) {
        for (AnswerKey* key = a->next; key != nullptr; key = key->next) {
            if (key->Section != a->Section) continue;
            key->TEs = 1;
            for (int i = 0; i < KeyLength(*key); ++i) key->Topics[i] = LinkThroughOrder(a->Topics, key->Order[i]);
        }
    }
    ClearCancelledLinks(exam, &AnswerKey::TEs, &AnswerKey::Topics);
}

ExamTreeMap* BuildSubsectionMap(Exam* exam)
{
    AnswerKey* a = exam->answerKeys.head;
    if (a == nullptr || a->SEs == 0) return nullptr;

    ExamTreeMap* map = NewExamTreeMap();
    for (Section* section = exam->sections.head; section != nullptr; section = section->next) {
        Topic* node = NewTopicNode();
        node->ID = section->SectionID;
        node->Desc.assign(section->Name.view());
        node->QuestionCount = section->NumQS;
        node->Level = 1;
        InsertExamTreeMapRootSorted(map, node);
        for (SubSect* sub = section->subsections.head; sub != nullptr; sub = sub->next) {
            Topic* child = NewTopicNode();
            child->ID = sub->ID;
            child->Desc.assign(sub->Name.view());
            child->QuestionCount = sub->NumQS;
            child->Level = 2;
            InsertTopicChildSorted(node, child);
        }
    }

    for (AnswerKey* key = a->next; key != nullptr; key = key->next) {
        if (key->Section != a->Section) continue;
        key->SEs = 1;
        for (int i = 0; i < KeyLength(*key); ++i)
            key->Subsects[i] = exam->SUC == 0 ? LinkThroughOrder(a->Subsects, key->Order[i]) : a->Subsects[i];
    }
    ClearCancelledLinks(exam, &AnswerKey::SEs, &AnswerKey::Subsects);
    return map;
}

} // namespace zembrik
