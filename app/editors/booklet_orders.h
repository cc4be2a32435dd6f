#pragma once
// The booklet order editor's lists without widgets: booklet A's questions
// that the selected booklet does not hold yet, and the orderings of
// booklets B, C and D, with the drag operations, the Apply rule and Apply.

#include "model/exam_records.h"

#include <array>
#include <string>
#include <vector>

namespace zembrik {

struct MasterRow {
    int number = 0; // booklet A's question, 1-based
    std::u16string section;
    int numberInSection = 0;
};

struct BookletRow {
    int number = 0; // booklet A's question at this position, 1-based
    std::u16string section;
};

class BookletOrders {
public:
    static constexpr int kBooklets = 3; // B, C, D

    // Reads booklet A's letters, the stored orderings and selects the
    // booklet after the last one that has letters. Entries of a stored order
    // that name no question of booklet A, or one named before, are left out.
    void Load(const Exam* exam);

    const std::vector<MasterRow>& master() const { return master_; }
    const std::vector<BookletRow>& booklet(int b) const { return lists_[static_cast<std::size_t>(b)]; }
    int selected() const { return selected_; }
    int lengthOfA() const { return static_cast<int>(lettersA_.size()); }

    // Selects booklet b (0 B, 1 C, 2 D) and rebuilds the master list.
    void Select(int b);
    // Whether a list accepts a drop from `source` (-1 the master list, else
    // a booklet).
    bool AcceptsDrop(int target, int source) const;
    // The master rows `rows` (ascending) go into the selected booklet after
    // row `at` (-1: at the end).
    void DropFromMaster(const std::vector<int>& rows, int at);
    // The selected booklet's rows `rows` (ascending) move before row `at`
    // (-1: to the end).
    void MoveWithin(const std::vector<int>& rows, int at);
    // The selected booklet's rows `rows` go back to the master list.
    void ReturnToMaster(const std::vector<int>& rows);
    void Reset(int b);

    bool UpdateApplyButton() const;

    // Writes the keys of B, C and D into the exam (a booklet without rows
    // loses its key) and returns their letters, for the key fields.
    std::array<std::u16string, kBooklets> Apply(Exam* exam) const;

private:
    void RebuildMaster();
    std::u16string SectionNameOfQuestion(int number) const;
    int NumberInSection(int number) const;

    const Exam* exam_ = nullptr;
    std::u16string lettersA_;
    std::array<int, kBooklets> storedLength_{};
    std::vector<MasterRow> master_;
    std::array<std::vector<BookletRow>, kBooklets> lists_;
    int selected_ = 0;
};

} // namespace zembrik
