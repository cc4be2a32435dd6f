#pragma once
// The UI texts of the current language: one table per object of a form,
// numbered entries in file order. A loaded set is read-only and replaced
// whole, so a worker that holds a set keeps reading the texts it started
// with. Only the hidden flags change after a load, on the UI thread.

#include "model/record_list.h"
#include "model/store_status.h"
#include "model/wtext.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zembrik {

struct TextEntry {
    std::int32_t number = 0;
    WText<500> Text;
    // Set on the UI thread when a combo box left the entry out.
    std::int32_t hidden = 0;
    TextEntry* next = nullptr;
    TextEntry* prev = nullptr;
};

struct TextTable {
    WText<30> Encoding;
    WText<50> FormName;
    WText<200> FormCaption;
    WText<50> ObjectName;
    WText<50> Type;
    WText<200> Hint;
    ChildList<TextEntry> entries;
    TextTable* next = nullptr;
    TextTable* prev = nullptr;
};

// Marks an entry that a combo box left out. UI thread only: the hidden flag
// is the one field of a loaded set that changes.
void MarkTextEntryHidden(const TextEntry& entry);

TextTable* NewTextTable();
TextEntry* NewTextEntry();
// The table owns the entry from then on; the entry's number is its place.
void AppendTextEntry(TextTable* table, TextEntry* entry);
void FreeTextEntry(TextEntry* entry);
void FreeTextTable(TextTable* table);

// One language's tables, with an index that keeps the first table of each
// form and object, and each table's entries by number.
class TextTableSet {
public:
    TextTableSet() = default;
    TextTableSet(const TextTableSet&) = delete;
    TextTableSet& operator=(const TextTableSet&) = delete;
    ~TextTableSet();

    // The set owns the table from then on; its entries must be in already.
    void AppendTextTable(TextTable* table);

    const RecordList<TextTable>& tables() const { return tables_; }
    // Every table of one form, in load order; null when the form has none.
    const std::vector<const TextTable*>* TablesOfForm(std::string_view form) const;

    const TextTable* FindTextTable(std::string_view form, std::string_view object) const;
    TextEntry* FindTextEntry(std::string_view form, std::string_view object, int number) const;
    // The whole text, or the empty text when the table or entry is missing.
    std::u16string_view GetText(std::string_view form, std::string_view object, int number) const;
    const TextEntry* EntryOf(const TextTable& table, int number) const;

    // Counting the entries that are not hidden (UI thread only).
    int GetTextIdAtPosition(std::string_view form, std::string_view object, int position) const;
    int GetTextPosition(std::string_view form, std::string_view object, int number) const;
    // The last entry's number; 0 for a missing table and -1 for a table
    // without entries.
    int GetLastTextId(std::string_view form, std::string_view object) const;

private:
    struct Indexed {
        std::string key; // form, a zero byte, object
        TextTable* table = nullptr;
        std::vector<TextEntry*> byNumber;
        // Each entry's text as a place in arena_.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> texts;
    };
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t item = kEmpty;
    };
    static constexpr std::uint32_t kEmpty = UINT32_MAX;

    const Indexed* find(std::string_view form, std::string_view object) const;
    void rehash(std::size_t slots);

    RecordList<TextTable> tables_;
    // Open addressing over the first table of each form and object.
    std::vector<Indexed> items_;
    std::vector<Slot> slots_;
    std::unordered_map<const TextTable*, std::uint32_t> byTable_;
    std::map<std::string, std::vector<const TextTable*>, std::less<>> byForm_;
    // The indexed texts side by side, so that lookups stay in few cache lines.
    std::u16string arena_;
};

// The program's current set: empty until a language file is loaded (the
// batch mode never loads one, so every text there is empty).
std::shared_ptr<TextTableSet> CurrentTextTables();
void InstallTextTables(std::shared_ptr<TextTableSet> set);
// Frees the current tables (the login dialog's close); holders keep theirs.
void ClearTextTables();

std::u16string GetText(std::string_view form, std::string_view object, int number);
std::u16string GetText(const UiTextRef& ref);
int GetTextIdAtPosition(std::string_view form, std::string_view object, int position);
int GetTextPosition(std::string_view form, std::string_view object, int number);
int GetLastTextId(std::string_view form, std::string_view object);

} // namespace zembrik
