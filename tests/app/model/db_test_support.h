#pragma once
// Shared pieces of the database tests: a database with every record kind,
// hand-written files with enciphered values, and a status recorder.

#include "model/database_load.h"
#include "model/database_save.h"
#include "model/field_cipher.h"
#include "model/utf.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zembrik::test {

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Replaces every "{E:text}" in document order with the text enciphered on
// one cipher keyed with `keyText`, as a writer of the file would.
inline std::string Encipher(const std::string& text, std::u16string_view keyText)
{
    FieldCipher cipher(keyText);
    std::string out;
    std::size_t at = 0;
    for (;;) {
        std::size_t open = text.find("{E:", at);
        if (open == std::string::npos) break;
        std::size_t close = text.find('}', open);
        out += text.substr(at, open - at);
        out += cipher.encryptString(Utf8ToUtf16(text.substr(open + 3, close - open - 3)));
        at = close + 1;
    }
    out += text.substr(at);
    return out;
}

struct StatusLog {
    std::vector<StatusMessage> messages;
    StatusSink sink()
    {
        return [this](const StatusMessage& m) { messages.push_back(m); };
    }
};

// A database that holds every record kind and every element the file writes
// only under a condition, in a state that a load keeps unchanged.
void BuildFullDatabase(ListRegistry& r);

// Counts of every list, for "nothing changed" checks.
std::string DescribeCounts(const ListRegistry& r);

} // namespace zembrik::test
