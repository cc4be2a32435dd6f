/*
 * Keeps the exam's first session record in step with the chosen session layout. The record holds a
 * layout code in SsnCnt and 1-based (first, last) section pairs in Sections, with 0 in unused
 * slots. ApplySessionLayout lays out default pairs and ValidateSessions rebuilds them from typed
 * numbers; both write through SetPairs or EverySection, so code and pairs change together.
 * SessionFieldViews turns the pairs back into one session number per row, and CheckSessionField
 * limits a single field without touching the record.
 */
#include "editors/session_layouts.h"

#include <algorithm>
#include <cstddef>

namespace zembrik {

std::optional<int> SessionItemOfCode(int ssnCnt)
{
    // The stored codes do not follow the order of the items: 3 means two sessions and 1 means
    // three, so a code must not be used as an item directly.
    switch (ssnCnt) {
    case 0:
        return kOneSession;
    case 3:
        return kTwoSessions;
    case 1:
        return kThreeSessions;
    case 2:
        return kEverySection;
    default:
        return std::nullopt;
    }
}

std::array<int, kSessionSectionSlots> DefaultSessionPairs(int n, int sessions)
{
    // Slots that no pair fills stay 0, and SessionFieldViews skips section 0.
    std::array<int, kSessionSectionSlots> p{};
    if (n < 1) return p;
    if (sessions == 2 && n >= 2) {
        // Rounding up gives the odd section to the first session: n = 5 gives a = 3 and the pairs
        // (1, 3) and (4, 5).
        const int a = (n + 1) / 2;
        p = {1, a, a + 1, n};
    } else if (sessions == 3 && n >= 3) {
        // The first session takes a third rounded up, the second half of what is left, again
        // rounded up: n = 8 gives a = 3 and b = 6, so the pairs (1, 3), (4, 6) and (7, 8).
        const int a = (n + 2) / 3;
        const int b = a + (n - a + 1) / 2;
        p = {1, a, a + 1, b, b + 1, n};
    } else {
        p = {1, n};
    }
    return p;
}

SsnInfo* EnsureFirstSession(Exam* exam)
{
    if (exam->sessions.head == nullptr) {
        SsnInfo* s = NewSession();
        s->SsnGrp = 1;
        AppendSession(exam, s);
    }
    return exam->sessions.head;
}

namespace {

void EverySection(SsnInfo* s, int n)
{
    // The old pairs go first, since the loop writes only n of them and a longer earlier layout
    // would otherwise leave pairs behind.
    std::fill(std::begin(s->Sections), std::end(s->Sections), 0);
    s->SsnCnt = 2;
    for (int i = 1; i <= n && i <= kSessionPairs; ++i) {
        const std::size_t pair = 2 * static_cast<std::size_t>(i - 1);
        s->Sections[pair] = i;
        s->Sections[pair + 1] = i;
    }
}

void SetPairs(SsnInfo* s, int code, const std::array<int, kSessionSectionSlots>& pairs)
{
    s->SsnCnt = static_cast<std::int8_t>(code);
    // The whole array is copied, so its zeros also wipe pairs of an earlier layout.
    std::copy(pairs.begin(), pairs.end(), std::begin(s->Sections));
}

} // namespace

int ApplySessionLayout(Exam* exam, int item, int previousItem)
{
    SsnInfo* s = EnsureFirstSession(exam);
    const int n = exam->sections.count;
    switch (item) {
    case kOneSession:
        SetPairs(s, 0, DefaultSessionPairs(n, 1));
        return kOneSession;
    case kTwoSessions:
        // A record already in this layout keeps its pairs, so choosing the item again does not
        // undo a typed split. FitSessionLayoutToSections resets the code to get past this test.
        if (s->SsnCnt == 3) return item;
        if (n < 2) return ApplySessionLayout(exam, kOneSession, previousItem);
        SetPairs(s, 3, DefaultSessionPairs(n, 2));
        return item;
    case kThreeSessions:
        if (s->SsnCnt == 1) return item;
        if (n < 3) return ApplySessionLayout(exam, kOneSession, previousItem);
        SetPairs(s, 1, DefaultSessionPairs(n, 3));
        return item;
    case kEverySection:
        if (n > kSessionPairs) {
            // The item to go back to is never kEverySection, so the nested call cannot come back
            // to this branch.
            const int back = previousItem == kEverySection ? kOneSession : previousItem;
            return ApplySessionLayout(exam, back, kOneSession);
        }
        EverySection(s, n);
        return item;
    default:
        return item;
    }
}

int FitSessionLayoutToSections(Exam* exam, int item)
{
    SsnInfo* s = EnsureFirstSession(exam);
    // A kept two- or three-session code would keep pairs that name old sections.
    if (item == kTwoSessions || item == kThreeSessions) s->SsnCnt = 0;
    return ApplySessionLayout(exam, item, item);
}

std::array<std::optional<SessionFieldView>, kEditorSections> SessionFieldViews(const Exam* exam, int item)
{
    std::array<std::optional<SessionFieldView>, kEditorSections> rows{};
    const SsnInfo* s = exam->sessions.head;
    if (s == nullptr) return rows;
    const int n = exam->sections.count;
    const bool editable = item == kTwoSessions || item == kThreeSessions || item == 4 || item == 5;
    for (int k = 1; k <= kSessionPairs; ++k) {
        const std::size_t pair = 2 * static_cast<std::size_t>(k - 1);
        const int first = s->Sections[pair];
        const int last = s->Sections[pair + 1];
        for (int c = first; c <= last; ++c) {
            // Unused pairs are (0, 0) and run once with c = 0, which would index before the array.
            if (c < 1 || c > kEditorSections) continue;
            // The first and the last section are locked: a split starts with session 1 and ends
            // with the last session, so only the rows between them are open to change.
            rows[c - 1] = SessionFieldView{k, c >= 2 && editable && c != n};
        }
    }
    return rows;
}

bool ValidateSessions(Exam* exam, int item, const std::array<int, kEditorSections>& values)
{
    const int n = std::min(exam->sections.count, kEditorSections);
    bool has2 = false, has3 = false;
    for (int i = 0; i < n; ++i) {
        // An empty field counts as 0 and refuses the whole input. Together with the next test this
        // makes the numbers a rising sequence, which the search for the last row of a session
        // relies on.
        if (values[i] == 0) return false;
        if (i > 0 && values[i] < values[i - 1]) return false;
        has2 = has2 || values[i] == 2;
        has3 = has3 || values[i] == 3;
    }
    if ((item == kTwoSessions || item == kThreeSessions) && !has2) return false;
    if (item == kThreeSessions && !has3) return false;
    // The record has room for six sessions only.
    if (item == kEverySection && n > kSessionPairs) return false;

    SsnInfo* s = EnsureFirstSession(exam);
    // Gives the 1-based last row that holds the value, or `none`. In a rising sequence that row
    // closes the session: 1, 1, 2, 2, 2 gives a = 2 and the pairs (1, 2) and (3, 5).
    auto lastWith = [&](int value, int none) {
        int at = none;
        for (int i = 0; i < n; ++i)
            if (values[i] == value) at = i + 1;
        return at;
    };
    switch (item) {
    case kOneSession:
        SetPairs(s, 0, {1, n});
        break;
    case kTwoSessions:
        if (n >= 2) {
            const int a = lastWith(1, 1);
            SetPairs(s, 3, {1, a, a + 1, n});
        }
        break;
    case kThreeSessions:
        if (n >= 3) {
            const int a = lastWith(1, 0);
            const int b = lastWith(2, 0);
            // The typed numbers 1, 2, 2, 3 give a = 1 and b = 3, so the pairs (1, 1), (2, 3) and
            // (4, 4).
            SetPairs(s, 1, {1, a, a + 1, b, b + 1, n});
        }
        break;
    case kEverySection:
        EverySection(s, n);
        break;
    default:
        break;
    }
    return true;
}

SessionFieldCheck CheckSessionField(int row, std::u16string_view text, std::u16string_view previous, int item)
{
    SessionFieldCheck out{std::u16string(text)};
    // Drops characters from the end until the rest is allowed: "13" in row 2 becomes "1" and is
    // marked refused. An empty text stops the loop, so clearing a field is not refused.
    auto cutWhile = [&](auto allowed) {
        while (!out.text.empty() && !allowed(out.text)) {
            out.text.pop_back();
            out.refused = true;
        }
    };
    if (row == 1) {
        cutWhile([](const std::u16string& t) { return t == u"1"; });
        return out;
    }
    const bool twoOrThree = item == kTwoSessions || item == kThreeSessions;
    if (!twoOrThree || row > 7) return out;
    if (row == 2) {
        cutWhile([](const std::u16string& t) { return t == u"1" || t == u"2"; });
        return out;
    }
    // The allowed digits follow from the row above, as a session number may stay or rise by one
    // but not fall. After a 2, a third session is open only in the three-session layout.
    std::u16string_view allowed;
    if (previous == u"1")
        allowed = u"12";
    else if (previous == u"2")
        allowed = item == kTwoSessions ? u"2" : u"23";
    else if (previous == u"3" && item == kThreeSessions)
        allowed = u"3";
    else {
        // The row above holds no usable number to continue from, so the typed text goes and the
        // focus moves up to that row.
        if (!out.text.empty()) {
            out.text.clear();
            out.refused = true;
            out.focusPrevious = true;
        }
        return out;
    }
    cutWhile([&](const std::u16string& t) { return t.size() == 1 && allowed.find(t[0]) != std::u16string_view::npos; });
    return out;
}

} // namespace zembrik
