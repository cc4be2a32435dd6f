// The keyring service where no keyring answers: a bounded wait, "none", and
// never a plain-text file.

#include "platform/keychain_secret_store.h"
#include "qt_app.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zembrik {
namespace {

// Points HOME and the session bus somewhere empty for the test's length.
class NoKeyring {
public:
    // Each variable passes through save(), which keeps the old value for the destructor. The bus
    // address names a socket path in the empty home where nobody listens.
    explicit NoKeyring(const std::filesystem::path& home)
    {
        save("HOME", home.string().c_str());
        save("XDG_CONFIG_HOME", (home / ".config").string().c_str());
        save("XDG_DATA_HOME", (home / ".local/share").string().c_str());
        save("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home / "no-bus").string()).c_str());
    }
    // A variable that did not exist before is removed again, because an empty value is not the
    // same as an unset one.
    ~NoKeyring()
    {
        for (auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    // The old value is copied into a string before setenv(), which may invalidate the pointer
    // getenv() returned.
    void save(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value, 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Reads whole files as bytes, so the text is found wherever it stands, in subfolders too.
bool AnyFileHolds(const std::filesystem::path& folder, const std::string& text)
{
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        if (s.str().find(text) != std::string::npos) return true;
    }
    return false;
}

TEST(KeychainSecretStore, WithoutAKeyringNothingIsKeptAndNobodyWaitsLong)
{
    test::TempWorkDir dir;
    // Declared after dir and before app: Qt starts under the changed environment, and the
    // variables are restored before the folder object goes.
    NoKeyring env(dir.path());
    test::QtApp app;
    KeychainSecretStore store(QStringLiteral("ZembrikTest"), 3000);
    const auto start = std::chrono::steady_clock::now();
    SecretStatus written = store.write(u"öğretmen", u"parola-ÇĞ-12345");
    SecretRead read = store.read(u"öğretmen");
    store.remove(u"öğretmen");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_NE(written, SecretStatus::Ok);
    EXPECT_NE(read.status, SecretStatus::Ok);
    EXPECT_TRUE(read.secret.empty());
    // Three calls bounded by 3 s each make 9 s; the rest is slack.
    EXPECT_LT(took, std::chrono::seconds(12));
    EXPECT_FALSE(AnyFileHolds(dir.path(), "parola")) << "the password went to a file";
}

TEST(KeychainSecretStore, WithoutAnApplicationObjectItAnswersNone)
{
    // No QtApp is created in this test, so the store must answer at once that it is unavailable.
    KeychainSecretStore store;
    EXPECT_EQ(store.read(u"x").status, SecretStatus::Unavailable);
    EXPECT_EQ(store.write(u"x", u"y"), SecretStatus::Unavailable);
}

} // namespace
} // namespace zembrik
