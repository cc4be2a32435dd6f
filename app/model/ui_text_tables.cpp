/*
 * Stores the UI texts of one language and finds them by form, object and entry number.
 * AppendTextTable links a filled table into the owning list and indexes the first one of each form
 * and object: entries by number, texts copied side by side into arena_, and a slot in a hash table
 * that find probes. The position methods walk the linked entries instead, because hidden flags
 * change after loading. The current set sits behind an atomic shared pointer that
 * InstallTextTables swaps whole, and the free functions at the end ask whichever set is current at
 * the call.
 */
#include "model/ui_text_tables.h"

#include <algorithm>
#include <atomic>

namespace zembrik {

namespace {

std::uint64_t Hash(std::string_view form, std::string_view object)
{
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::string_view s) {
        for (char c : s) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
    };
    mix(form);
    // The extra step marks where the form ends, so that "ab" + "c" and "a" + "bc" do not feed the
    // same bytes. 0xFF does not occur in UTF-8 text.
    h ^= 0xFF;
    h *= 1099511628211ull;
    mix(object);
    return h;
}

bool KeyIs(const std::string& key, std::string_view form, std::string_view object)
{
    // Compares the parts in place, so a lookup builds no joined string. The size test comes first
    // and keeps key[form.size()] in range.
    return key.size() == form.size() + 1 + object.size() && key.compare(0, form.size(), form) == 0 &&
           key[form.size()] == '\0' && key.compare(form.size() + 1, std::string::npos, object) == 0;
}

std::atomic<std::shared_ptr<TextTableSet>>& Current()
{
    // Created on first use and holding an empty set, so a caller that comes before any install
    // still gets a set and not null.
    static std::atomic<std::shared_ptr<TextTableSet>> current{std::make_shared<TextTableSet>()};
    return current;
}

} // namespace

void MarkTextEntryHidden(const TextEntry& entry) { const_cast<TextEntry&>(entry).hidden = 1; }

TextTable* NewTextTable() { return new TextTable{}; }
TextEntry* NewTextEntry() { return new TextEntry{}; }

void AppendTextEntry(TextTable* table, TextEntry* entry)
{
    // The number is the count before linking: an entry added to a table of three gets number 3.
    entry->number = table->entries.count;
    LinkAtTail(table->entries, entry);
}

void FreeTextEntry(TextEntry* entry) { delete entry; }

void FreeTextTable(TextTable* table)
{
    FreeAll(table->entries, FreeTextEntry);
    delete table;
}

TextTableSet::~TextTableSet() { FreeAll(tables_, FreeTextTable); }

void TextTableSet::AppendTextTable(TextTable* table)
{
    // A duplicate is linked and listed under its form as well, so it is owned and freed with the
    // set; only the index below leaves it out.
    LinkAtTail(tables_, table);
    const std::string form = table->FormName.utf8();
    const std::string object = table->ObjectName.utf8();
    byForm_[form].push_back(table);
    if (find(form, object) != nullptr) return; // the first table of a form and object wins
    Indexed item;
    item.key = form;
    item.key.push_back('\0');
    item.key += object;
    item.table = table;
    for (TextEntry* e = table->entries.head; e != nullptr; e = e->next) {
        if (e->number < 0) continue;
        auto n = static_cast<std::size_t>(e->number);
        if (n >= item.byNumber.size()) item.byNumber.resize(n + 1, nullptr);
        // The first entry with a number wins, and numbers that no entry has stay null.
        if (item.byNumber[n] == nullptr) item.byNumber[n] = e;
    }
    item.texts.resize(item.byNumber.size());
    for (std::size_t n = 0; n < item.byNumber.size(); ++n) {
        if (item.byNumber[n] == nullptr) continue;
        const std::u16string_view text = item.byNumber[n]->Text.view();
        // Places are kept as offset and length, not as views, because arena_ may move when it
        // grows. With 10 units stored, a text of 4 gets {10, 4}. GetText reads this copy, so a
        // later change to the entry's Text would not show there.
        item.texts[n] = {static_cast<std::uint32_t>(arena_.size()), static_cast<std::uint32_t>(text.size())};
        arena_ += text;
    }
    const auto index = static_cast<std::uint32_t>(items_.size());
    items_.push_back(std::move(item));
    byTable_.emplace(table, index);
    // Keeps the slots less than half full, so a probe always meets an empty one and ends. With 64
    // slots, the 32nd item gives 33 * 2 = 66 and doubles them to 128. The new item is already in
    // items_, so rehash places it too.
    if ((items_.size() + 1) * 2 > slots_.size())
        rehash(std::max<std::size_t>(64, slots_.size() * 2));
    else {
        const std::uint64_t h = Hash(form, object);
        std::size_t mask = slots_.size() - 1;
        std::size_t i = h & mask;
        while (slots_[i].item != kEmpty) i = (i + 1) & mask;
        slots_[i] = {h, index};
    }
}

// `slots` must be a power of two, since the mask replaces a modulo. items_ is the source, so the
// old slots can be cleared first.
void TextTableSet::rehash(std::size_t slots)
{
    slots_.assign(slots, Slot{});
    const std::size_t mask = slots - 1;
    for (std::uint32_t index = 0; index < items_.size(); ++index) {
        const std::string& key = items_[index].key;
        const std::size_t zero = key.find('\0');
        const std::uint64_t h = Hash(std::string_view(key).substr(0, zero), std::string_view(key).substr(zero + 1));
        std::size_t i = h & mask;
        while (slots_[i].item != kEmpty) i = (i + 1) & mask;
        slots_[i] = {h, index};
    }
}

const std::vector<const TextTable*>* TextTableSet::TablesOfForm(std::string_view form) const
{
    const auto it = byForm_.find(form);
    return it != byForm_.end() ? &it->second : nullptr;
}

const TextTableSet::Indexed* TextTableSet::find(std::string_view form, std::string_view object) const
{
    // Before the first table there are no slots, and size() - 1 would wrap around.
    if (slots_.empty()) return nullptr;
    const std::uint64_t h = Hash(form, object);
    const std::size_t mask = slots_.size() - 1;
    // Linear probing: a collision sits in a following slot, so only an empty slot proves that the
    // key is absent. The stored hash spares most string comparisons.
    for (std::size_t i = h & mask; slots_[i].item != kEmpty; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.hash == h && KeyIs(items_[slot.item].key, form, object)) return &items_[slot.item];
    }
    return nullptr;
}

const TextTable* TextTableSet::FindTextTable(std::string_view form, std::string_view object) const
{
    const Indexed* i = find(form, object);
    return i != nullptr ? i->table : nullptr;
}

TextEntry* TextTableSet::FindTextEntry(std::string_view form, std::string_view object, int number) const
{
    const Indexed* i = find(form, object);
    if (i == nullptr || number < 0 || static_cast<std::size_t>(number) >= i->byNumber.size()) return nullptr;
    return i->byNumber[static_cast<std::size_t>(number)];
}

const TextEntry* TextTableSet::EntryOf(const TextTable& table, int number) const
{
    auto it = byTable_.find(&table);
    if (it != byTable_.end()) {
        const auto& byNumber = items_[it->second].byNumber;
        if (number < 0 || static_cast<std::size_t>(number) >= byNumber.size()) return nullptr;
        return byNumber[static_cast<std::size_t>(number)];
    }
    // A later duplicate of a form and object: walk its own entries.
    for (const TextEntry* e = table.entries.head; e != nullptr; e = e->next)
        if (e->number == number) return e;
    return nullptr;
}

// The view points into arena_: it is valid only while the set lives and no further table is
// appended.
std::u16string_view TextTableSet::GetText(std::string_view form, std::string_view object, int number) const
{
    const Indexed* i = find(form, object);
    if (i == nullptr || number < 0 || static_cast<std::size_t>(number) >= i->texts.size()) return {};
    const auto [offset, length] = i->texts[static_cast<std::size_t>(number)];
    return std::u16string_view(arena_).substr(offset, length);
}

int TextTableSet::GetTextIdAtPosition(std::string_view form, std::string_view object, int position) const
{
    const TextTable* t = FindTextTable(form, object);
    if (t == nullptr) return -1;
    // Hidden entries do not advance the counter. With entries 0, 1 and 2 and entry 1 hidden,
    // position 1 gives number 2.
    int counter = -1;
    for (const TextEntry* e = t->entries.head; e != nullptr; e = e->next) {
        if (e->hidden == 0) ++counter;
        if (counter == position) return e->number;
    }
    return -1;
}

int TextTableSet::GetTextPosition(std::string_view form, std::string_view object, int number) const
{
    const TextTable* t = FindTextTable(form, object);
    if (t == nullptr) return -1;
    int counter = -1;
    for (const TextEntry* e = t->entries.head; e != nullptr; e = e->next) {
        if (e->hidden == 0) ++counter;
        // The reverse of GetTextIdAtPosition: with entry 1 of three hidden, number 2 gives
        // position 1. A hidden entry reports the position of the visible one before it.
        if (e->number == number) return counter;
    }
    return -1;
}

int TextTableSet::GetLastTextId(std::string_view form, std::string_view object) const
{
    const TextTable* t = FindTextTable(form, object);
    if (t == nullptr) return 0;
    return t->entries.tail != nullptr ? t->entries.tail->number : -1;
}

std::shared_ptr<TextTableSet> CurrentTextTables() { return Current().load(std::memory_order_acquire); }

void InstallTextTables(std::shared_ptr<TextTableSet> set)
{
    // Null becomes an empty set, so callers can use CurrentTextTables() without a null check.
    if (set == nullptr) set = std::make_shared<TextTableSet>();
    // The release store pairs with the acquire load in CurrentTextTables: a thread that sees the
    // new pointer also sees its tables fully built.
    Current().store(std::move(set), std::memory_order_release);
}

void ClearTextTables() { InstallTextTables(nullptr); }

std::u16string GetText(std::string_view form, std::string_view object, int number)
{
    // The temporary pointer keeps the set alive until the text is copied; returning the view
    // itself would let it outlive a replaced set.
    return std::u16string(CurrentTextTables()->GetText(form, object, number));
}

std::u16string GetText(const UiTextRef& ref) { return GetText(ref.form, ref.object, ref.number); }

int GetTextIdAtPosition(std::string_view form, std::string_view object, int position)
{
    return CurrentTextTables()->GetTextIdAtPosition(form, object, position);
}

int GetTextPosition(std::string_view form, std::string_view object, int number)
{
    return CurrentTextTables()->GetTextPosition(form, object, number);
}

int GetLastTextId(std::string_view form, std::string_view object)
{
    return CurrentTextTables()->GetLastTextId(form, object);
}

} // namespace zembrik
