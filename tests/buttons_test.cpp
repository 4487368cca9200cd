// The console's buttons, read from its GPIO registers: here a register file
// (ACCORDION_BUTTON_REGISTERS) stands in for them, written as a script in the
// emulated console writes it. One read at a time where the point is the
// mapping and the edges; the real reader thread, event loop and tick where
// the point is that a short tap acts and a held button acts once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game.h"
#include "input.h"
#include "platform_buttons.h"
#include "shell.h"
#include "support.h"

namespace {

// Each button's line, as the GP2X's hardware has it: the byte offset of its
// register in the file (0x1184, 0x1186, 0x1198 less 0x1184) and its bit.
struct Wiring {
    Uint8 button;
    int offset;
    int bit;
};
const Wiring WIRING[] = {
    {BUTTON_UP, 20, 0},       {BUTTON_UPLEFT, 20, 1},  {BUTTON_LEFT, 20, 2},
    {BUTTON_DOWNLEFT, 20, 3}, {BUTTON_DOWN, 20, 4},    {BUTTON_DOWNRIGHT, 20, 5},
    {BUTTON_RIGHT, 20, 6},    {BUTTON_UPRIGHT, 20, 7}, {BUTTON_START, 0, 8},
    {BUTTON_SELECT, 0, 9},    {BUTTON_L, 0, 10},       {BUTTON_R, 0, 11},
    {BUTTON_A, 0, 12},        {BUTTON_B, 0, 13},       {BUTTON_X, 0, 14},
    {BUTTON_Y, 0, 15},        {BUTTON_VOLUP, 2, 7},    {BUTTON_VOLDOWN, 2, 6},
    {BUTTON_CLICK, 2, 11},
};

// The three registers' words, all lines high (nothing held) unless told.
struct Registers {
    Uint16 face = 0xFFFF, extra = 0xFFFF, stick = 0xFFFF;

    Registers& Hold(Uint8 button)
    {
        for (const Wiring& w : WIRING)
            if (w.button == button)
                Word(w.offset) &= static_cast<Uint16>(~(1u << w.bit));
        return *this;
    }
    Uint16& Word(int offset) { return offset == 0 ? face : offset == 2 ? extra : stick; }
};

class RegisterFile {
public:
    RegisterFile() : path_(dir_ / "registers") { Write(Registers{}); }
    // Makes it the file that the game reads in the registers' place.
    void Name() const { setenv("ACCORDION_BUTTON_REGISTERS", path_.c_str(), 1); }

    // Rewritten in place, in one write, as the reader may read at any moment.
    void Write(const Registers& registers) const
    {
        Uint8 block[22] = {};
        const int offsets[] = {0, 2, 20};
        const Uint16 words[] = {registers.face, registers.extra, registers.stick};
        for (int i = 0; i < 3; ++i) {
            block[offsets[i]] = static_cast<Uint8>(words[i]);
            block[offsets[i] + 1] = static_cast<Uint8>(words[i] >> 8);
        }
        WriteBytes(std::vector<Uint8>(block, block + sizeof block));
    }
    void WriteBytes(const std::vector<Uint8>& bytes) const
    {
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        ASSERT_EQ(ftruncate(fd, off_t(bytes.size())), 0);
        close(fd);
    }
    const std::string& Path() const { return path_; }

private:
    ScopedDir dir_;
    std::string path_;
};

struct Seen {
    bool pressed;
    Uint8 button;
    bool operator==(const Seen& other) const
    {
        return pressed == other.pressed && button == other.button;
    }
};
std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << (seen.pressed ? "press " : "release ") << int(seen.button);
}

// The joystick events waiting in SDL's queue, taken out of it.
std::vector<Seen> Queued()
{
    std::vector<Seen> seen;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_JOYBUTTONDOWNMASK | SDL_JOYBUTTONUPMASK) >
           0) {
        EXPECT_EQ(event.jbutton.which, 0);
        EXPECT_EQ(event.jbutton.state,
                  event.type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED);
        seen.push_back({event.type == SDL_JOYBUTTONDOWN, event.jbutton.button});
    }
    return seen;
}

// SDL's event queue alone, on the dummy video driver.
class ConsoleButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        file.Name();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        StopButtons();
        SDL_Quit();
    }
    RegisterFile file;
};

TEST_F(ConsoleButtons, EachButtonIsItsLineHeldLowAndActsOncePerPress)
{
    // The registers' other lines are not buttons: held low they change nothing.
    Registers others;
    others.face = 0xFF00;
    others.extra = 1u << 7 | 1u << 6 | 1u << 11;
    others.stick = 0x00FF;
    file.Write(others);
    ASSERT_TRUE(OpenButtons());
    EXPECT_EQ(Queued(), std::vector<Seen>{});
    for (const Wiring& w : WIRING) {
        Registers held = others;
        file.Write(held.Hold(w.button));
        ReadButtons();
        EXPECT_EQ(Queued(), (std::vector<Seen>{{true, w.button}})) << "button " << int(w.button);
        ReadButtons();
        ReadButtons();
        EXPECT_EQ(Queued(), std::vector<Seen>{}) << "held, button " << int(w.button) << " repeats";
        file.Write(others);
        ReadButtons();
        EXPECT_EQ(Queued(), (std::vector<Seen>{{false, w.button}})) << "button " << int(w.button);
    }
}

// The console build reads the GPIO registers' page that it maps from
// /dev/mem; here a file of the page's size, mapped the same way, stands in for
// it. Every word of the page but the three registers reads as every line
// held, so a read of any other word shows as presses.
TEST_F(ConsoleButtons, TheMappedPageIsReadAtTheThreeRegistersWords)
{
    RegisterFile page;
    auto write = [&page](const Registers& registers) {
        std::vector<Uint8> bytes(0x1000, 0x00);
        const int offsets[] = {0x184, 0x186, 0x198};
        const Uint16 words[] = {registers.face, registers.extra, registers.stick};
        for (int i = 0; i < 3; ++i) {
            bytes[offsets[i]] = static_cast<Uint8>(words[i]);
            bytes[offsets[i] + 1] = static_cast<Uint8>(words[i] >> 8);
        }
        page.WriteBytes(bytes);
    };
    write(Registers{});
    ASSERT_TRUE(ReadButtonsFromPage(page.Path().c_str()));
    ReadButtons();
    EXPECT_EQ(Queued(), std::vector<Seen>{}) << "nothing is held";
    for (const Wiring& w : WIRING) {
        write(Registers{}.Hold(w.button));
        ReadButtons();
        EXPECT_EQ(Queued(), (std::vector<Seen>{{true, w.button}})) << "button " << int(w.button);
        write(Registers{});
        ReadButtons();
        EXPECT_EQ(Queued(), (std::vector<Seen>{{false, w.button}})) << "button " << int(w.button);
    }
}

TEST_F(ConsoleButtons, ChangesBetweenTwoReadsAreAllReportedAndHeldButtonsAtTheStartArePresses)
{
    file.Write(Registers{}.Hold(BUTTON_B).Hold(BUTTON_RIGHT));
    ASSERT_TRUE(OpenButtons());
    EXPECT_EQ(Queued(), (std::vector<Seen>{{true, BUTTON_RIGHT}, {true, BUTTON_B}}));
    // The stick rolls from right to up-right while B is let go and Y pressed.
    file.Write(Registers{}.Hold(BUTTON_UPRIGHT).Hold(BUTTON_Y));
    ReadButtons();
    EXPECT_EQ(
        Queued(),
        (std::vector<Seen>{
            {false, BUTTON_RIGHT}, {true, BUTTON_UPRIGHT}, {false, BUTTON_B}, {true, BUTTON_Y}}));
}

TEST_F(ConsoleButtons, AFileBeingRewrittenOrReplacedIsReadAgainNotTakenForHeldButtons)
{
    ASSERT_TRUE(OpenButtons());
    // Gone for a moment, then back.
    unlink(file.Path().c_str());
    ReadButtons();
    EXPECT_EQ(Queued(), std::vector<Seen>{});
    // A shell's `>` empties the file before it writes the new state; read
    // in between, an empty or short file is no state at all.
    for (const std::vector<Uint8>& partial : {std::vector<Uint8>{}, std::vector<Uint8>(21, 0)}) {
        file.WriteBytes(partial);
        ReadButtons();
        EXPECT_EQ(Queued(), std::vector<Seen>{}) << partial.size() << " bytes";
    }
    file.Write(Registers{}.Hold(BUTTON_A));
    ReadButtons();
    EXPECT_EQ(Queued(), (std::vector<Seen>{{true, BUTTON_A}}));
    // Longer than the registers, as a block written whole may be.
    std::vector<Uint8> longer(64, 0xFF);
    file.WriteBytes(longer);
    ReadButtons();
    EXPECT_EQ(Queued(), (std::vector<Seen>{{false, BUTTON_A}}));
    // Written whole elsewhere and renamed into place.
    RegisterFile other;
    other.Write(Registers{}.Hold(BUTTON_X));
    ASSERT_EQ(rename(other.Path().c_str(), file.Path().c_str()), 0);
    ReadButtons();
    EXPECT_EQ(Queued(), (std::vector<Seen>{{true, BUTTON_X}}));
}

TEST_F(ConsoleButtons, APressThatFindsTheQueueFullIsPushedAtTheNextRead)
{
    ASSERT_TRUE(OpenButtons());
    SDL_Event filler{};
    filler.type = SDL_USEREVENT;
    while (SDL_PushEvent(&filler) == 0) {
    }
    file.Write(Registers{}.Hold(BUTTON_B));
    ReadButtons();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_EVENTMASK(SDL_USEREVENT)) > 0) {
    }
    EXPECT_EQ(Queued(), std::vector<Seen>{});
    ReadButtons();
    EXPECT_EQ(Queued(), (std::vector<Seen>{{true, BUTTON_B}}))
        << "B would stay unseen until released and pressed again";
}

// What the first read finds where there are no GP2X buttons: the game says
// so once and uses SDL's joystick 0, and the registers are read no more.
struct NoConsole {
    const char* name;
    std::vector<Uint8> bytes;  // the file's content; none: no file
    const char* saying;
};

std::vector<Uint8> Bytes(const Registers& registers)
{
    std::vector<Uint8> block(22, 0xFF);
    block[0] = Uint8(registers.face), block[1] = Uint8(registers.face >> 8);
    block[2] = Uint8(registers.extra), block[3] = Uint8(registers.extra >> 8);
    block[20] = Uint8(registers.stick), block[21] = Uint8(registers.stick >> 8);
    return block;
}

void PrintTo(const NoConsole& c, std::ostream* out)
{
    *out << c.name;
}

class NoGp2xAtTheFirstRead : public ConsoleButtons,
                             public ::testing::WithParamInterface<NoConsole> { };

TEST_P(NoGp2xAtTheFirstRead, SaysSoOnceAndReadsTheRegistersNoMore)
{
    const NoConsole& c = GetParam();
    if (c.bytes.empty())
        unlink(file.Path().c_str());
    else
        file.WriteBytes(c.bytes);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(OpenButtons());
    EXPECT_FALSE(StartButtons());
    const std::string said = testing::internal::GetCapturedStdout();
    const std::string expected = "Not a GP2X: " + std::string(c.saying) + " " + file.Path();
    EXPECT_EQ(said.rfind(expected, 0), 0u) << said;
    EXPECT_EQ(said.find("Not a GP2X", 1), std::string::npos) << "said more than once: " << said;
    EXPECT_EQ(said.back(), '\n');
    file.Write(Registers{}.Hold(BUTTON_B));
    ReadButtons();
    EXPECT_EQ(Queued(), std::vector<Seen>{});
}

Registers Holding(std::initializer_list<Uint8> buttons)
{
    Registers registers;
    for (Uint8 button : buttons)
        registers.Hold(button);
    return registers;
}

INSTANTIATE_TEST_SUITE_P(
    ConsoleButtons, NoGp2xAtTheFirstRead,
    ::testing::Values(
        NoConsole{"NoFile", {}, "cannot open"},
        NoConsole{"ShorterThanTheRegisters", std::vector<Uint8>(20, 0xFF),
                  "fewer than the registers' 22 bytes in"},
        NoConsole{"EveryLineHeld", std::vector<Uint8>(22, 0),
                  "the stick held two opposite ways in"},
        NoConsole{"UpAndDown", Bytes(Holding({BUTTON_UP, BUTTON_DOWN})),
                  "the stick held two opposite ways in"},
        NoConsole{"LeftAndRight", Bytes(Holding({BUTTON_LEFT, BUTTON_RIGHT, BUTTON_B})),
                  "the stick held two opposite ways in"},
        NoConsole{"UpLeftAndDownRight", Bytes(Holding({BUTTON_UPLEFT, BUTTON_DOWNRIGHT})),
                  "the stick held two opposite ways in"},
        NoConsole{"UpRightAndDownLeft", Bytes(Holding({BUTTON_UPRIGHT, BUTTON_DOWNLEFT})),
                  "the stick held two opposite ways in"},
        NoConsole{"MoreThanTwoHandsHold",
                  Bytes(Holding({BUTTON_UP, BUTTON_UPLEFT, BUTTON_LEFT, BUTTON_A, BUTTON_B,
                                 BUTTON_X, BUTTON_L, BUTTON_R})),
                  "8 buttons held at once, more than two hands can hold (7: three of the "
                  "stick's lines, two face buttons under the other thumb, L and R) in"}),
    [](const ::testing::TestParamInfo<NoConsole>& param) { return param.param.name; });

TEST_F(ConsoleButtons, SevenHeldAtTheFirstReadAreTwoHandsAndArePresses)
{
    file.Write(
        Holding({BUTTON_UP, BUTTON_UPLEFT, BUTTON_LEFT, BUTTON_A, BUTTON_B, BUTTON_L, BUTTON_R}));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(OpenButtons());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Queued().size(), 7u);
}

// Mid-game, a read no hands can hold is a glitch of the lines: none of it is
// acted on, the buttons stay as they were, and the first is told.
TEST_F(ConsoleButtons, AReadNoHandsCanHoldMidGameIsIgnoredAndToldOnce)
{
    ASSERT_TRUE(OpenButtons());
    file.Write(Registers{}.Hold(BUTTON_B));
    ReadButtons();
    ASSERT_EQ(Queued(), (std::vector<Seen>{{true, BUTTON_B}}));
    testing::internal::CaptureStdout();
    file.WriteBytes(std::vector<Uint8>(22, 0));
    ReadButtons();
    EXPECT_EQ(Queued(), std::vector<Seen>{}) << "every line held";
    file.Write(Holding({BUTTON_B, BUTTON_UP, BUTTON_UPRIGHT, BUTTON_RIGHT, BUTTON_A, BUTTON_X,
                        BUTTON_Y, BUTTON_START}));
    ReadButtons();
    EXPECT_EQ(Queued(), std::vector<Seen>{}) << "eight held";
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Ignored a read of the buttons: the stick held two opposite ways\n");
    file.Write(Registers{});
    ReadButtons();
    EXPECT_EQ(Queued(), (std::vector<Seen>{{false, BUTTON_B}}));
}

TEST(ConsoleButtonsWithoutAFile, ThisBuildReadsNoRegistersFromDevMem)
{
    unsetenv("ACCORDION_BUTTON_REGISTERS");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(OpenButtons());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Not a GP2X: this build reads no registers from /dev/mem; the buttons are SDL's "
              "joystick 0\n");
    SDL_Quit();
}

// The reader's pace on simulated kernels: a desktop's, whose 10 ms sleep
// lasts a little longer, and Linux 2.4's at HZ=100, whose sleeps end only at
// its 10 ms ticks, each wake up to 1.9 ms late. A read takes 20 us.
struct Kernel {
    const char* name;
    bool ticks;
};

TEST(ReaderPace, OneReadAWakeAtMostAHundredWakesASecondAndNoTwentyMillisecondGap)
{
    using std::chrono::microseconds;
    constexpr microseconds TICK{10000}, READ{20}, RUN{10000000};
    for (const Kernel& kernel : {Kernel{"desktop", false}, Kernel{"HZ=100", true}}) {
        SCOPED_TRACE(kernel.name);
        std::mt19937 random(18);
        std::uniform_int_distribution<int> late(0, 1900);
        microseconds clock{123};
        std::vector<microseconds> reads;
        int wakes = 0;
        std::atomic<bool> stopping{false};
        auto read = [&] {
            clock += READ;
            reads.push_back(clock);
            stopping = clock > RUN;
        };
        auto sleep = [&](microseconds pause) {
            ++wakes;
            if (kernel.ticks)
                clock = (clock / TICK + 1) * TICK + microseconds(late(random));
            else
                clock += pause + microseconds(late(random) / 20);
        };
        PaceReads(read, sleep, stopping);
        microseconds longest{0};
        for (size_t i = 1; i < reads.size(); ++i)
            longest = std::max(longest, reads[i] - reads[i - 1]);
        EXPECT_LT(longest, TAP_HELD) << "a 20 ms tap can fall between two reads";
        EXPECT_LE(wakes, RUN / TICK + 1) << "more than 100 wakes a second";
        EXPECT_EQ(int(reads.size()), wakes) << "one read a wake";
    }
}

// The real reader thread beside the real event loop and tick.
class ConsoleButtonsInPlay : public RealTimeGame {
protected:
    void SetUp() override
    {
        RealTimeGame::SetUp();
        file.Name();
        ASSERT_TRUE(StartButtons());
    }
    void TearDown() override
    {
        StopButtons();
        RealTimeGame::TearDown();
    }
    void Play(const std::function<void()>& player)
    {
        RunGameWith([&player] {
            player();
            Push(QuitEvent());
        });
    }
    RegisterFile file;
};

TEST_F(ConsoleButtonsInPlay, ATwentyMillisecondTapDealsOnceAndAHeldButtonDealsOnce)
{
    const Uint8 before = numOfDeck;
    Uint8 afterTaps = 0, afterHold = 0, afterRelease = 0;
    Play([&] {
        AfterTicks(1);
        // Three taps of 20 ms, each well apart, at any phase of the tick. A
        // busy machine may keep the reader from its wake for longer than a
        // tap: a tap lasts until a whole read has begun since it did.
        for (int tap = 0; tap < 3; ++tap) {
            const unsigned reads = ButtonReadsMade();
            file.Write(Registers{}.Hold(BUTTON_Y));
            std::this_thread::sleep_for(TAP_HELD);
            WaitFor([reads] { return ButtonReadsMade() >= reads + 2; });
            file.Write(Registers{});
            std::this_thread::sleep_for(std::chrono::milliseconds(37));
        }
        const Uint8 wanted = static_cast<Uint8>(before - 3);
        WaitFor([wanted] { return numOfDeck <= wanted; });
        AfterTicks(2);
        afterTaps = Locked([] { return numOfDeck; });
        // Held through five ticks.
        file.Write(Registers{}.Hold(BUTTON_Y));
        const Uint8 once = static_cast<Uint8>(afterTaps - 1);
        WaitFor([once] { return numOfDeck <= once; });
        AfterTicks(5);
        afterHold = Locked([] { return numOfDeck; });
        file.Write(Registers{});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        AfterTicks(2);
        afterRelease = Locked([] { return numOfDeck; });
    });
    EXPECT_EQ(afterTaps, before - 3) << "every 20 ms tap deals one card";
    EXPECT_EQ(afterHold, afterTaps - 1) << "a held Y deals once";
    EXPECT_EQ(afterRelease, afterHold);
}

TEST_F(ConsoleButtonsInPlay, TheStickHeldMovesTheCursorEveryTickUntilLetGo)
{
    Sint16 start = 0, moved = 0, later = 0;
    Play([&] {
        AfterTicks(1);
        start = Locked([] { return mx; });
        file.Write(Registers{}.Hold(BUTTON_LEFT));
        WaitFor([start] { return mx <= start - 2; });
        file.Write(Registers{});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        AfterTicks(1);
        moved = Locked([] { return mx; });
        AfterTicks(3);
        later = Locked([] { return mx; });
    });
    EXPECT_LE(moved, start - 2);
    EXPECT_EQ(later, moved) << "the cursor stops once the stick is let go";
}

}  // namespace
