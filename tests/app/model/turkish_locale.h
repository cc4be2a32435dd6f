#pragma once
// Qt puts the user's locale into the C library. Tests that must hold on a
// Turkish desktop run under tr_TR.UTF-8, built into a private folder when
// the system has none.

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
        if (std::setlocale(LC_ALL, "tr_TR.UTF-8")) return;
        dir = std::filesystem::temp_directory_path() / "zembrik_locales";
        std::filesystem::create_directories(dir);
        const std::string cmd = "localedef -i tr_TR -f UTF-8 " + (dir / "tr_TR.UTF-8").string() + " 2>/dev/null";
        if (std::system(cmd.c_str()) != 0 && !std::filesystem::exists(dir / "tr_TR.UTF-8"))
            GTEST_SKIP() << "the tr_TR.UTF-8 locale is not installed and localedef could not build it";
        setenv("LOCPATH", dir.c_str(), 1);
        if (!std::setlocale(LC_ALL, "tr_TR.UTF-8")) GTEST_SKIP() << "tr_TR.UTF-8 could not be selected";
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    std::filesystem::path dir;
};

} // namespace zembrik::test
