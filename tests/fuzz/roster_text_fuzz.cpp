// The roster's text form as it comes from disk: the read refuses it or
// stages it whole, and a staged roster replaces the own lists with exactly
// what was staged.

#include "fuzz_support.h"

#include "imports/roster_table.h"
#include "model/list_registry.h"
#include "model/number_text.h"

#include <cstdint>

using namespace zembrik;

namespace {

RosterTexts Texts()
{
    RosterTexts t;
    for (int n = 0; n < kRosterTitles; ++n) t.titles[static_cast<std::size_t>(n)] = u"[S" + FormatIntU(n) + u"]";
    t.words = {u"Hz", u"Pre", u"U"};
    return t;
}

template <typename List>
int Count(const List& list)
{
    int n = 0;
    for (auto* e = list.head; e != nullptr; e = e->next) ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const RosterTexts texts = Texts();
    RosterImport read = ReadRosterTextBytes(fuzz::AsText(data, size), texts);
    if (!read.ok()) return 0;
    fuzz::Check(read.staged != nullptr, "a roster read is staged");
    const int classes = Count(read.staged->MyClasses), teachers = Count(read.staged->MyTeachers),
              students = Count(read.staged->MyStudents);
    ListRegistry live;
    const RosterReplaceResult replaced = ReplaceMySchoolRoster(live, read);
    fuzz::Check(replaced.classes == classes && replaced.teachers == teachers && replaced.students == students,
                "the staged roster is taken whole");
    fuzz::Check(Count(live.MyStudents) == students, "no student lost or added");
    return 0;
}
