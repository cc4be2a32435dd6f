/*
 * Finds repeated ids in a roster and pairs the pupils of two rosters, returning positions and
 * numbers rather than record pointers. Neither list is changed; lookups by key spare a nested walk
 * of the lists.
 */
#include "model/roster_identity.h"

#include "model/number_text.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"

#include <map>
#include <unordered_map>
#include <utility>

namespace zembrik {
namespace {

constexpr UiTextRef kRepeatedIdsText{"NoForm", "RosterImportTexts", 0, "s"};

} // namespace

std::vector<int> RepeatedStudentIds(const RecordList<Student>& students)
{
    std::unordered_map<int, int> seen; // SID to how often
    std::vector<int> out;
    // Reported at the second sighting only, so a third adds nothing: 5, 8, 5, 5 gives just 5.
    for (const Student* s = students.head; s != nullptr; s = s->next)
        if (++seen[s->SID] == 2) out.push_back(s->SID);
    return out;
}

std::u16string RepeatedStudentIdsText(const std::vector<int>& ids)
{
    return FormatUiText(GetText(kRepeatedIdsText), {ShortNumberList(ids)});
}

// Within one school, own numbers 7, 7, 9 and incoming 7, 12, 7 give ownOf 0, -1, 1 and lostNumbers
// 9.
StudentPairs PairStudentsByNumber(const RecordList<Student>& own, const RecordList<Student>& incoming)
{
    StudentPairs out;
    // By school and number: the own positions, first first, and how many
    // of them were taken.
    std::map<std::pair<int, int>, std::pair<std::vector<int>, std::size_t>> byKey;
    std::vector<const Student*> ownAt;
    for (const Student* s = own.head; s != nullptr; s = s->next) {
        byKey[{s->ScID, s->ZembrikID}].first.push_back(static_cast<int>(ownAt.size()));
        ownAt.push_back(s);
    }
    std::vector<bool> taken(ownAt.size(), false);
    for (const Student* s = incoming.head; s != nullptr; s = s->next) {
        auto it = byKey.find({s->ScID, s->ZembrikID});
        // Either no own pupil has this key, or all that have it are taken.
        if (it == byKey.end() || it->second.second == it->second.first.size()) {
            out.ownOf.push_back(-1);
            continue;
        }
        // The counter moves on, so the next pupil with the same key gets the next own position.
        const int at = it->second.first[it->second.second++];
        taken[static_cast<std::size_t>(at)] = true;
        out.ownOf.push_back(at);
    }
    for (std::size_t i = 0; i < ownAt.size(); ++i)
        if (!taken[i]) out.lostNumbers.push_back(ownAt[i]->ZembrikID);
    return out;
}

std::u16string ShortNumberList(const std::vector<int>& numbers)
{
    constexpr std::size_t kShown = 10;
    std::u16string out;
    for (std::size_t i = 0; i < numbers.size() && i < kShown; ++i) {
        if (i > 0) out += u", ";
        out += FormatIntU(numbers[i]);
    }
    // Exactly ten numbers get no ellipsis; eleven show ten and the mark.
    if (numbers.size() > kShown) out += u", …";
    return out;
}

} // namespace zembrik
