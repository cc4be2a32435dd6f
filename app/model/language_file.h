#pragma once
// Reading a language file ("Language_xx.xml" in the db folder) into a fresh
// set of UI text tables. The file may be in any encoding its XML
// declaration names (UTF-8, UTF-16 with a byte-order mark, code pages).

#include "model/store_status.h"
#include "model/ui_text_tables.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zembrik {

// Two lower-case ASCII letters, else "tr": only such a code becomes part of
// a file name.
std::string CleanLanguageCode(std::u16string_view code);
// "<dbFolder>/Language_<code>.xml" with the code cleaned.
std::filesystem::path LanguageFilePath(const std::filesystem::path& dbFolder, std::u16string_view code);

struct LanguageChoice {
    std::filesystem::path path;
    std::string code;
};

// The start-up choice: the file of `code` when it exists, else
// Language_tr.xml with the code "tr"; none when that is missing too.
std::optional<LanguageChoice> ChooseLanguageFile(const std::filesystem::path& dbFolder, std::u16string_view code);

// The file's bytes as UTF-8, by its byte-order mark or declared encoding;
// empty with `error` set when the encoding is unknown or the bytes do not
// fit it.
std::optional<std::string> LanguageBytesToUtf8(std::string_view bytes, std::string& error);

// Parses the whole file into `out` (left alone on failure).
StoreResult ParseLanguageFile(const std::filesystem::path& path, std::shared_ptr<TextTableSet>& out);
// The same from bytes already read.
StoreResult ParseLanguageText(std::string_view bytes, std::shared_ptr<TextTableSet>& out);

// Parses the file and, only when all of it was read, makes it the current
// set; on failure the texts shown so far stay.
StoreResult LoadLanguageFile(const std::filesystem::path& path);

} // namespace zembrik
