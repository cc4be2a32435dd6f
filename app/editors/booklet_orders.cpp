/*
 * Keeps, for each of booklets B to D, the sequence of booklet A's questions it holds. Load fills
 * the lists from the exam's keys, the drag operations change the selected list, and Apply writes
 * all three back. The master list is derived from the selected booklet, so every change of that
 * list or of the selection has to bring it into step. Rows carry question numbers from 1, while
 * the Order of a key counts from 0.
 */
#include "editors/booklet_orders.h"

#include "editors/answer_key_rules.h"
#include "model/exam_lookups.h"

#include <algorithm>

namespace zembrik {

namespace {

std::u16string LettersOf(const AnswerKey& key)
{
    std::u16string_view letters = key.Answers.view();
    // The text and the key length may differ; the shorter one decides.
    return std::u16string(letters.substr(0, std::min(letters.size(), static_cast<std::size_t>(KeyLength(key)))));
}

} // namespace

std::u16string BookletOrders::SectionNameOfQuestion(int number) const
{
    QuestionPlace place;
    SectionOfQuestion(exam_, number, place);
    return place.sectionName;
}

int BookletOrders::NumberInSection(int number) const
{
    QuestionPlace place;
    SectionOfQuestion(exam_, number, place);
    return place.number;
}

void BookletOrders::Load(const Exam* exam)
{
    exam_ = exam;
    lettersA_.clear();
    storedLength_ = {};
    for (auto& l : lists_) l.clear();
    if (exam == nullptr) return;
    // Booklet A has to be read before the other keys, wherever it stands in the list, because
    // their entries are checked against its length.
    for (const AnswerKey* k = exam->answerKeys.head; k != nullptr; k = k->next)
        if (k->Set == 1) {
            lettersA_ = LettersOf(*k);
            break;
        }
    const int length = lengthOfA();
    for (const AnswerKey* k = exam->answerKeys.head; k != nullptr; k = k->next) {
        if (k->Set < 2 || k->Set > 4) continue;
        const auto b = static_cast<std::size_t>(k->Set - 2);
        lists_[b].clear();
        // The letters are counted even for a key without an ordering, since the choice of the
        // selected booklet below depends on them.
        storedLength_[b] = static_cast<int>(LettersOf(*k).size());
        if (k->OEs == 0) continue;
        std::vector<bool> taken(static_cast<std::size_t>(length), false);
        for (int p = 0; p < KeyLength(*k); ++p) {
            const int q = k->Order[p];
            // With four questions in booklet A, a stored order of 2, 2, 9, 0 leaves two rows, for
            // questions 3 and 1.
            if (q < 0 || q >= length || taken[static_cast<std::size_t>(q)]) continue;
            taken[static_cast<std::size_t>(q)] = true;
            lists_[b].push_back({q + 1, SectionNameOfQuestion(p + 1)});
        }
    }
    // Letters in C or D select D, letters in B alone select C, and no letters at all select B.
    int b = 0;
    if (storedLength_[2] > 0 || storedLength_[1] > 0)
        b = 2;
    else if (storedLength_[0] > 0)
        b = 1;
    selected_ = b;
    if (length > 0) Select(b);
}

void BookletOrders::Select(int b)
{
    selected_ = std::clamp(b, 0, kBooklets - 1);
    RebuildMaster();
}

void BookletOrders::RebuildMaster()
{
    master_.clear();
    const auto& list = lists_[static_cast<std::size_t>(selected_)];
    // Only booklet A's questions: sections that count more never reach past its key.
    const int length = lengthOfA();
    int n = 0;
    for (const Section* s = exam_ != nullptr ? exam_->sections.head : nullptr; s != nullptr; s = s->next)
        for (int j = 1; j <= s->NumQS; ++j) {
            // Held questions are counted too, so the numbers stay those of booklet A. With a key
            // of 5 letters and sections of 3 and 4 questions, the second section gives only
            // questions 4 and 5, as its numbers 1 and 2.
            if (++n > length) return;
            const bool held = std::any_of(list.begin(), list.end(), [&](const BookletRow& r) { return r.number == n; });
            if (!held) master_.push_back({n, s->Name.str(), j});
        }
}

bool BookletOrders::AcceptsDrop(int target, int source) const
{
    // The selection is never -1, so the master list refuses its own rows. A booklet takes drops
    // only while it is selected, from the master list or from itself.
    if (target < 0) return source == selected_;
    return target == selected_ && (source == -1 || source == target);
}

void BookletOrders::DropFromMaster(const std::vector<int>& rows, int at)
{
    auto& list = lists_[static_cast<std::size_t>(selected_)];
    // A drop on row 1 inserts at index 2 and the next row at 3, which keeps their order. For -1,
    // or a row past the end, everything is appended.
    int t = at < 0 ? -1 : at + 1;
    for (int r : rows) {
        if (r < 0 || r >= static_cast<int>(master_.size())) continue;
        BookletRow row{master_[static_cast<std::size_t>(r)].number, master_[static_cast<std::size_t>(r)].section};
        if (t < 1 || t > static_cast<int>(list.size()))
            list.push_back(row);
        else
            list.insert(list.begin() + t++, row);
    }
    // Erasing from the back keeps the smaller indexes valid, which is why the rows must be
    // ascending. The rest of the master list keeps its order, so no rebuild is needed.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && *it < static_cast<int>(master_.size())) master_.erase(master_.begin() + *it);
}

void BookletOrders::MoveWithin(const std::vector<int>& rows, int at)
{
    auto& list = lists_[static_cast<std::size_t>(selected_)];
    struct Marked {
        BookletRow row;
        bool moved;
    };
    // The originals are only marked, so the drop index stays valid while copies go in. Moving row
    // 0 of 7, 8, 9 before row 2 gives 7, 8, 7, 9 and, once the marked 7 is dropped, 8, 7, 9. The
    // list itself stays untouched until then, because the copies are read from it by their old
    // indexes.
    std::vector<Marked> work;
    for (std::size_t i = 0; i < list.size(); ++i)
        work.push_back({list[i], std::find(rows.begin(), rows.end(), static_cast<int>(i)) != rows.end()});
    // Copies go in before the row under the drop point, then the originals go.
    std::size_t insertAt = at < 0 || at >= static_cast<int>(list.size()) ? work.size() : static_cast<std::size_t>(at);
    for (int r : rows) {
        if (r < 0 || r >= static_cast<int>(list.size())) continue;
        // The copies already inserted shift the originals behind the insertion point.
        work.insert(work.begin() + static_cast<std::ptrdiff_t>(insertAt),
                    Marked{list[static_cast<std::size_t>(r)], false});
        ++insertAt;
    }
    list.clear();
    for (const Marked& m : work)
        if (!m.moved) list.push_back(m.row);
}

void BookletOrders::ReturnToMaster(const std::vector<int>& rows)
{
    auto& list = lists_[static_cast<std::size_t>(selected_)];
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && *it < static_cast<int>(list.size())) list.erase(list.begin() + *it);
    // The rebuild puts the returned questions back at their place by number, not at the end.
    RebuildMaster();
}

void BookletOrders::Reset(int b)
{
    lists_[static_cast<std::size_t>(std::clamp(b, 0, kBooklets - 1))].clear();
    Select(b);
}

bool BookletOrders::UpdateApplyButton() const
{
    const int length = lengthOfA();
    auto empty = [&](int b) { return lists_[static_cast<std::size_t>(b)].empty(); };
    auto complete = [&](int b) {
        return !empty(b) && static_cast<int>(lists_[static_cast<std::size_t>(b)].size()) == length;
    };
    // Booklets must be filled without a gap from B on, each with as many rows as booklet A has
    // letters. With 40 letters, B and D at 40 but C empty is refused, and so is B at 39. Three
    // empty lists pass as well; Apply then removes the three keys.
    return (empty(0) && empty(1) && empty(2)) || (complete(0) && empty(1) && empty(2)) ||
           (complete(0) && complete(1) && empty(2)) || (complete(0) && complete(1) && complete(2));
}

std::array<std::u16string, BookletOrders::kBooklets> BookletOrders::Apply(Exam* exam) const
{
    std::array<std::u16string, kBooklets> fields;
    const AnswerKey* a = exam->answerKeys.head;
    for (int b = 0; b < kBooklets; ++b) {
        const int set = b + 2;
        const auto& list = lists_[static_cast<std::size_t>(b)];
        AnswerKey* key = FindKeyOfSet(exam, set);
        if (list.empty()) {
            // The returned field stays empty for a booklet without rows.
            if (key != nullptr) RemoveAnswerKey(exam, key);
            continue;
        }
        if (key == nullptr) {
            key = NewAnswerKey();
            AppendAnswerKey(exam, key);
        }
        const int n = std::min(static_cast<int>(list.size()), kMaxKeyQuestions);
        key->Section = 1;
        key->Set = set;
        key->Len = n;
        // This flag makes the next Load read the order written below.
        key->OEs = 1;
        if (a != nullptr && a->TEs != 0) key->TEs = 1;
        if (a != nullptr && a->SEs != 0) key->SEs = 1;
        if (a != nullptr && a->QWs != 0) key->QWs = 1;
        std::u16string letters;
        for (int i = 0; i < n; ++i) {
            // Rows name questions of booklet A's key only (see Load and RebuildMaster).
            const int q = list[static_cast<std::size_t>(i)].number - 1;
            // With booklet A as "ABCDE", rows for questions 3 and 1 give the order 2, 0 and the
            // letters "CA". The letters are those Load read, so a later change of booklet A's key
            // does not show here.
            key->Order[i] = q;
            letters.push_back(q >= 0 && q < lengthOfA() ? lettersA_[static_cast<std::size_t>(q)] : u'\0');
            if (a == nullptr || q < 0 || q >= kMaxKeyQuestions) continue;
            // These arrays go by position within a key, so position i takes the entry of the
            // question now standing there.
            if (a->TEs != 0) key->Topics[i] = a->Topics[q];
            if (a->SEs != 0) key->Subsects[i] = a->Subsects[q];
            if (a->QWs != 0) key->Qweights[i] = a->Qweights[q];
        }
        key->Answers.assign(letters);
        fields[static_cast<std::size_t>(b)] = letters;
    }
    return fields;
}

} // namespace zembrik
