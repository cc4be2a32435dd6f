#include "model/ui_text_tables.h"

#include <atomic>

namespace zembrik {

namespace {

void AppendKey(std::string& key, std::string_view form, std::string_view object)
{
    key.assign(form);
    key.push_back('\0');
    key.append(object);
}

std::atomic<std::shared_ptr<TextTableSet>>& Current()
{
    static std::atomic<std::shared_ptr<TextTableSet>> current{std::make_shared<TextTableSet>()};
    return current;
}

} // namespace

void MarkTextEntryHidden(const TextEntry& entry) { const_cast<TextEntry&>(entry).hidden = 1; }

TextTable* NewTextTable() { return new TextTable{}; }
TextEntry* NewTextEntry() { return new TextEntry{}; }

void AppendTextEntry(TextTable* table, TextEntry* entry)
{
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
    LinkAtTail(tables_, table);
    std::string key;
    AppendKey(key, table->FormName.utf8(), table->ObjectName.utf8());
    auto [it, inserted] = index_.try_emplace(std::move(key));
    if (!inserted) return; // the first table of a form and object wins
    it->second.table = table;
    for (TextEntry* e = table->entries.head; e != nullptr; e = e->next) {
        if (e->number < 0) continue;
        auto n = static_cast<std::size_t>(e->number);
        if (n >= it->second.byNumber.size()) it->second.byNumber.resize(n + 1, nullptr);
        if (it->second.byNumber[n] == nullptr) it->second.byNumber[n] = e;
    }
    byTable_.emplace(table, &it->second);
}

const TextTableSet::Indexed* TextTableSet::find(std::string_view form, std::string_view object) const
{
    thread_local std::string key;
    AppendKey(key, form, object);
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second;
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
        const auto& byNumber = it->second->byNumber;
        if (number < 0 || static_cast<std::size_t>(number) >= byNumber.size()) return nullptr;
        return byNumber[static_cast<std::size_t>(number)];
    }
    // A later duplicate of a form and object: walk its own entries.
    for (const TextEntry* e = table.entries.head; e != nullptr; e = e->next)
        if (e->number == number) return e;
    return nullptr;
}

std::u16string_view TextTableSet::GetText(std::string_view form, std::string_view object, int number) const
{
    const TextEntry* e = FindTextEntry(form, object, number);
    return e != nullptr ? e->Text.view() : std::u16string_view();
}

int TextTableSet::GetTextIdAtPosition(std::string_view form, std::string_view object, int position) const
{
    const TextTable* t = FindTextTable(form, object);
    if (t == nullptr) return -1;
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
    if (set == nullptr) set = std::make_shared<TextTableSet>();
    Current().store(std::move(set), std::memory_order_release);
}

void ClearTextTables() { InstallTextTables(nullptr); }

std::u16string GetText(std::string_view form, std::string_view object, int number)
{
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
