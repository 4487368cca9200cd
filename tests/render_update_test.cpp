// The tick paints only where the state changed and pushes only what it
// painted: over random play every frame equals a whole repaint, and the
// display, fed nothing but the pushed rectangles, shows it.
#include <gtest/gtest.h>

#include "../tools/frame_check.h"
#include "game.h"
#include "input.h"
#include "render.h"
#include "shell.h"
#include "support.h"

namespace {

class FrameUpdate : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        InitStick(0);
    }
};

TEST_F(FrameUpdate, EveryTickEqualsAWholeRepaintAndIsPushed)
{
    for (unsigned seed : {1u, 2u, 3u, 4242u})
        EXPECT_EQ(PlayComparingFrames(seed, 1500), "");
}

bool Covers(const std::vector<SDL_Rect>& rects, const SDL_Rect& place)
{
    for (const SDL_Rect& r : rects)
        if (r.x <= place.x && r.y <= place.y && r.x + r.w >= place.x + place.w &&
            r.y + r.h >= place.y + place.h)
            return true;
    return false;
}

int Area(const std::vector<SDL_Rect>& rects)
{
    int area = 0;
    for (const SDL_Rect& r : rects)
        area += r.w * r.h;
    return area;
}

// Each place of the row with its cursor frame, one pixel outside the card.
SDL_Rect Cell(int i)
{
    return {Sint16(RowCardX(i) - 1), Sint16(RowCardY(i) - 1), 37, 50};
}

TEST_F(FrameUpdate, AStepOrASelectionPushesTheCellsItChangedAndNoMore)
{
    StartSeeded(8);
    LayRow({"5S", "9D", "2H", "5C", "7H", "8H", "KS", "2C"});
    PaintFrame();
    RunOneTick();
    TakeRectsPushed();
    struct Case {
        const char* what;
        Uint8 button;
        std::vector<SDL_Rect> places;
    };
    // The cursor starts on the last card, 2C (place 7); left goes to KS (6).
    const Case cases[] = {
        {"left: from the 2C to the KS", BUTTON_LEFT, {Cell(7), Cell(6)}},
        {"up: from the KS to the 5S above it", BUTTON_UP, {Cell(6), Cell(0)}},
        {"B selects the 5S", BUTTON_B, {Cell(0)}},
        {"X drops it", BUTTON_X, {Cell(0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PressAndRelease(c.button);
        RunOneTick();
        const std::vector<SDL_Rect> pushed = TakeRectsPushed();
        int area = 0;
        for (const SDL_Rect& place : c.places) {
            EXPECT_TRUE(Covers(pushed, place)) << place.x << ", " << place.y;
            area += place.w * place.h;
        }
        EXPECT_LE(Area(pushed), area);
    }
    RunOneTick();
    EXPECT_TRUE(TakeRectsPushed().empty()) << "an idle tick pushes nothing";
    PaintFrame();
    PushFrame();
    const std::vector<SDL_Rect> whole = TakeRectsPushed();
    ASSERT_EQ(whole.size(), 1u) << "a frame painted whole goes whole";
    EXPECT_EQ(Area(whole), 320 * 240);

    // A window over ours: the next tick paints the frame whole and pushes it.
    SDL_Event exposed{};
    exposed.type = SDL_VIDEOEXPOSE;
    HandleEvent(exposed);
    FillRec(screen, 0, 0, 320, 240, 0x001F);
    RunOneTick();
    EXPECT_EQ(Area(TakeRectsPushed()), 320 * 240);
    EXPECT_NE(ScreenPixel(0, 0), 0x001F) << "the frame was not painted again";
}

}  // namespace

namespace {

// The selected card's second pass is the game's own blend: on classic SDL
// bit for bit SDL's own blit of the atlas at alpha 110, on sdl12-compat,
// whose blend rounds otherwise, within BLEND_STEPS of it.
class SelectedBlend : public GameTest { };

TEST_F(SelectedBlend, IsWhatSDLsOwnBlitWouldPaint)
{
    const bool classic = SDL_Linked_Version()->patch < 50;
    for (const char* name : {"AS", "KH", "TD", "7C", "QS"}) {
        SCOPED_TRACE(name);
        StartSeeded(3);
        LayRow({name});
        // No cursor on the card, so that the blend is the last thing drawn.
        mx = 5;
        setX = NO_SELECTION;
        DrawPan();
        const int x = RowCardX(0), y = RowCardY(0);
        FillRec(screen, Uint16(x + 1), Uint16(y + 1), 33, 46, _565(255, 170, 170));
        SDL_SetAlpha(image, SDL_SRCALPHA, 110);
        DrawCard(Uint16(x), Uint16(y), pan[0].suit, pan[0].rank);
        SDL_SetAlpha(image, 0, SDL_ALPHA_OPAQUE);
        const std::vector<Uint16> bySDL = ScreenCopy();
        setX = 0;
        DrawPan();
        const std::vector<Uint16> byGame = ScreenCopy();
        int differing = 0;
        for (size_t at = 0; at < bySDL.size(); ++at)
            differing += !Close(bySDL[at], byGame[at], classic ? 0 : BLEND_STEPS);
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
