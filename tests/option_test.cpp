// Option's page through the real tick: opening it from the menu, its lines,
// going back, Start, and what it says about the game in progress.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game.h"
#include "input.h"
#include "menu.h"
#include "option.h"
#include "platform.h"
#include "render.h"
#include "shell.h"
#include "sound.h"
#include "support.h"

namespace {

// Drives Option's page mostly through Replay and RunOneTick, then checks flags, globals and
// pixels. One fixture opens the page from the menu of a seeded game, so its tests begin with
// isOption set; the other starts the same game without opening the page and reads GameStateLines
// for rows it lays. Where a wanted picture is painted for comparison, the shown one is copied
// first, because both use the same screen.
constexpr Uint16 TABLE = 0x4C4A;

class OptionPage : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Seed 11's game, the menu open on Option, and B chooses it.
        StartSeeded(11);
        isMenu = 1;
        _currMenu = MENU_OPTION;
        Replay("B");
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without the page open.
        ASSERT_EQ(isOption, 1);
    }
};

// The table with the menu open, as the tick paints it.
std::vector<Uint16> TableWithMenu()
{
    // The table goes first, as the menu lies on top of it. This paints over the current screen, so
    // callers must copy what they want to compare beforehand.
    DrawPan();
    ShowMenu(1);
    return ScreenCopy();
}

TEST_F(OptionPage, OpensOverTheWholeTableOnSound)
{
    EXPECT_EQ(currOption, OPTION_SOUND);
    EXPECT_EQ(isBkey, 0) << "the B that chose Option is used up";
    // Over the whole table: the stock's back and the menu are gone.
    for (const auto& [x, y] : {std::pair{290, 20}, {270, 200}, {300, 230}, {5, 235}})
        EXPECT_EQ(ScreenPixel(x, y), TABLE) << x << ", " << y;
    int white = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            white += ScreenPixel(x, y) == 0xFFFF;
    EXPECT_GT(white, 2000) << "the page's text";
}

TEST_F(OptionPage, StickStepsBetweenItsLinesOncePerPress)
{
    struct Step {
        Sint8 moveY;
        Uint8 line;
    };
    // With two lines, a step either way reaches the other one, so both directions wrap. The step
    // with moveY 0 shows that the tick alone moves nothing.
    for (const Step& s : {Step{1, OPTION_BACK}, Step{0, OPTION_BACK}, Step{1, OPTION_SOUND},
                          Step{-1, OPTION_BACK}, Step{-1, OPTION_SOUND}}) {
        moveY = s.moveY;
        isLEFTkey = 1;
        RunOneTick();
        EXPECT_EQ(currOption, s.line) << "moveY " << int(s.moveY);
        EXPECT_EQ(moveY, 0);
        // A step uses up the press; without one the flag stays up, so it is cleared by hand below
        // before the next step.
        EXPECT_EQ(isLEFTkey, s.moveY ? 0 : 1);
        EXPECT_EQ(isOption, 1);
        isLEFTkey = 0;
    }
    EXPECT_EQ(_currMenu, MENU_OPTION) << "the menu beneath does not move";
}

TEST_F(OptionPage, BOnSoundTurnsItOnAndOffAndStaysOnThePage)
{
    EXPECT_FALSE(SoundIsOn()) << "each run starts with the sound off";
    const std::vector<Uint16> off = ScreenCopy();
    for (bool on : {true, false}) {
        Replay("B");
        EXPECT_EQ(SoundIsOn(), on);
        EXPECT_EQ(isBkey, 0);
        EXPECT_EQ(isOption, 1);
        // Turning the sound on must change the picture, and turning it off must bring back the
        // first one pixel for pixel.
        EXPECT_EQ(ScreenCopy() == off, !on) << "the line says on or off";
    }
}

TEST_F(OptionPage, BackXAndSelectReturnToTheMenuOnOption)
{
    struct Case {
        const char* name;
        Uint8 line;
        const char* button;
        Uint8* flag;
    };
    for (const Case& c :
         {Case{"B on Back", OPTION_BACK, "B", &isBkey}, Case{"X", OPTION_SOUND, "X", &isXkey},
          Case{"Select", OPTION_SOUND, "Select", &isSelectKey}}) {
        // The first case uses the page SetUp opened. Each later one reopens it with B, which works
        // because the case before left the menu on Option.
        if (!isOption)
            Replay("B");
        ASSERT_EQ(isOption, 1) << c.name;
        currOption = c.line;
        Replay(c.button);
        EXPECT_EQ(isOption, 0) << c.name;
        EXPECT_EQ(isMenu, 1) << c.name;
        EXPECT_EQ(_currMenu, MENU_OPTION) << c.name;
        EXPECT_EQ(*c.flag, 0) << c.name << ": used up, so the menu does not choose again";
        EXPECT_FALSE(SoundIsOn()) << c.name;
        const std::vector<Uint16> shown = ScreenCopy();
        EXPECT_TRUE(shown == TableWithMenu()) << c.name << ": the table, the menu open on Option";
        // One more tick would open the page again if the button's flag were still up.
        RunOneTick();
        EXPECT_EQ(isOption, 0) << c.name << ": the menu stays";
    }
}

TEST_F(OptionPage, GoesBackOnlyWithAPressMadeWhileOpen)
{
    Replay("X");
    ASSERT_EQ(isOption, 0);
    // X held in the menu, where it does nothing, and B opens the page again.
    Replay("hold:X tick B");
    ASSERT_EQ(isOption, 1);
    Replay("tick");
    EXPECT_EQ(isOption, 1) << "an X held from the menu does not close the page";
    Replay("release:X tick X");
    EXPECT_EQ(isOption, 0) << "a fresh X does";
}

TEST_F(OptionPage, PlayIsNeitherActedOnNorCleared)
{
    // 9C and 5C are neighbours of one suit, so a move is there to be made; the row must still keep
    // its four cards after three ticks.
    LayRow({"2H", "5S", "9C", "5C"});
    setX = 3;
    mx = 3;
    isYkey = 1;
    moveX = -1;
    for (int i = 0; i < 3; ++i)
        RunOneTick();
    EXPECT_EQ(isOption, 1);
    EXPECT_EQ(isYkey, 1);
    EXPECT_EQ(moveX, -1);
    EXPECT_EQ(numOfBadak, 4);
    EXPECT_EQ(mx, 3);
    EXPECT_EQ(setX, 3);
}

TEST_F(OptionPage, StartClosesPageAndMenuTogether)
{
    Replay("Start");
    EXPECT_EQ(isMenu, 0);
    EXPECT_EQ(isOption, 0);
    const std::vector<Uint16> shown = ScreenCopy();
    DrawPan();
    ShowMenu(0);
    EXPECT_TRUE(shown == ScreenCopy()) << "the table again, the menu closed";

    // Opened again, the menu is on Option and its B opens the page afresh.
    Replay("Start");
    EXPECT_EQ(_currMenu, MENU_OPTION);
    Replay("B");
    EXPECT_EQ(isOption, 1);
    EXPECT_EQ(currOption, OPTION_SOUND);
}

TEST_F(OptionPage, ShowsTheGameAsItWasWhenOpened)
{
    const std::vector<Uint16> opened = ScreenCopy();
    // The game changes behind the open page, and the tick must not bring the new counts onto it.
    DealFromStock();
    numOfCard = 7;
    RunOneTick();
    EXPECT_TRUE(opened == ScreenCopy());
}

TEST_F(OptionPage, EveryLineKeepsToThePage)
{
    // The longest lines: the help and two full lines of pairs.
    srand(7);
    DealFromGenerator();
    for (int i = 0; i < 48; ++i)
        DealFromStock();
    // The page keeps what it showed when opened, so it has to be opened again to take in the
    // longer row.
    OpenOption();
    for (int y = 0; y < 240; ++y)
        for (int x : {0, 1, 2, 3, 312, 313, 314, 315, 316, 317, 318, 319})
            ASSERT_EQ(ScreenPixel(x, y), TABLE) << x << ", " << y;
}

class GameState : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        StartSeeded(11);
    }
};

const std::string HEART = "\x80", DIAMOND = "\x81", SPADE = "\x82", CLUB = "\x83";

TEST_F(GameState, CountsThePairsOneOrThreeApart)
{
    struct Case {
        std::vector<const char*> row;
        bool stockEmpty;
        std::string said;
    };
    const std::string deal =
        std::string("No move now: ") + ControlName(BUTTON_Y) + " deals the next card.";
    // A pair matches by suit or rank. In the second row 7 and K of hearts are three apart and 9
    // and 10 of spades are neighbours, listed by their left card; T reads as 10. With no pair, the
    // stock decides between the hint to deal and the end of the game.
    const Case cases[] = {
        {{"7H", "7C", "2S", "KD"}, false, "Moves now (1): 7" + HEART + " 7" + CLUB},
        {{"7H", "9S", "TS", "KH"},
         false,
         "Moves now (2): 7" + HEART + " K" + HEART + ", 9" + SPADE + " 10" + SPADE},
        {{"2H", "5S", "9D", "KC"}, false, deal},
        {{"2H", "5S", "9D", "KC"}, true, "No move left"},
        {{"2H", "3H"}, true, "Moves now (1): 2" + HEART + " 3" + HEART},
        {{"QD"}, true, "One card left: a perfect game!"},
        {{"QD"}, false, deal},
    };
    for (const Case& c : cases) {
        // A new game refills the stock, which an earlier case may have emptied; the last case
        // depends on it.
        StartSeeded(11);
        LayRow(c.row);
        if (c.stockEmpty) {
            numOfDeck = 0;
            isBack = 0;
            // With the stock gone, the cards in play are just those in the row, so the count has
            // to follow it.
            numOfCard = numOfBadak;
        }
        const std::vector<std::string> lines = GameStateLines();
        ASSERT_EQ(lines.size(), 2u) << c.said;
        EXPECT_EQ(lines[0], "Cards in play: " + std::to_string(numOfCard) +
                                ".  Left in the stock: " + std::to_string(numOfDeck) + ".");
        EXPECT_EQ(lines[1], c.said);
    }
}

TEST_F(GameState, ManyPairsFillTwoLinesAndCountTheRest)
{
    // Every card of one suit: each card pairs with the next and the third.
    LayRow({"AH", "2H", "3H", "4H", "5H", "6H", "7H", "8H", "9H", "TH", "JH", "QH", "KH"});
    const std::vector<std::string> lines = GameStateLines();
    ASSERT_EQ(lines.size(), 3u);
    // Thirteen cards give 12 pairs of neighbours and 10 pairs three apart, 22 in all. Searching
    // backwards from position 0 tests only the start of the line.
    EXPECT_EQ(lines[1].rfind("Moves now (22): A" + HEART + " 2" + HEART + ",", 0), 0u) << lines[1];
    const std::string& last = lines[2];
    const size_t more = last.rfind(" and ");
    ASSERT_NE(more, std::string::npos) << last;
    int shown = 0;
    for (size_t line = 1; line < 3; ++line)
        for (char ch : lines[line])
            shown += ch == ',';
    // Every pair shown ends in a comma, as more follow.
    EXPECT_EQ(std::stoi(last.substr(more + 5)), 22 - shown) << last;
    for (const std::string& line : lines)
        EXPECT_LE(TextWidth(line), 304) << line;
}

}  // namespace
