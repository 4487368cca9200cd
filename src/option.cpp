#include "option.h"

#include <new>

#include "assets.h"
#include "game_rules.h"
#include "input.h"
#include "layout.h"
#include "platform.h"
#include "platform_image.h"
#include "render.h"
#include "shared.h"
#include "sound.h"

SDL_Surface* font;
Uint8 isOption;
Uint8 currOption;

namespace {

constexpr int CELL_W = FONT_CELL_WIDTH, CELL_H = FONT_CELL_HEIGHT, COLUMNS = FONT_COLUMNS;
constexpr int FIRST = FONT_FIRST, CODES = FONT_CODES;
constexpr int SPACE_ADVANCE = 3;
constexpr char SUIT_SIGN = static_cast<char>(FONT_SUITS);

constexpr int MARGIN = 8, INDENT = 3 * SPACE_ADVANCE, LINE_H = 10, TOP = 5;

Uint8 advance[CODES];
std::vector<std::string> stateLines;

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
                    for (int i = 0; i < bytes; ++i)
                        value |= Uint32(row[x * bytes + i]) << (8 * i);
                    if (value != KEY_GREEN && x - left + 1 > width)
                        width = x - left + 1;
                }
            }
            advance[code] = static_cast<Uint8>(width ? width + 1 : 0);
        }
        SDL_UnlockSurface(font);
        advance[' ' - FIRST] = SPACE_ADVANCE;
    }
    return font;
}

int Code(char c)
{
    const int code = static_cast<unsigned char>(c) - FIRST;
    return code >= 0 && code < CODES ? code : -1;
}

int DrawText(int x, int y, const std::string& text, bool lit)
{
    SDL_Surface* glyphs = Font();
    for (char c : text) {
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

std::string CardName(const Card& card)
{
    static const char* const ranks[] = {"A", "2", "3",  "4", "5", "6", "7",
                                        "8", "9", "10", "J", "Q", "K"};
    return std::string(ranks[card.rank]) + static_cast<char>(SUIT_SIGN + card.suit);
}

enum class Look { HEADING, TEXT, MORE };

struct Line {
    Look look;
    std::string text;
};

std::vector<Line> HelpLines()
{
    const std::string y = Name(BUTTON_Y), b = Name(BUTTON_B), x = Name(BUTTON_X),
                      a = Name(BUTTON_A), r = Name(BUTTON_R);
    return {
        {Look::HEADING, "How to play"},
        {Look::TEXT, "Leave as few cards in play as you can: one card left is a"},
        {Look::MORE, "perfect game. Nothing ends a game; New Game deals afresh."},
        {Look::TEXT, y + ": deal the top card of the stock onto the end of the row."},
        {Look::TEXT, b + ": select the card under the cursor. " + b + " on a card"},
        {Look::MORE, "one or three places away of the same suit or rank moves"},
        {Look::MORE, "the selected card onto it, and the covered card leaves play."},
        {Look::TEXT, x + ": drop the selection.  " + a + ": take back the last deal or move."},
        {Look::TEXT, r + ": a hint: the cursor to the next card that can move or,"},
        {Look::MORE, "with a card selected, to the next card it can go onto."},
        {Look::TEXT, Name(BUTTON_UP) + ": move the cursor, up and down six cards a"},
        {Look::MORE, "line. Going right, it stops at the selected card."},
        {Look::TEXT, "The number under the stock counts the cards in play."},
        {Look::TEXT, Name(BUTTON_START) + ": the menu: New Game, Option, Quit.  " +
                         Name(BUTTON_VOLUP) + "/" + Name(BUTTON_VOLDOWN) + ": volume."},
    };
}

}  // namespace

std::vector<std::string> GameStateLines()
{
    std::vector<std::string> lines = {"Cards in play: " + std::to_string(numOfCard) +
                                      ".  Left in the stock: " + std::to_string(numOfDeck) + "."};
    if (numOfCard == 1) {
        lines.push_back("One card left: a perfect game!");
        return lines;
    }
    std::vector<std::string> pairs;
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

int TextWidth(const std::string& text)
{
    Font();
    int width = 0;
    for (char c : text)
        if (Code(c) >= 0)
            width += advance[Code(c)];
    return width;
}

void OpenOption()
{
    isOption = 1;
    currOption = OPTION_SOUND;
    try {
        stateLines = GameStateLines();
        ShowOption();
    } catch (const std::bad_alloc&) {
        OutOfMemory("Option's page");
    }
}

void ShowOption()
{
    FillRec(screen, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, TableColour());
    int y = TOP;
    const auto heading = [&y](const std::string& text) {
        const int end = DrawText(MARGIN, y, text, false);
        FillRec(screen, MARGIN, static_cast<Uint16>(y + CELL_H), static_cast<Uint16>(end - MARGIN),
                1, 0xFFFF);
        y += LINE_H + 2;
    };
    for (const Line& line : HelpLines()) {
        if (line.look == Look::HEADING)
            heading(line.text);
        else
            DrawText(line.look == Look::MORE ? MARGIN + INDENT : MARGIN, y, line.text, false);
        if (line.look != Look::HEADING)
            y += LINE_H;
    }
    y += LINE_H / 2;
    heading("This game");
    for (const std::string& line : stateLines) {
        DrawText(MARGIN, y, line, false);
        y += LINE_H;
    }
    y += LINE_H / 2;
    const std::string choices[OPTION_LINES] = {
        SoundIsOn() ? "Sound: on.  " + Name(BUTTON_B) + " turns it off."
                    : "Sound: off.  " + Name(BUTTON_B) + " turns it on.",
        "Back",
    };
    for (Uint8 i = 0; i < OPTION_LINES; ++i) {
        const bool lit = i == currOption;
        if (lit)
            DrawText(MARGIN, y, ">", true);
        DrawText(MARGIN + INDENT, y, choices[i], lit);
        y += LINE_H;
    }
}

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
    if (isXkey || isSelectKey) {
        isXkey = 0;
        isSelectKey = 0;
        back = true;
    }
    if (back) {
        isOption = 0;
        PaintFrame();
        return;
    }
    try {
        ShowOption();
    } catch (const std::bad_alloc&) {
        OutOfMemory("Option's page");
    }
}

void LeaveOption()
{
    isOption = 0;
}

void ReleaseFont()
{
    SDL_FreeSurface(font);
    font = nullptr;
}
