/*
 * Works out what each question of an exam belongs to and weighs. The first answer key, booklet A,
 * is the source: its topics, subsections and weights are carried to the later keys of the same
 * section, through their order entries or position by position. Flags on each key (TEs, SEs, QWs)
 * tell whether the matching array counts, and nothing is copied while booklet A's flag is 0.
 * Outside the national evaluations, cancelled questions can lose their links and weights.
 * SettleBookletLinks runs the steps in order, weights first.
 */
#include "model/exam_links.h"

#include <algorithm>

namespace zembrik {

// 2 to 7 and 9 to 11 give true; 8 does not.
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
template <class T>
T LinkThroughOrder(const T* linksOfA, int orderEntry)
{
    if (orderEntry < 0 || orderEntry >= kMaxKeyQuestions) return T{};
    return linksOfA[orderEntry];
}

// Booklet A loses its own links here too, which the Kept variant of the copy avoids.
template <class T>
void ClearCancelled(Exam* exam, int AnswerKey::*flag, T (AnswerKey::*links)[kMaxKeyQuestions])
{
    if (IsNationalEvaluation(exam->Evaluation)) return;
    for (AnswerKey* key = exam->answerKeys.head; key != nullptr; key = key->next) {
        if (key->*flag == 0) continue;
        for (int i = 0; i < KeyLength(*key); ++i)
            if (IsCancelledQuestion(*key, i)) (key->*links)[i] = T{};
    }
}

// Copies booklet A's links to the later keys of its key set. With
// `cancelledUnlinked` a question cancelled in booklet A or in the key itself
// takes no link, without clearing booklet A's own.
template <class T>
void CopyFromBookletA(Exam* exam, int AnswerKey::*flag, T (AnswerKey::*links)[kMaxKeyQuestions], bool positionWise,
                      bool cancelledUnlinked)
{
    AnswerKey* a = exam->answerKeys.head;
    if (a == nullptr || a->*flag == 0 || exam->answerKeys.count <= 1) return;
    const bool unlink = cancelledUnlinked && !IsNationalEvaluation(exam->Evaluation);
    for (AnswerKey* key = a->next; key != nullptr; key = key->next) {
        if (key->Section != a->Section) continue;
        key->*flag = 1;
        for (int i = 0; i < KeyLength(*key); ++i) {
            // The place in booklet A: if the order entry at 2 is 7, the question takes A's link 7;
            // position-wise it takes A's link 2.
            const int from = positionWise ? i : KeyOrderAt(*key, i);
            if (unlink && (IsCancelledQuestion(*key, i) || IsCancelledQuestion(*a, from)))
                (key->*links)[i] = T{};
            else
                (key->*links)[i] = positionWise ? (a->*links)[i] : LinkThroughOrder(a->*links, from);
        }
    }
}

} // namespace

void CountValidQuestionsPerSection(Exam* exam)
{
    const AnswerKey* a = exam->answerKeys.head;
    int p = 0;
    for (Section* section = exam->sections.head; section != nullptr; section = section->next) {
        int valid = 0;
        // p runs on over all sections, as the key covers the whole exam: after a section of 20
        // questions the next one starts at position 20. Without a key, valid stays 0.
        for (int k = 0; k < section->NumQS; ++k, ++p)
            if (a != nullptr && !IsCancelledQuestion(*a, p)) ++valid;
        section->ValidQS = valid;
    }
}

void CopyTopicLinksFromBookletA(Exam* exam, CancelledLinks cancelled)
{
    const bool kept = cancelled == CancelledLinks::Kept;
    // With SUC set the topics are not copied at all, unlike subsections and weights, which are
    // then copied position by position.
    if (exam->SUC == 0) CopyFromBookletA(exam, &AnswerKey::TEs, &AnswerKey::Topics, false, kept);
    if (!kept) ClearCancelled(exam, &AnswerKey::TEs, &AnswerKey::Topics);
}

void CopySubsectLinksFromBookletA(Exam* exam, CancelledLinks cancelled)
{
    if (exam->answerKeys.head == nullptr) return;
    const bool kept = cancelled == CancelledLinks::Kept;
    CopyFromBookletA(exam, &AnswerKey::SEs, &AnswerKey::Subsects, exam->SUC != 0, kept);
    if (!kept) ClearCancelled(exam, &AnswerKey::SEs, &AnswerKey::Subsects);
    // Counted after the links are settled, since the links decide the number. Without an answer
    // key the early return leaves NumQS as it was.
    for (Section* section = exam->sections.head; section != nullptr; section = section->next)
        for (SubSect* sub = section->subsections.head; sub != nullptr; sub = sub->next)
            sub->NumQS = static_cast<int>(QuestionsOfSubSect(exam, sub->ID, 1).size());
}

// The copy passes cancelled questions along unchanged; the clearing afterwards sets their weights
// to 0, unless the evaluation is national.
void CopyQuestionWeightsFromBookletA(Exam* exam)
{
    if (exam->answerKeys.head == nullptr) return;
    CopyFromBookletA(exam, &AnswerKey::QWs, &AnswerKey::Qweights, exam->SUC != 0, false);
    ClearCancelled(exam, &AnswerKey::QWs, &AnswerKey::Qweights);
}

void ClearQuestionTopicLinks(Exam* exam)
{
    for (AnswerKey* key = exam->answerKeys.head; key != nullptr; key = key->next) {
        key->TEs = 0;
        std::fill_n(key->Topics, KeyLength(*key), 0);
    }
}

void ShareCancelledQuestionWeights(Exam* exam)
{
    for (AnswerKey* key = exam->answerKeys.head; key != nullptr; key = key->next) {
        if (key->QWs == 0) continue;
        int p = 0;
        for (const Section* section = exam->sections.head; section != nullptr; section = section->next) {
            const int first = std::clamp(p, 0, kMaxKeyQuestions);
            const int last = std::clamp(p + section->NumQS, 0, kMaxKeyQuestions);
            double sum = 0.0;
            int removed = 0;
            for (int i = first; i < last; ++i) {
                if (IsCancelledQuestion(*key, i) && key->Qweights[i] > 0.0) {
                    sum += key->Qweights[i];
                    key->Qweights[i] = 0.0;
                    ++removed;
                }
            }
            // With every question cancelled nothing remains to take the share, and the test below
            // keeps the division from a zero divisor.
            const int remaining = section->NumQS - removed;
            if (removed > 0 && remaining > 0) {
                const double share = sum / remaining;
                for (int i = first; i < last; ++i)
                    if (key->Qweights[i] > 0.0) key->Qweights[i] += share;
            }
            p += std::max(section->NumQS, 0);
        }
    }
}

void PrepareScoreWeights(Exam* exam)
{
    CountValidQuestionsPerSection(exam);
    // Shared out before the copy: booklet A's weights then already hold the
    // share its other booklets must get.
    if (!IsNationalEvaluation(exam->Evaluation)) ShareCancelledQuestionWeights(exam);
    CopyQuestionWeightsFromBookletA(exam);
}

void SettleBookletLinks(Exam* exam)
{
    PrepareScoreWeights(exam);
    CopyTopicLinksFromBookletA(exam, CancelledLinks::Kept);
    CopySubsectLinksFromBookletA(exam, CancelledLinks::Kept);
}

// The caller owns the map. Null means there is no answer key or booklet A has no subsection links.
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
    CopySubsectLinksFromBookletA(exam, CancelledLinks::Kept);
    return map;
}

// IDs are the section's ID times 100 plus a running number, so section 3 has 301, 302 and so on,
// and link / 100 finds the section again while it has at most 99 subsections. With two left, a
// link to 303 becomes 0; links whose section is not found stay. Returns the next free ID.
int RenumberSubsections(Exam* exam, Section* section)
{
    int next = section->SectionID * 100 + 1;
    for (SubSect* sub = section->subsections.head; sub != nullptr; sub = sub->next) sub->ID = next++;

    for (AnswerKey* key = exam->answerKeys.head; key != nullptr; key = key->next) {
        if (key->SEs == 0) continue;
        for (int i = 0; i < KeyLength(*key); ++i) {
            const int link = key->Subsects[i];
            if (link <= 0) continue;
            const Section* owner = FindSectionById(exam, link / 100);
            if (owner != nullptr && FindSubSect(owner, link) == nullptr) key->Subsects[i] = 0;
        }
    }
    return next;
}

} // namespace zembrik
