/*
 * Paints and runs a full-screen page that holds the help, the state of the game and two choices,
 * the sound switch and the way back. OpenOption takes the lines about the game and paints the
 * page; from then on OptionTick turns button flags into changes of currOption, the sound and
 * isOption, and UpdateOption compares the result with shownPage and repaints only the strips that
 * differ. Whole and partial paintings both go through DrawPage, which also records where the
 * changeable lines stand, so a full painting must come before a partial one. Measuring and drawing
 * share one table of glyph widths, which Font fills on first use.
 */
#include "option.h"

#include <new>

#include "assets.h"
#include "game_hint.h"
#include "game_rules.h"
#include "input.h"
#include "layout.h"
#include "platform.h"
#include "platform_image.h"
#include "render.h"
#include "shared.h"
#include "sound.h"

// Owned here: null until Font first decodes it, and null again after ReleaseFont.
SDL_Surface* font;
Uint8 isOption;
// Index of the highlighted choice, kept below OPTION_LINES by the modulo in OptionTick.
Uint8 currOption;

namespace {

constexpr int CELL_W = FONT_CELL_WIDTH, CELL_H = FONT_CELL_HEIGHT, COLUMNS = FONT_COLUMNS;
constexpr int FIRST = FONT_FIRST, CODES = FONT_CODES;
constexpr int SPACE_ADVANCE = 3;
constexpr char SUIT_SIGN = static_cast<char>(FONT_SUITS);

constexpr int MARGIN = 8, INDENT = 3 * SPACE_ADVANCE, LINE_H = 10, TOP = 5;

// Pixels from one glyph's left edge to the next one's, by glyph index. All 0 until Font has run; a
// glyph without ink keeps 0, apart from the space.
Uint8 advance[CODES];
std::vector<std::string> stateLines;

// The page's look as last painted: its highlighted line and the sound
// switch; the lines about the game are taken once, as the page opens.
struct PageLook {
    Uint8 line;
    bool sound;
    SolveResult standing;
};
PageLook shownPage;
// Where the search's answer and the two choices stand, as the last painting
// found.
int standingTop, choicesTop;

// Decodes the font on the first call and measures every glyph in the same pass, so whoever reads
// advance must call this first. Later calls only return the surface.
SDL_Surface* Font()
{
    if (!font) {
        font = KeyedArt(IMG_Load_RW(SDL_RWFromConstMem(iFont, static_cast<int>(iFont_size)), 1));
        // A page without its words would leave the player without the help.
        if (!font)
            EndWith("Unable to decode the font of Option's page: %s\n", SDL_GetError());
        // A glyph is as wide as its inked columns, with one blank column after.
        SDL_LockSurface(font);
        const Uint8 bytes = font->format->BytesPerPixel;
        for (int code = 0; code < CODES; ++code) {
            const int left = code % COLUMNS * CELL_W, top = code / COLUMNS * CELL_H;
            int width = 0;
            for (int y = top; y < top + CELL_H; ++y) {
                const Uint8* row = static_cast<const Uint8*>(font->pixels) + y * font->pitch;
                for (int x = left; x < left + CELL_W; ++x) {
                    Uint32 value = 0;
                    // The pixel is put together byte by byte, lowest first, so the result depends
                    // neither on the machine's byte order nor on whether a pixel has 3 or 4 bytes,
                    // and can be compared with KEY_GREEN.
                    for (int i = 0; i < bytes; ++i)
                        value |= Uint32(row[x * bytes + i]) << (8 * i);
                    if (value != KEY_GREEN && x - left + 1 > width)
                        width = x - left + 1;
                }
            }
            // With ink last found in column 4 of the cell, width is 5 and the advance 6.
            advance[code] = static_cast<Uint8>(width ? width + 1 : 0);
        }
        SDL_UnlockSurface(font);
        // The space has no ink and was measured as 0, so its width is set by hand, after the loop
        // that would overwrite it.
        advance[' ' - FIRST] = SPACE_ADVANCE;
    }
    return font;
}

// The glyph index of a character, or -1 if the font has none. The cast to unsigned char keeps a
// character with its top bit set from turning into a negative number before FIRST is taken off.
int Code(char c)
{
    const int code = static_cast<unsigned char>(c) - FIRST;
    return code >= 0 && code < CODES ? code : -1;
}

// The font has no ellipsis: three dots stand for it.
std::string Drawable(const std::string& text)
{
    const std::string ellipsis = "\xE2\x80\xA6";
    std::string drawable = text;
    // Ends because the three dots put in never contain the sequence searched for.
    for (size_t at; (at = drawable.find(ellipsis)) != std::string::npos;)
        drawable.replace(at, ellipsis.size(), "...");
    return drawable;
}

// Returns the x just after the last glyph, its blank column included. A character without a glyph
// is skipped and takes no room, just as in TextWidth, so a line measured there ends where it is
// drawn here.
int DrawText(int x, int y, const std::string& text, bool lit)
{
    SDL_Surface* glyphs = Font();
    for (char c : Drawable(text)) {
        const int code = Code(c);
        if (code < 0 || !glyphs)
            continue;
        PutSurface(glyphs, screen, ScreenPosition(code % COLUMNS * CELL_W),
                   ScreenPosition(code / COLUMNS * CELL_H + (lit ? FONT_ORANGE_Y : 0)),
                   ScreenPosition(x), ScreenPosition(y), advance[code], CELL_H);
        x += advance[code];
    }
    return x;
}

std::string Name(Uint8 button)
{
    return ControlName(button);
}

// The suits' signs follow one another in the font, so the suit is simply added to the first: rank
// 9 of suit 2 gives "10" and the third sign.
std::string CardName(const Card& card)
{
    static const char* const ranks[] = {"A", "2", "3",  "4", "5", "6", "7",
                                        "8", "9", "10", "J", "Q", "K"};
    return std::string(ranks[card.rank]) + static_cast<char>(SUIT_SIGN + card.suit);
}

// MORE carries on the TEXT line above it and is indented to show that.
enum class Look { HEADING, TEXT, MORE };

struct Line {
    Look look;
    std::string text;
};

std::string Does(Uint8 button)
{
    return ControlAction(button, ControlPlace::PLAY);
}

std::vector<Line> HelpLines()
{
    const std::string y = Name(BUTTON_Y), b = Name(BUTTON_B), x = Name(BUTTON_X),
                      a = Name(BUTTON_A), r = Name(BUTTON_R);
    return {
        {Look::HEADING, "How to play"},
        {Look::TEXT, "Leave as few cards in play as you can: one card left is a"},
        {Look::MORE, "perfect game. Nothing ends a game; New Game deals afresh."},
        {Look::TEXT, y + ": " + Does(BUTTON_Y) + "."},
        {Look::TEXT, b + ": " + Does(BUTTON_B) + ". " + b + " on a card"},
        {Look::MORE, "one or three places away of the same suit or rank moves"},
        {Look::MORE, "the selected card onto it, and the covered card leaves play."},
        {Look::TEXT, x + ": " + Does(BUTTON_X) + ".  " + a + ": " + Does(BUTTON_A) + "."},
        {Look::TEXT, r + ": " + Does(BUTTON_R) + ". On a way to one card: the next move's card,"},
        {Look::MORE, "then its target, or the stock framed for a deal. Else the next"},
        {Look::MORE, "card that can move, or that the selected card can go onto."},
        {Look::TEXT, Name(BUTTON_UP) + ": " + Does(BUTTON_UP) + ", up and down six cards a"},
        {Look::MORE, "line. Going right, it stops at the selected card."},
        {Look::TEXT, "The number under the stock counts the cards in play."},
        {Look::TEXT, Name(BUTTON_START) + ": " + Does(BUTTON_START) +
                         ": New Game, Option, Quit.  " + Name(BUTTON_VOLUP) + "/" +
                         Name(BUTTON_VOLDOWN) + ": " + Does(BUTTON_VOLUP) + "."},
    };
}

// The page within area: a line of text that does not meet it is not drawn.
void DrawPage(const SDL_Rect& area)
{
    FillRec(screen, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, TableColour());
    // y advances past every line, drawn or not, so a partial painting puts each line exactly where
    // the full one did.
    int y = TOP;
    // True if the strip of LINE_H rows from top overlaps the area. For an area 10 high at 100,
    // tops 91 to 109 meet it; the neighbours at 90 and 110 only touch it and are left out.
    const auto meets = [&area](int top) { return top < area.y + area.h && area.y < top + LINE_H; };
    const auto text = [&meets](int x, int top, const std::string& line, bool lit) {
        if (meets(top))
            DrawText(x, top, line, lit);
    };
    const auto heading = [&y, &meets](const std::string& line) {
        if (meets(y)) {
            const int end = DrawText(MARGIN, y, line, false);
            FillRec(screen, MARGIN, static_cast<Uint16>(y + CELL_H),
                    static_cast<Uint16>(end - MARGIN), 1, 0xFFFF);
        }
        y += LINE_H + 2;
    };
    for (const Line& line : HelpLines()) {
        if (line.look == Look::HEADING)
            heading(line.text);
        else
            text(line.look == Look::MORE ? MARGIN + INDENT : MARGIN, y, line.text, false);
        if (line.look != Look::HEADING)
            y += LINE_H;
    }
    y += LINE_H / 2;
    heading("This game");
    for (const std::string& line : stateLines) {
        text(MARGIN, y, line, false);
        y += LINE_H;
    }
    standingTop = y;
    // With one card left the state lines already tell of the perfect game, so this line is dropped
    // and the choices move up by its height.
    if (numOfCard > 1) {
        text(MARGIN, y, StandingLine(), false);
        y += LINE_H;
    }
    y += LINE_H / 2;
    choicesTop = y;
    const std::string choices[OPTION_LINES] = {
        SoundIsOn() ? "Sound: on.  " + Name(BUTTON_B) + " turns it off."
                    : "Sound: off.  " + Name(BUTTON_B) + " turns it on.",
        "Back",
    };
    for (Uint8 i = 0; i < OPTION_LINES; ++i) {
        const bool lit = i == currOption;
        if (lit)
            text(MARGIN, y, ">", true);
        text(MARGIN + INDENT, y, choices[i], lit);
        y += LINE_H;
    }
}

void RepaintChoice(Uint8 line)
{
    RepaintArea({0, static_cast<Sint16>(choicesTop + line * LINE_H), SCREEN_WIDTH, LINE_H},
                DrawPage);
}

}  // namespace

std::vector<std::string> HowToPlayLines()
{
    std::vector<std::string> lines;
    for (const Line& line : HelpLines())
        lines.push_back(line.look == Look::MORE ? "  " + line.text : line.text);
    return lines;
}

std::vector<std::string> GameStateLines()
{
    std::vector<std::string> lines = {"Cards in play: " + std::to_string(numOfCard) +
                                      ".  Left in the stock: " + std::to_string(numOfDeck) + "."};
    if (numOfCard == 1) {
        lines.push_back("One card left: a perfect game!");
        return lines;
    }
    std::vector<std::string> pairs;
    // Looks only forward from card i, one and three places on, so a pair is listed once, lower
    // index first. In a row of 5, card 2 is tried with card 3 alone, since 5 is past the end.
    for (int i = 0; i < numOfBadak; ++i)
        for (int j : {i + 1, i + 3})
            if (j < numOfBadak && MoveAllowed(static_cast<Sint16>(i), static_cast<Sint16>(j)))
                pairs.push_back(CardName(pan[i]) + " " + CardName(pan[j]));
    if (pairs.empty()) {
        lines.push_back(numOfDeck ? "No move now: " + Name(BUTTON_Y) + " deals the next card."
                                  : "No move left");
        return lines;
    }
    // As many pairs as two lines hold; the count tells how many there are.
    const int room = SCREEN_WIDTH - 2 * MARGIN;
    std::string line = "Moves now (" + std::to_string(pairs.size()) + "):";
    size_t shown = 0;
    // Only the second line must keep room for the closing count, as the count is added to the last
    // line. With 12 pairs and 9 shown, the tenth goes in there only if " and 2 more" still fits
    // behind it.
    for (int lineCount = 1; lineCount <= 2 && shown < pairs.size(); ++lineCount) {
        while (shown < pairs.size()) {
            const bool last = shown + 1 == pairs.size();
            const std::string next = " " + pairs[shown] + (last ? "" : ",");
            const std::string more =
                last ? "" : " and " + std::to_string(pairs.size() - shown - 1) + " more";
            if (TextWidth(line + next) > room ||
                (lineCount == 2 && TextWidth(line + next + more) > room))
                break;
            line += next;
            ++shown;
        }
        lines.push_back(line);
        // With the space before its first pair, a further line is indented
        // as the help's are.
        line = "  ";
    }
    if (shown < pairs.size())
        lines.back() += " and " + std::to_string(pairs.size() - shown) + " more";
    return lines;
}

// A search still running leaves the switch for the last return, whose ellipsis Drawable turns into
// three dots.
std::string StandingLine()
{
    switch (TableStanding()) {
    case SolveResult::PERFECT:
        return "A perfect game is still possible";
    case SolveResult::NONE:
        return "No perfect game is possible any more";
    case SolveResult::UNKNOWN:
        return "Nobody knows yet";
    case SolveResult::SEARCHING:
        break;
    }
    return "Searching\xE2\x80\xA6";
}

int TextWidth(const std::string& text)
{
    // Called for its side effect: GameStateLines measures text before the page is first painted,
    // when the widths would otherwise still be 0.
    Font();
    int width = 0;
    for (char c : Drawable(text))
        if (Code(c) >= 0)
            width += advance[Code(c)];
    return width;
}

void OpenOption()
{
    isOption = 1;
    currOption = OPTION_SOUND;
    try {
        // Must come before ShowOption, since DrawPage prints these lines.
        stateLines = GameStateLines();
        ShowOption();
    } catch (const std::bad_alloc&) {
        OutOfMemory("Option's page");
    }
}

void ShowOption()
{
    DrawPage({0, 0, SCREEN_WIDTH, SCREEN_HEIGHT});
    ScreenNowShows(Shown::PAGE);
    shownPage = {currOption, SoundIsOn(), TableStanding()};
}

void UpdateOption()
{
    // Something else has been painted over the page, so no strip can be relied on and all of it is
    // painted again.
    if (ScreenShows() != Shown::PAGE) {
        ShowOption();
        return;
    }
    // The search's answer is shown when it comes, while the page is open.
    const PageLook now = {currOption, SoundIsOn(), TableStanding()};
    if (now.standing != shownPage.standing)
        RepaintArea({0, static_cast<Sint16>(standingTop), SCREEN_WIDTH, LINE_H}, DrawPage);
    // Moving the highlight repaints both the line it left and the line it reached. As there are
    // only two, that covers a change of the sound as well, which needs its own repaint only when
    // the highlight stayed.
    if (now.line != shownPage.line) {
        RepaintChoice(shownPage.line);
        RepaintChoice(now.line);
    } else if (now.sound != shownPage.sound) {
        RepaintChoice(OPTION_SOUND);
    }
    shownPage = now;
}

// Each flag acted on is cleared, so a button still held does not act again on the next tick. The
// page is not painted here: the changes show through UpdateOption.
void OptionTick()
{
    if (moveY) {
        // Two lines: a step either way goes to the other one.
        currOption = static_cast<Uint8>((currOption + 1) % OPTION_LINES);
        isLEFTkey = 0;
        isRIGHTkey = 0;
        moveY = 0;
    }
    bool back = false;
    if (isBkey) {
        isBkey = 0;
        if (currOption == OPTION_SOUND) {
            SetSound(!SoundIsOn());
            // Turned on, it says so at the volume it will play at.
            PlaySound(Sound::SELECT);
        } else {
            back = true;
        }
    }
    // X and Select go back from either line, whereas B does so only on the second.
    if (isXkey || isSelectKey) {
        isXkey = 0;
        isSelectKey = 0;
        back = true;
    }
    if (back)
        isOption = 0;
}

void LeaveOption()
{
    isOption = 0;
}

// Setting the pointer to null lets Font decode and measure afresh if the page is needed again, and
// makes a second call harmless, as SDL_FreeSurface ignores null.
void ReleaseFont()
{
    SDL_FreeSurface(font);
    font = nullptr;
}
