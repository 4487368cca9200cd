// The built game, run as the console would run it: it ends by handing the
// console over to the launcher, also when start-up fails.
#include <gtest/gtest.h>

#include "support.h"

namespace {

const std::string launcherDir = ACCORDION_LAUNCHER_DIR;

TEST(Handover, QuitEventStartsTheLauncherInItsDirectory)
{
    const ChildResult run = RunGame({}, 700);
    ASSERT_TRUE(run.launcherRan);
    EXPECT_EQ(run.launcherArg0, launcherDir + "/gp2xmenu");
    EXPECT_EQ(run.launcherDirectory, launcherDir);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, "");
}

TEST(Handover, FailedStartUpReportsAndHandsOver)
{
    const ChildResult run = RunGame({"SDL_VIDEODRIVER=no-such-driver"}, -1);
    EXPECT_EQ(run.output.rfind("Unable to init SDL: ", 0), 0u) << run.output;
    EXPECT_GT(run.output.size(), std::string("Unable to init SDL: \n").size())
        << "SDL's reason follows";
    EXPECT_EQ(run.output.back(), '\n');
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line";
    EXPECT_TRUE(run.launcherRan);
    EXPECT_EQ(run.launcherDirectory, launcherDir);
}

TEST(Handover, ASoundDriverThatCannotOpenSaysSoAndHandsOver)
{
    // Classic SDL starts without an audio device and the mixer fails;
    // sdl12-compat already refuses SDL_Init for an unknown audio driver.
    const ChildResult run = RunGame({"SDL_AUDIODRIVER=no-such-driver"}, -1);
    EXPECT_TRUE(run.launcherRan);
    EXPECT_TRUE(run.output.rfind("Unable to open audio: ", 0) == 0 ||
                run.output.rfind("Unable to init SDL: ", 0) == 0)
        << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line";
}

TEST(Handover, AnEmptySoundDriverIsNoChoice)
{
    // Like an unset one: the game starts, on the silent driver if need be.
    const ChildResult run = RunGame({"SDL_AUDIODRIVER="}, 700);
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(run.launcherRan);
}

TEST(Handover, WithoutALauncherTheGameStillEnds)
{
    const ChildResult quit = RunGame({}, 700, NO_LAUNCHER_PROGRAM);
    EXPECT_EQ(quit.exitStatus, 0);
    const ChildResult failed = RunGame({"SDL_VIDEODRIVER=no-such-driver"}, -1, NO_LAUNCHER_PROGRAM);
    EXPECT_NE(failed.exitStatus, 0) << "it must not go on into the game without SDL";
    EXPECT_EQ(failed.output.rfind("Unable to init SDL: ", 0), 0u) << failed.output;
}

}  // namespace
