#include "platform/sound_player.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zembrik {
namespace {

const std::filesystem::path kSounds = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data" / "sounds";

// A session as the program runs one: the application, a cue or two, the
// application gone, then the C exit handlers.
[[noreturn]] void PlayAndQuit()
{
    {
        int argc = 1;
        char name[] = "sound";
        char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        AppSounds().play(kSounds / "boing.wav");
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        AppSounds().play(kSounds / "blip.wav");
        QCoreApplication::processEvents();
    }
    std::exit(0);
}

TEST(SoundPlayer, ASessionThatPlayedASoundExitsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PlayAndQuit(), ::testing::ExitedWithCode(0), "");
}

TEST(SoundPlayer, WithoutAnApplicationNothingPlays)
{
    EXPECT_FALSE(AppSounds().play(kSounds / "boing.wav"));
    EXPECT_FALSE(AppSounds().playing());
}

} // namespace
} // namespace zembrik
