/*
 * Builds and edits the subsections of an exam's sections and links questions to them through the
 * Subsects array of each answer key, where 0 means no link. A subsection's ID is its section's
 * number times 100 plus its place, so removing one shifts the IDs after it and the links have to
 * follow. SEs on a key tells whether it carries links. The functions that change links end in
 * SyncSubsections, or clear all keys themselves, so the booklets and the NumQS counts agree
 * afterwards.
 */
#include "editors/subsection_rules.h"

#include "editors/answer_key_rules.h"
#include "editors/editor_texts.h"
#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "model/number_text.h"
#include "model/ui_text_tables.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace zembrik {

namespace {

AnswerKey* KeyOfSet(Exam* exam, int set)
{
    for (AnswerKey* k = exam->answerKeys.head; k != nullptr; k = k->next)
        if (k->Set == set) return k;
    return nullptr;
}

void RecomputeFlag(AnswerKey* key)
{
    // The flag is rebuilt from the links within the key's length: one link is enough for 1, none
    // leaves 0.
    key->SEs = 0;
    for (int i = 0; i < KeyLength(*key); ++i)
        if (key->Subsects[i] != 0) key->SEs = 1;
}

} // namespace

const char* StandardSubsectionObject(int evaluation)
{
    // The null for other kinds makes LoadDefaultSubsections return false before it changes
    // anything.
    switch (evaluation) {
    case 2:
        return "YGSDefaults";
    case 9:
        return "TYTDefaults";
    case 10:
        return "AYTDefaults";
    case 1:
        return "TEOGSDefaults";
    default:
        return nullptr;
    }
}

SubsectionSetEntry LanguageSubsectionSet()
{
    return [](std::string_view object, int e) { return GetText(kSubsectionFormName, object, e); };
}

bool LoadDefaultSubsections(Exam* exam, const SubsectionSetEntry& entry)
{
    AnswerKey* a = exam->answerKeys.head;
    const char* object = StandardSubsectionObject(exam->Evaluation);
    if (a == nullptr || object == nullptr) return false;
    a->SEs = 1;
    // e runs over the entries of the set and p over booklet A's positions. Each read moves e on by
    // one, so the order of the reads below is the format of the set and must not change.
    int e = 0, p = 0;
    auto number = [&] { return ParseIntLenient(entry(object, e++)); };
    // A set longer than the key pairs only what booklet A holds.
    const int length = KeyLength(*a);
    bool complete = true;
    for (Section* s = exam->sections.head; s != nullptr && complete; s = s->next) {
        if (number() != s->SectionID) {
            complete = false;
            break;
        }
        const int k = number();
        if (k <= 0) {
            // A section without subsections still takes up its questions: p moves past them
            // unlinked, so the next section starts at its own first position.
            p += s->NumQS;
            continue;
        }
        for (int i = 1; i <= k && complete; ++i) {
            SubSect* sub = NewSubSect();
            // The second subsection of section 3 gets the ID 302.
            sub->ID = s->SectionID * 100 + i;
            sub->Name.assign(entry(object, e++));
            const int c = number();
            // p moves on only by these counts, so the counts of a section's subsections must add
            // up to its NumQS for the next section to line up.
            for (int j = 0; j < c; ++j, ++p) {
                if (p >= length) {
                    complete = false;
                    break;
                }
                a->Subsects[p] = sub->ID;
                ++sub->NumQS;
            }
            // A subsection cut short by the end of the key is appended as well, so the links
            // already written to it have a target.
            AppendSubSect(s, sub);
        }
    }
    // Runs after an early stop too, so the part that was built is consistent.
    SyncSubsections(exam);
    return complete;
}

void ClearSubsections(Exam* exam)
{
    for (Section* s = exam->sections.head; s != nullptr; s = s->next)
        while (s->subsections.head != nullptr) RemoveSubSect(s, s->subsections.head);
    for (AnswerKey* k = exam->answerKeys.head; k != nullptr; k = k->next) {
        k->SEs = 0;
        // The whole array is cleared, not only the key's length, so no link remains past the end
        // of a short key.
        std::fill(std::begin(k->Subsects), std::end(k->Subsects), 0);
    }
}

SubSect* AddSubsection(Exam* exam, Section* section, std::u16string_view name)
{
    // The existing subsections are numbered first; the call returns the ID that the new one takes
    // at the end.
    const int id = RenumberSubsections(exam, section);
    SubSect* sub = NewSubSect();
    sub->ID = id;
    sub->Name.assign(name);
    AppendSubSect(section, sub);
    return sub;
}

void DeleteSubsection(Exam* exam, Section* section, SubSect* sub)
{
    // The ID is kept before the removal, because the links are compared with it afterwards.
    const int gone = sub->ID;
    RemoveSubSect(section, sub);
    // Maps each remaining ID to its new one. With 301, 302 and 303, deleting 302 gives 301 to 301
    // and 303 to 302.
    std::map<int, int> moved;
    int next = section->SectionID * 100 + 1;
    for (const SubSect* s = section->subsections.head; s != nullptr; s = s->next) moved[s->ID] = next++;
    // The links are moved before RenumberSubsections runs, in a single pass over each key: a link
    // to 303 becomes 302 once and is not taken for the deleted 302.
    for (AnswerKey* k = exam->answerKeys.head; k != nullptr; k = k->next)
        for (int i = 0; i < KeyLength(*k); ++i) {
            int& link = k->Subsects[i];
            if (link == gone)
                link = 0;
            else if (auto it = moved.find(link); it != moved.end())
                link = it->second;
        }
    RenumberSubsections(exam, section);
    SyncSubsections(exam);
}

bool PositionsInSection(const Exam* exam, int set, const std::vector<int>& positions, const Section* section)
{
    const AnswerKey* key = FindKeyOfSet(exam, set);
    if (key == nullptr || section == nullptr) return false;
    for (int p : positions) {
        if (p < 0 || p >= KeyLength(*key)) return false;
        // The booklet's order turns the position into booklet A's 0-based question; the lookup
        // counts from 1. An empty list of positions passes.
        if (FindSectionOfQuestion(exam, KeyOrderAt(*key, p) + 1) != section) return false;
    }
    return true;
}

int PairQuestions(Exam* exam, int set, const std::vector<int>& positions, int subsectId)
{
    AnswerKey* key = KeyOfSet(exam, set);
    const Section* section = nullptr;
    for (const Section* s = exam->sections.head; s != nullptr && section == nullptr; s = s->next)
        if (FindSubSect(s, subsectId) != nullptr) section = s;
    if (key == nullptr || section == nullptr) return 0;
    // Positions are tested one by one, so a wrong one is left out without stopping the others.
    int paired = 0;
    for (int p : positions)
        // A question scored in one section cannot count toward another's subsection.
        if (PositionsInSection(exam, set, {p}, section)) {
            key->Subsects[p] = subsectId;
            ++paired;
        }
    if (paired > 0) key->SEs = 1;
    SyncSubsections(exam);
    return paired;
}

void UnpairQuestions(Exam* exam, int set, const std::vector<int>& positions)
{
    AnswerKey* key = KeyOfSet(exam, set);
    if (key == nullptr) return;
    // The limit is the size of the array, not the key's length, so links past the end of the key
    // can be removed too.
    for (int p : positions)
        if (p >= 0 && p < kMaxKeyQuestions) key->Subsects[p] = 0;
    RecomputeFlag(key);
    // Booklet A without links passes nothing on: the others are emptied here.
    if (key == exam->answerKeys.head && key->SEs == 0)
        for (AnswerKey* k = key->next; k != nullptr; k = k->next) {
            k->SEs = 0;
            std::fill(std::begin(k->Subsects), std::end(k->Subsects), 0);
        }
    SyncSubsections(exam);
}

void SyncSubsections(Exam* exam)
{
    // Copies booklet A's links over the others and recounts NumQS from them.
    CopySubsectLinksFromBookletA(exam);
}

bool SubsectionsComplete(const Exam* exam)
{
    // Relies on the NumQS values that SyncSubsections last counted. A section without subsections
    // passes.
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next)
        for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next)
            if (sub->NumQS == 0) return false;
    return true;
}

} // namespace zembrik
