/*
 * Makes and checks the seals on user records, and remembers in the keyring which stores have
 * carried one. LoadUserRightsKey fetches or creates the key, and SetUserRightsKey places it with
 * its keyring in two process-wide slots, which the other functions consult. Until that call has
 * been made the key is empty: no seal is produced, and no seal fits.
 */
#include "model/user_rights_seal.h"

#include "model/utf.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <utility>

namespace zembrik {
namespace {

constexpr std::u16string_view kKeyAccount = u"users-rights-key";
constexpr std::size_t kKeyBytes = 32;

std::string& CurrentKey()
{
    static std::string key;
    return key;
}

SecretStore*& CurrentKeyring()
{
    static SecretStore* keyring = nullptr;
    return keyring;
}

// The path is made absolute and normalised, so that different spellings of one file share one
// keyring entry; if that fails, the path is used as given.
std::u16string SealedStoreAccount(const std::filesystem::path& file)
{
    std::error_code ec;
    const std::filesystem::path where = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
    return u"sealed-store:" + (ec ? file : where).u16string();
}

std::string Hex(const unsigned char* bytes, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Fields apart by a byte no text of the record holds.
void Append(std::string& text, long long value)
{
    text += std::to_string(value);
    text += '\x1f';
}

} // namespace

std::string LoadUserRightsKey(SecretStore* keyring)
{
    if (keyring == nullptr) return {};
    const SecretRead read = keyring->read(kKeyAccount);
    // The key is kept as text: 32 random bytes become 64 hex digits. An entry of another length
    // counts as no key and is replaced below.
    if (read.status == SecretStatus::Ok && read.secret.size() == 2 * kKeyBytes) return Utf16ToUtf8(read.secret);
    // A keyring that failed to answer keeps whatever key it holds.
    if (read.status != SecretStatus::NotFound && read.status != SecretStatus::Ok) return {};
    std::array<unsigned char, kKeyBytes> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
    std::string key = Hex(bytes.data(), bytes.size());
    // A key that could not be stored is not used: the next run could not find it, and seals made
    // with it would no longer fit.
    if (keyring->write(kKeyAccount, Utf8ToUtf16(key)) != SecretStatus::Ok) return {};
    return key;
}

void SetUserRightsKey(std::string key, SecretStore* keyring)
{
    CurrentKey() = std::move(key);
    CurrentKeyring() = CurrentKey().empty() ? nullptr : keyring;
}

const std::string& UserRightsKey() { return CurrentKey(); }

bool UsersStoreWasSealed(const std::filesystem::path& file)
{
    SecretStore* keyring = CurrentKeyring();
    if (keyring == nullptr) return true;
    // A keyring that does not answer cannot say the store is new.
    return keyring->read(SealedStoreAccount(file)).status != SecretStatus::NotFound;
}

void NoteUsersStoreSealed(const std::filesystem::path& file)
{
    SecretStore* keyring = CurrentKeyring();
    if (keyring == nullptr) return;
    const std::u16string account = SealedStoreAccount(file);
    if (keyring->read(account).status == SecretStatus::NotFound) (void)keyring->write(account, u"1");
}

bool UserSealRenewedAtSave(const User& user) { return user.RightsTrusted && !UserRightsKey().empty(); }

// The order of the fields is part of the seal: moving, adding or dropping one makes the seals
// already stored stop fitting. The separators keep neighbours apart: without them UserID 1 with
// UserType 23 and UserID 12 with UserType 3 would both read "123".
std::string UserRightsSeal(const User& u, std::string_view key)
{
    if (key.empty()) return {};
    std::string text = Utf16ToUtf8(u.UserName.view());
    text += '\x1f';
    text += Utf16ToUtf8(u.Password.view());
    text += '\x1f';
    for (const long long v :
         {static_cast<long long>(u.UserID), static_cast<long long>(u.UserType), static_cast<long long>(u.ScID),
          static_cast<long long>(u.CID), static_cast<long long>(u.GradeID), static_cast<long long>(u.ExamAuthorized),
          static_cast<long long>(u.ScreenAuthorized), static_cast<long long>(u.MyExamAuthorized),
          static_cast<long long>(u.ScannerAuthorized), static_cast<long long>(u.IsAdvancedUser),
          static_cast<long long>(u.IsMasterUser), static_cast<long long>(u.SendExamResultsAuthorized),
          static_cast<long long>(u.SendMyExamResultsAuthorized), static_cast<long long>(u.LoginTime),
          static_cast<long long>(u.LoginDuration)})
        Append(text, v);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &length) == nullptr)
        return {};
    return Hex(mac, length);
}

bool UserRightsSealFits(const User& user, std::string_view key, std::string_view seal)
{
    // The empty result of a missing key or a failed HMAC must not match an empty seal, hence the
    // emptiness test. The lengths are compared first because CRYPTO_memcmp reads the same number
    // of bytes from both sides.
    const std::string expected = UserRightsSeal(user, key);
    return !expected.empty() && seal.size() == expected.size() &&
           CRYPTO_memcmp(seal.data(), expected.data(), expected.size()) == 0;
}

} // namespace zembrik
