#pragma once
// Qt puts the user's locale into the C library. Tests that must hold on a
// Turkish desktop whatever the suite runs under select tr_TR.UTF-8, built
// into a private folder when the system has none, and give the locale they
// found back afterwards.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zembrik::test {

class TurkishLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* now = std::setlocale(LC_ALL, nullptr)) previous = now;
        if (std::setlocale(LC_ALL, "tr_TR.UTF-8")) return;
        const auto folder = std::filesystem::temp_directory_path() / "zembrik_locales";
        std::filesystem::create_directories(folder);
        const std::string cmd = "localedef -i tr_TR -f UTF-8 " + (folder / "tr_TR.UTF-8").string() + " 2>/dev/null";
        if (std::system(cmd.c_str()) != 0 && !std::filesystem::exists(folder / "tr_TR.UTF-8"))
            GTEST_SKIP() << "the tr_TR.UTF-8 locale is not installed and localedef could not build it";
        setenv("LOCPATH", folder.c_str(), 1);
        locpathSet = true;
        if (!std::setlocale(LC_ALL, "tr_TR.UTF-8")) GTEST_SKIP() << "tr_TR.UTF-8 could not be selected";
    }
    void TearDown() override
    {
        if (locpathSet) unsetenv("LOCPATH");
        std::setlocale(LC_ALL, previous.c_str());
    }

private:
    std::string previous = "C";
    bool locpathSet = false;
};

} // namespace zembrik::test
