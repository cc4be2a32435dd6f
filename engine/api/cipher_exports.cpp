// The cipher handle and its exported functions.

#include "zembrik/zembrik_web_engine.h"

#include "crypto_management.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

using zembrik::engine::CipherSettings;
using zembrik::engine::CryptoManagement;
using zembrik::engine::CryptoManagementCBC;

namespace {

// The program enciphers on its UI thread and on a worker at once. Callers
// take the cipher in pairs of initialize/release; a caller inside a call
// holds its own reference, so a release elsewhere never frees it under him.
std::mutex cipherMutex;
std::shared_ptr<const CryptoManagement> stringCipher;
int cipherHolders = 0;

std::shared_ptr<const CryptoManagement> currentCipher()
{
    std::lock_guard lock(cipherMutex);
    return stringCipher;
}

void appendLine(const char* file, const char* line) noexcept
{
    if (FILE* f = std::fopen(file, "a")) {
        std::fputs(line, f);
        std::fclose(f);
    }
}

template <typename Work>
char* runCipher(const char* in, char* out, size_t outSize, const char* logFile, const char* logLine, Work work) noexcept
{
    if (!out || outSize == 0) return out;
    try {
        const auto cipher = currentCipher();
        if (!cipher) {
            out[0] = '\0';
            return out;
        }
        if (!in) throw std::invalid_argument("no input text");
        const std::string result = work(*cipher, in);
        if (result.size() >= outSize) throw std::length_error("output buffer too small");
        std::memcpy(out, result.c_str(), result.size() + 1);
    } catch (...) {
        appendLine(logFile, logLine);
    }
    return out;
}

} // namespace

extern "C" {

void initialize_cipher_handle(void) noexcept
{
    try {
        std::lock_guard lock(cipherMutex);
        if (!stringCipher)
            stringCipher = std::make_shared<CryptoManagementCBC>(CipherSettings::load("db/ServiceCipher.xml"));
        ++cipherHolders;
    } catch (...) {
        // The handle stays empty; the cipher functions then give empty texts.
    }
}

void release_cipher_handle(void) noexcept
{
    try {
        std::lock_guard lock(cipherMutex);
        if (!stringCipher) return;
        if (--cipherHolders <= 0) {
            cipherHolders = 0;
            stringCipher.reset();
        }
    } catch (...) {
        // The lock could not be taken: the cipher stays as it was.
    }
}

char* encryptString(const char* in, char* out, size_t outSize) noexcept
{
    return runCipher(in, out, outSize, "./encryptString.txt", "An exception occured, while encryting\n",
                     [](const CryptoManagement& c, const char* text) { return c.encryptText(text); });
}

char* decryptString(const char* in, char* out, size_t outSize) noexcept
{
    return runCipher(in, out, outSize, "./decryptString.txt", "An exception occured, while decryptString\n",
                     [](const CryptoManagement& c, const char* text) { return c.decryptText(text); });
}

} // extern "C"
