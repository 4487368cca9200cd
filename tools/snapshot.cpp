// accordion-snapshot: paints one table state with the game's own drawing code
// on the dummy video driver and writes the screen as a PNG.
//
//   accordion-snapshot OUT.png [--seed N | --cards CARDS] [--deal N]
//                      [--move FROM:TO]... [--play SCRIPT] [--select I]
//                      [--cursor I] [--count N] [--menu K] [--row CARDS]
//                      [--option L] [--controls console|desktop] [--scale S]
//                      [--raw] [--list] [--search]

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game.h"
#include "game_hint.h"
#include "input.h"
#include "layout.h"
#include "menu.h"
#include "option.h"
#include "platform.h"
#include "png.h"
#include "render.h"
#include "replay.h"
#include "shell.h"

namespace {

const char USAGE[] =
    "usage: accordion-snapshot OUT.png [options]\n"
    "  --seed N       deal from srand(N) (default 1)\n"
    "  --cards CARDS  deal exactly these 52 cards: the row's four, then the stock\n"
    "                 from its bottom to its top card (names as for --row)\n"
    "  --deal N       deal N cards from the stock onto the row (0-48)\n"
    "  --move F:T     move row card F onto row card T, as B on F then B on T does;\n"
    "                 may be given more than once, applied in order after the deal\n"
    "  --play SCRIPT  then press buttons through the game's own event handling, one\n"
    "                 tick after each: the picture is the screen as the last tick\n"
    "                 left it. The words of SCRIPT, separated by spaces:\n"
    "                   buttons: Y B X A L R Start Select Up Down Left Right UpLeft\n"
    "                            UpRight DownLeft DownRight VolUp VolDown Click\n"
    "                   Left*3   three taps of Left; Y+5 Y held for five ticks\n"
    "                   hold:B   B pressed and left held; release:B lets it go\n"
    "                   tick     a tick with nothing new pressed; tick*4 four\n"
    "                   @7H      the card under the cursor must be the 7H (rank\n"
    "                            A 2-9 T J Q K, suit H D S C)\n"
    "  --select I     select row card I (default: none)\n"
    "  --cursor I     put the cursor on row card I (default: where the game leaves it)\n"
    "  --count N      show N as the count of cards in play\n"
    "  --menu K       open the menu with item K highlighted (0 New Game, 1 Option, 2 Quit)\n"
    "  --row CARDS    make the row exactly CARDS (e.g. 7H,10C,KS: rank A 2-10 J Q K,\n"
    "                 suit H D S C), the stock empty and the rest discarded;\n"
    "                 applied after the moves\n"
    "  --option L     open Option's page from the menu, line L highlighted\n"
    "                 (0 Sound, 1 Back), as it shows the game above\n"
    "  --controls C   name the controls on Option's page as the console build\n"
    "                 (console) or the desktop build (desktop, the default) does\n"
    "  --scale S      enlarge the picture S times with sharp pixels (default 1)\n"
    "  --raw          write the screen's own pixels instead of a PNG: 240 rows of\n"
    "                 320 RGB565 values, little endian\n"
    "  --list         print the row and the stock's top card, as they are before\n"
    "                 --play\n"
    "  --search       with --play: the search for a perfect game runs, and the\n"
    "                 presses begin once it has answered for the table as laid\n"
    "                 (without it R and Option's page do as before an answer)\n"
    "  --help         show this text\n";

// What the command line asked for. In the int fields that start at -1, that value means the option
// was not given, since 0 is a valid card, count, menu item or line; an empty cards, row or play
// means the same.
struct Options {
    std::string out;
    unsigned seed = 1;
    std::vector<Card> cards;
    int deal = 0;
    std::vector<std::pair<int, int>> moves;
    std::string play;
    int select = -1;
    int cursor = -1;
    int count = -1;
    int menuItem = -1;
    std::vector<Card> row;
    int optionLine = -1;
    ControlNaming naming = ControlNaming::DESKTOP;
    int scale = 1;
    bool raw = false;
    bool list = false;
    bool search = false;
};

// Ends the program with status 2, so callers go on as if their check had passed and need no return
// path. A write that fails in main gives 1 instead.
[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "accordion-snapshot: %s\n", message.c_str());
    std::exit(2);
}

int Number(const char* text, int low, int high, const char* what)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Refuses empty text, where strtol reads nothing, and trailing characters, as in \"12x\". A
    // number too large for long comes back as the largest long and so fails the range test too.
    if (end == text || *end || value < low || value > high)
        Fail(std::string(what) + " must be a number from " + std::to_string(low) + " to " +
             std::to_string(high) + ", not '" + text + "'");
    return static_cast<int>(value);
}

// Splits the list at its commas and takes the last character of each name as the suit and what is
// before it as the rank, so \"10C\" is rank 9, suit 3. The numbers are positions in the two
// tables, the same coding that CardOf in replay.cpp uses.
std::vector<Card> Cards(const std::string& list, const char* option)
{
    static const std::string ranks[] = {"A", "2", "3",  "4", "5", "6", "7",
                                        "8", "9", "10", "J", "Q", "K"};
    static const std::string suits = "HDSC";
    std::vector<Card> cards;
    size_t start = 0;
    // The test is <= so that an empty list or a trailing comma yields an empty name, which is
    // refused as no card. For \"7H,10C\" start goes 0, 3, 7, and 7 is past the length of 6.
    while (start <= list.size()) {
        const size_t end = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, end - start);
        int rank = -1;
        for (int r = 0; r < 13; ++r)
            if (name.size() > 1 && name.substr(0, name.size() - 1) == ranks[r])
                rank = r;
        const size_t suit = name.empty() ? std::string::npos : suits.find(name.back());
        if (rank < 0 || suit == std::string::npos)
            Fail(std::string(option) + ": '" + name + "' is not a card (7H, 10C, KS)");
        // With doubles refused a list cannot exceed 52 cards, and a list of 52 holds every card
        // once, which --cards relies on.
        for (const Card& card : cards)
            if (card.suit == suit && card.rank == rank)
                Fail(std::string(option) + ": " + name + " is there twice");
        cards.push_back(Card{static_cast<Uint8>(suit), static_cast<Uint8>(rank)});
        start = end + 1;
    }
    return cards;
}

Options Parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        }
        // These three take no value, so they are handled before the next argument is consumed. The
        // conditional selects the field itself, and the assignment goes to it.
        if (arg == "--list" || arg == "--raw" || arg == "--search") {
            (arg == "--list" ? options.list : arg == "--raw" ? options.raw : options.search) = true;
            continue;
        }
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the argument begins with two dashes.
        if (arg.rfind("--", 0) != 0) {
            if (!options.out.empty())
                Fail("only one output file, got '" + options.out + "' and '" + arg + "'");
            options.out = arg;
            continue;
        }
        if (i + 1 >= argc)
            Fail(arg + " needs a value");
        const char* value = argv[++i];
        if (arg == "--seed") {
            options.seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        } else if (arg == "--cards") {
            options.cards = Cards(value, "--cards");
            if (options.cards.size() != ROW_SIZE)
                Fail("--cards needs all 52 cards, got " + std::to_string(options.cards.size()));
        } else if (arg == "--deal") {
            options.deal = Number(value, 0, STOCK_SIZE, "--deal");
        } else if (arg == "--move") {
            const char* colon = std::strchr(value, ':');
            if (!colon)
                Fail("--move takes FROM:TO, not '" + std::string(value) + "'");
            // FROM is copied out because Number wants text that ends where the number does:
            // \"3:0\" gives \"3\" and \"0\". The range here is only that of a full row; Move
            // checks against the row as it is then.
            const std::string from(value, colon);
            options.moves.emplace_back(Number(from.c_str(), 0, ROW_SIZE - 1, "--move FROM"),
                                       Number(colon + 1, 0, ROW_SIZE - 1, "--move TO"));
        } else if (arg == "--play") {
            options.play = value;
        } else if (arg == "--select") {
            options.select = Number(value, 0, ROW_SIZE - 1, "--select");
        } else if (arg == "--cursor") {
            options.cursor = Number(value, 0, ROW_SIZE - 1, "--cursor");
        } else if (arg == "--count") {
            options.count = Number(value, 0, 255, "--count");
        } else if (arg == "--menu") {
            options.menuItem = Number(value, 0, MENU_ITEMS - 1, "--menu");
        } else if (arg == "--row") {
            options.row = Cards(value, "--row");
        } else if (arg == "--option") {
            options.optionLine = Number(value, 0, OPTION_LINES - 1, "--option");
        } else if (arg == "--controls") {
            if (std::strcmp(value, "console") != 0 && std::strcmp(value, "desktop") != 0)
                Fail("--controls is console or desktop, not '" + std::string(value) + "'");
            options.naming = std::strcmp(value, "console") == 0 ? ControlNaming::CONSOLE
                                                                : ControlNaming::DESKTOP;
        } else if (arg == "--scale") {
            options.scale = Number(value, 1, 16, "--scale");
        } else {
            Fail("unknown option " + arg + "\n" + USAGE);
        }
    }
    if (options.out.empty())
        Fail(std::string("no output file given\n") + USAGE);
    // Combinations are judged after the loop, so the order of the options on the command line does
    // not matter.
    if (!options.play.empty() && (options.menuItem >= 0 || options.optionLine >= 0))
        Fail("--play shows the screen as the game left it: no --menu or --option with it");
    if (options.raw && options.scale != 1)
        Fail("--raw writes the screen's own pixels: no --scale with it");
    if (options.search && options.play.empty())
        Fail("--search is for --play: without it the picture shows the search's answer anyway");
    return options;
}

// Spells a card the way --cards and --row read it, with ten as \"10\", unlike the T of replay
// scripts. A suit or rank outside the tables gives \"--\" instead of being used as an index.
std::string Name(const Card& card)
{
    static const char* const ranks[] = {"A", "2", "3",  "4", "5", "6", "7",
                                        "8", "9", "10", "J", "Q", "K"};
    static const char suits[] = "HDSC";
    if (card.suit > 3 || card.rank > 12)
        return "--";
    return std::string(ranks[card.rank]) + suits[card.suit];
}

// What the tick does on B with a card selected and the cursor on the target.
void Move(int from, int to)
{
    // The positions are checked before MoveAllowed and pan see them. On an empty row last is -1,
    // so every move is refused.
    const int last = numOfBadak - 1;
    if (from > last || to > last)
        Fail("--move " + std::to_string(from) + ":" + std::to_string(to) + ": the row has " +
             std::to_string(numOfBadak) + " cards");
    if (!MoveAllowed(static_cast<Sint16>(from), static_cast<Sint16>(to)))
        Fail("--move " + std::to_string(from) + ":" + std::to_string(to) + ": " + Name(pan[from]) +
             " may not go onto " + Name(pan[to]));
    // MoveSelectedCard takes no arguments: the card to move and its target are handed over in setX
    // and mx, so both must be set first. A following --move counts its positions on the row this
    // one leaves.
    setX = static_cast<Sint16>(from);
    mx = static_cast<Sint16>(to);
    MoveSelectedCard();
    KeepCursorOnRow();
}

void List()
{
    // A blank follows each card but the last, which gets the line end.
    for (int i = 0; i < numOfBadak; ++i)
        std::printf("%d:%s%c", i, Name(pan[i]).c_str(), i + 1 < numOfBadak ? ' ' : '\n');
    // The stock's top is its last used entry, so an empty stock has to be kept away from the
    // index.
    if (numOfDeck)
        std::printf("stock: %d, top %s\n", numOfDeck, Name(deck[numOfDeck - 1]).c_str());
    else
        std::printf("stock: empty\n");
    std::printf("discard: %s\n", Name(dumy).c_str());
}

// RGB565 to 8 bits a channel, the top bits repeated into the low ones, so
// that the top bits of each channel give back the screen's value exactly.
std::array<Uint8, 3> Expand(Uint16 pixel)
{
    // Red of 16 becomes 128 | 4 = 132, and 132 >> 3 is 16 again; the full value 31 becomes 255.
    // Green has six bits, so it shifts by 2 and 4.
    const unsigned r = pixel >> 11, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
    return {static_cast<Uint8>((r << 3) | (r >> 2)), static_cast<Uint8>((g << 2) | (g >> 4)),
            static_cast<Uint8>((b << 3) | (b >> 2))};
}

std::vector<Uint8> ScreenRaw()
{
    std::vector<Uint8> raw;
    SDL_LockSurface(screen);
    for (int y = 0; y < screen->h; ++y) {
        const Uint16* row = reinterpret_cast<const Uint16*>(
            static_cast<const Uint8*>(screen->pixels) + y * screen->pitch);
        for (int x = 0; x < screen->w; ++x) {
            // Splitting the value by hand puts the low byte first on any machine: 0xF800 is
            // written as 00 F8. Stopping at the surface's width leaves out any padding at the end
            // of a row.
            raw.push_back(static_cast<Uint8>(row[x] & 0xFF));
            raw.push_back(static_cast<Uint8>(row[x] >> 8));
        }
    }
    SDL_UnlockSurface(screen);
    return raw;
}

// Returns the screen as RGB bytes without padding, ready for EncodePng, and sets width and height
// to the enlarged size. It reads the surface as 16-bit pixels.
std::vector<Uint8> ScreenRgb(int scale, int& width, int& height)
{
    width = screen->w * scale;
    height = screen->h * scale;
    std::vector<Uint8> rgb(static_cast<size_t>(width) * height * 3);
    SDL_LockSurface(screen);
    for (int y = 0; y < height; ++y) {
        // Dividing the output position by scale repeats each pixel as a square block: at scale 3,
        // output rows 0 to 2 read screen row 0 and rows 3 to 5 read row 1.
        const Uint16* row = reinterpret_cast<const Uint16*>(
            static_cast<const Uint8*>(screen->pixels) + (y / scale) * screen->pitch);
        for (int x = 0; x < width; ++x) {
            const std::array<Uint8, 3> colour = Expand(row[x / scale]);
            std::memcpy(&rgb[(static_cast<size_t>(y) * width + x) * 3], colour.data(), 3);
        }
    }
    SDL_UnlockSurface(screen);
    return rgb;
}

bool Write(const std::string& path, const std::vector<Uint8>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed first, whether or not the write succeeded; in the other order a failed
    // write would leave it open. The result of closing counts as well, because buffered bytes may
    // reach the disk only then.
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    // Parsed before SDL starts, so --help and wrong options need no video.
    const Options options = Parse(argc, argv);
    // Set before Init, as SDL picks its drivers when it starts. The last argument 0 leaves a
    // driver already named in the environment in force.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Quit is not called: it would hand the console over to the launcher.
    if (!Init()) {
        SDL_Quit();
        return 1;
    }

    NameControlsFor(options.naming);
    ResetGame();
    if (options.cards.empty()) {
        srand(options.seed);
        DealFromGenerator();
    } else {
        // The first four cards go to the row and the other 48 to the stock. The stock is dealt
        // from its end, so the last card named is the first to come. The counts of row and stock
        // stay as ResetGame left them.
        std::copy(options.cards.begin(), options.cards.begin() + 4, pan);
        std::copy(options.cards.begin() + 4, options.cards.end(), deck);
        std::fill(std::begin(set), std::end(set), Uint8{1});
    }
    for (int i = 0; i < options.deal; ++i)
        DealFromStock();
    // Moves come after the deals, so their positions refer to the row with the dealt cards on it.
    for (const auto& [from, to] : options.moves)
        Move(from, to);
    if (!options.row.empty()) {
        std::copy(options.row.begin(), options.row.end(), pan);
        // The counts must follow the new row. With the stock empty, the cards in play are just
        // those on the row.
        numOfBadak = static_cast<Uint8>(options.row.size());
        numOfCard = numOfBadak;
        numOfDeck = 0;
        isBack = 0;
        // A selection left by the steps before could point past the end of the new row, so it is
        // dropped, and the cursor goes to the last card.
        setX = NO_SELECTION;
        mx = static_cast<Sint16>(numOfBadak - 1);
    }
    // Selection, cursor and count are applied last because the moves and --row write the same
    // variables and would undo them.
    if (options.select >= 0)
        setX = static_cast<Sint16>(options.select);
    if (options.cursor >= 0)
        mx = static_cast<Sint16>(options.cursor);
    if (options.count >= 0)
        numOfCard = static_cast<Uint8>(options.count);
    // Printed before the script runs, so that the list shows the table the script starts from.
    if (options.list)
        List();

    if (!options.play.empty()) {
        // R and Option's page as before the search answers, whenever the
        // script presses them, unless the presses wait for its answer.
        searchOn = options.search;
        InitStick(0);
        // The frame after a move is the matter, not its pause.
        movePause = 0;
        // Without --search this loop is skipped and the presses begin at once. With it, the
        // search's state is looked at again after each millisecond's sleep.
        while (options.search && TableStanding() == SolveResult::SEARCHING)
            SDL_Delay(1);
        // The ticks paint only where the state changed, so the whole frame has to be on the screen
        // before the first of them.
        PaintFrame();
        std::string error;
        // A script that fails ends the program here, and no picture is written.
        if (!Replay(options.play, error))
            Fail("--play: " + error);
    } else {
        // If both are given, --option wins: the menu is opened with Option highlighted, as that
        // page is reached from there.
        if (options.optionLine >= 0 || options.menuItem >= 0) {
            isMenu = 1;
            _currMenu =
                static_cast<Uint8>(options.optionLine >= 0 ? MENU_OPTION : options.menuItem);
        }
        // The picture shows the search's answer, not how far it got.
        while (TableStanding() == SolveResult::SEARCHING)
            SDL_Delay(1);
        // Painted once the search has answered, and before Option's page, which is shown on top of
        // the open menu.
        PaintFrame();
        if (options.optionLine >= 0) {
            OpenOption();
            // Set after OpenOption and before ShowOption, so that the line asked for is the one
            // painted.
            currOption = static_cast<Uint8>(options.optionLine);
            ShowOption();
        }
    }

    std::vector<Uint8> picture;
    if (options.raw) {
        picture = ScreenRaw();
    } else {
        int width = 0, height = 0;
        const std::vector<Uint8> rgb = ScreenRgb(options.scale, width, height);
        // Packing suits enlarged pictures well: at scale S each screen row appears S times
        // running, and the copies become repeats of the row above.
        picture = EncodePng(rgb, width, height, PngPacking::PACKED);
    }
    // The outcome is kept and reported only after the clean-up, so a failed write still stops the
    // search and releases the pictures.
    const bool written = Write(options.out, picture);
    StopSearch();
    ReleaseArt();
    SDL_Quit();
    if (!written) {
        std::fprintf(stderr, "accordion-snapshot: cannot write %s\n", options.out.c_str());
        return 1;
    }
    return 0;
}
