// accordion-artgen: builds the game's four embedded images, and the icon of
// its launcher entries, from the text pixel maps in art/*.txt.
//
//   accordion-artgen ART_DIR OUT_DIR
//
// Writes OUT_DIR/atlas.png, menu.png, digits.bmp, badge.bmp, font.png,
// icon.png and the desktop's larger icons icon-64.png and icon-128.png. The
// output depends only on the pixel maps, byte for byte, so the committed
// assets can be checked by regenerating them. Every picture is checked against the
// colours and shapes the drawing code relies on; any fault stops the run.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "layout.h"
#include "png.h"

namespace fs = std::filesystem;

namespace {

// Reads all pixel maps into one ArtSet, from which a compose function for each image fetches
// pictures by name, checks them and places them on a Canvas; the canvases are then encoded as PNG
// or BMP and written. Any fault ends here with a message and exit status 1, so callers carry on
// without testing for errors. Composing is finished before the output directory is touched, so a
// fault in the art leaves existing files as they were. The check for unused pictures has to follow
// the last compose call, because fetching is what marks a picture as used.
[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "accordion-artgen: " << message << "\n";
    std::exit(1);
}

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
    // Black and white count as grey too, since their three channels are equal.
    bool grey() const { return r == g && g == b; }
};

// Marks transparent pixels. There is no alpha anywhere in this tool, so transparency is simply
// equality with this colour.
constexpr Rgb kKey{KEY_GREEN_RGB.r, KEY_GREEN_RGB.g, KEY_GREEN_RGB.b};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kTable{TABLE_RGB.r, TABLE_RGB.g, TABLE_RGB.b};
// Ink of the second copy of the menu labels and of the font's letters; the first copy is white.
constexpr Rgb kOrange{247, 148, 28};
constexpr Rgb kFaceFrame{112, 112, 112};
constexpr Rgb kCardEdge{215, 215, 215};
constexpr Rgb kCardShadow{149, 149, 149};

// Pixels are stored row by row from the top, w * h of them. at() does not check its arguments, so
// callers must stay inside the picture.
struct Picture {
    std::string name;
    std::string where;  // file:line of the header, for messages
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Rgb at(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
};

bool validName(const std::string& s)
{
    // The test for empty must come first, as front() and back() are undefined on an empty string.
    if (s.empty() || s.front() == '-' || s.back() == '-')
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// A decimal number of at most `digits` digits, or -1.
int parseNumber(const std::string& s, size_t digits)
{
    // The length limit keeps stoi from overflowing. Signs and spaces are refused below, so -1 can
    // only mean a fault.
    if (s.empty() || s.size() > digits)
        return -1;
    for (char c : s)
        if (c < '0' || c > '9')
            return -1;
    return std::stoi(s);
}

int parseByte(const std::string& s, const std::string& where)
{
    // Leading zeros are accepted, so "007" is 7, while "256" and "1000" are both refused.
    const int v = parseNumber(s, 3);
    if (v < 0 || v > 255)
        fail(where + ": colour value '" + s + "' is not 0-255");
    return v;
}

int parseSize(const std::string& s, const std::string& where)
{
    // Sizes run from 1 to 9999, so w * h stays below 100 million and fits an int.
    const int v = parseNumber(s, 4);
    if (v <= 0)
        fail(where + ": picture size '" + s + "' is not a positive number");
    return v;
}

class ArtSet {
public:
    explicit ArtSet(const fs::path& dir)
    {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".txt")
                files.push_back(entry.path());
        // On an unreadable directory the iterator starts at its end and the loop does nothing, so
        // the error has to be looked at here.
        if (ec)
            fail("cannot read art directory " + dir.string() + ": " + ec.message());
        // Directory order is unspecified. Sorting makes the same faulty art report the same first
        // fault on any machine.
        std::sort(files.begin(), files.end());
        if (files.empty())
            fail("no .txt pixel maps in " + dir.string());
        for (const auto& f : files)
            readFile(f);
    }

    // Every picture is fetched once by the composer; fetching marks it used.
    const Picture& take(const std::string& name)
    {
        auto it = pictures_.find(name);
        if (it == pictures_.end())
            fail("missing picture '" + name + "'");
        used_.insert(name);
        // The reference points into the map, whose nodes do not move, so callers may hold several
        // pictures at once, as composeAtlas does with the pips.
        return it->second;
    }

    // A picture that fills a region of an image exactly.
    const Picture& take(const std::string& name, const Region& region)
    {
        return take(name, region.w, region.h);
    }

    const Picture& take(const std::string& name, int w, int h)
    {
        const Picture& p = take(name);
        // The size is compared with what the layout expects before a caller reads pixels at fixed
        // positions.
        if (p.w != w || p.h != h)
            fail(p.where + ": picture '" + name + "' is " + std::to_string(p.w) + "x" +
                 std::to_string(p.h) + ", must be " + std::to_string(w) + "x" + std::to_string(h));
        return p;
    }

    // A picture nobody asked for is almost always a misspelt name.
    void checkAllUsed() const
    {
        // Stops at the first unused name in alphabetical order. Called before the last composer,
        // it would report pictures that are still to be fetched.
        for (const auto& [name, p] : pictures_)
            if (!used_.count(name))
                fail(p.where + ": picture '" + name + "' is not used by any image");
    }

private:
    void readFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            fail("cannot open " + path.string());
        // Belongs to this one file: the same character may mean another colour in the next file.
        // Picture names, by contrast, are shared by all files.
        std::map<char, Rgb> palette;
        std::string line;
        int lineNo = 0;
        // Reads a line, counts it for messages and drops a trailing carriage return, so files with
        // CRLF endings still have rows of the right width.
        auto next = [&](std::string& out) {
            if (!std::getline(in, out))
                return false;
            ++lineNo;
            if (!out.empty() && out.back() == '\r')
                out.pop_back();
            return true;
        };
        const std::string file = path.filename().string();
        while (next(line)) {
            const std::string where = file + ":" + std::to_string(lineNo);
            // Holds only between pictures. The row loop below reads its lines itself, so a blank
            // line or comment inside a picture is taken as a row and refused.
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            std::string keyword;
            if (!(words >> keyword))
                continue;  // a line of spaces counts as blank
            std::vector<std::string> args;
            for (std::string w; words >> w;)
                args.push_back(w);
            if (keyword == "colour") {
                if (args.size() != 4 || args[0].size() != 1)
                    fail(where + ": expected 'colour C R G B'");
                const char c = args[0][0];
                // Printable ASCII without the space and without '#', which starts a comment.
                if (c == '#' || c < '!' || c > '~')
                    fail(where + ": '" + args[0] + "' cannot be a palette character");
                if (palette.count(c))
                    fail(where + ": palette character '" + args[0] + "' defined twice");
                // A colour must be defined before the picture that uses it, since rows are
                // translated as they are read.
                palette[c] = Rgb{static_cast<uint8_t>(parseByte(args[1], where)),
                                 static_cast<uint8_t>(parseByte(args[2], where)),
                                 static_cast<uint8_t>(parseByte(args[3], where))};
            } else if (keyword == "picture") {
                if (args.size() != 3)
                    fail(where + ": expected 'picture NAME W H'");
                Picture p;
                p.name = args[0];
                p.where = where;
                if (!validName(p.name))
                    fail(where + ": picture name '" + p.name + "' must be lowercase with dashes");
                if (pictures_.count(p.name))
                    fail(where + ": picture '" + p.name + "' already defined at " +
                         pictures_[p.name].where);
                p.w = parseSize(args[1], where);
                p.h = parseSize(args[2], where);
                // Exactly h lines after the header belong to the picture, whatever they hold.
                for (int y = 0; y < p.h; ++y) {
                    std::string row;
                    if (!next(row))
                        fail(where + ": picture '" + p.name + "' ends after " + std::to_string(y) +
                             " of " + std::to_string(p.h) + " rows");
                    const std::string rowWhere = file + ":" + std::to_string(lineNo);
                    // Trailing spaces count as characters, so they make a row too wide rather than
                    // being ignored.
                    if (static_cast<int>(row.size()) != p.w)
                        fail(rowWhere + ": row is " + std::to_string(row.size()) +
                             " characters, picture '" + p.name + "' is " + std::to_string(p.w) +
                             " wide");
                    for (size_t x = 0; x < row.size(); ++x) {
                        auto c = palette.find(row[x]);
                        if (c == palette.end())
                            fail(rowWhere + ": character '" + std::string(1, row[x]) +
                                 "' at column " + std::to_string(x + 1) +
                                 " is not in this file's palette");
                        // Appended in reading order, which gives px the row-by-row layout that
                        // Picture::at relies on.
                        p.px.push_back(c->second);
                    }
                }
                // std::move is only a cast here: the key is taken from p.name before the
                // assignment empties p.
                pictures_[p.name] = std::move(p);
            } else {
                fail(where + ": expected 'colour', 'picture' or a comment, got '" + keyword + "'");
            }
        }
    }

    std::map<std::string, Picture> pictures_;
    // Names fetched at least once. Fetching again is harmless, as with the suit marks, which go
    // into both the atlas and the font.
    std::set<std::string> used_;
};

// An image being composed. Each pixel may be placed once, so two regions
// that overlap are a layout fault caught here rather than on screen.
class Canvas {
public:
    // placed_ takes its size from px_, which works because px_ is declared, and so initialised,
    // before it. The fill does not count as placed.
    Canvas(int w, int h, Rgb fill)
        : w_(w), h_(h), px_(static_cast<size_t>(w * h), fill), placed_(px_.size())
    {
    }

    int width() const { return w_; }
    int height() const { return h_; }
    Rgb at(int x, int y) const { return px_[index(x, y)]; }

    // half turns a picture by 180 degrees, as on the lower half of a playing card.
    enum class Turn { upright, half };

    // Copies a picture to (x, y); with `ink` set, every non-key pixel becomes ink.
    void place(const Picture& p, int x, int y, Turn turn, const Rgb* ink = nullptr)
    {
        // Checked before any pixel is written, as index() would map a column past the right edge
        // to the next row.
        if (x < 0 || y < 0 || x + p.w > w_ || y + p.h > h_)
            fail("picture '" + p.name + "' falls outside the image");
        for (int j = 0; j < p.h; ++j)
            for (int i = 0; i < p.w; ++i) {
                const size_t at = index(x + i, y + j);
                // Key green pixels claim their place too, so two pictures may not even share
                // transparent pixels.
                if (placed_[at])
                    fail("picture '" + p.name + "' overlaps another region");
                placed_[at] = true;
                // The half turn reads from the opposite corner: for a 5x7 mark, target (0, 0)
                // takes source (4, 6).
                Rgb c = turn == Turn::upright ? p.at(i, j) : p.at(p.w - 1 - i, p.h - 1 - j);
                if (ink && c != kKey)
                    c = *ink;
                px_[at] = c;
            }
    }

    void place(const Picture& p, const Region& region, Turn turn, const Rgb* ink = nullptr)
    {
        // Compares sizes first, so a picture cannot leave part of its region unfilled.
        if (p.w != region.w || p.h != region.h)
            fail("picture '" + p.name + "' does not fill its region");
        place(p, region.x, region.y, turn, ink);
    }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y * w_ + x); }
    int w_, h_;
    std::vector<Rgb> px_;
    std::vector<bool> placed_;
};

// ---- picture checks -------------------------------------------------------

void require(bool ok, const Picture& p, const std::string& what)
{
    // The message starts with the file and line of the picture's header, so the art can be found
    // at once.
    if (!ok)
        fail(p.where + ": picture '" + p.name + "' " + what);
}

bool onlyColours(const Picture& p, std::initializer_list<Rgb> allowed)
{
    return std::all_of(p.px.begin(), p.px.end(), [&](Rgb c) {
        return std::find(allowed.begin(), allowed.end(), c) != allowed.end();
    });
}

bool columnBlank(const Picture& p, int x)
{
    // x must lie between 0 and w - 1.
    for (int y = 0; y < p.h; ++y)
        if (p.at(x, y) != kKey)
            return false;
    return true;
}

bool hasInk(const Picture& p)
{
    return std::any_of(p.px.begin(), p.px.end(), [](Rgb c) { return c != kKey; });
}

bool halfTurnSymmetric(const Picture& p)
{
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.at(x, y) != p.at(p.w - 1 - x, p.h - 1 - y))
                return false;
    return true;
}

// Checks every pixel of a picture against the colour the layout dictates.
template <typename Rule> void requireExact(const Picture& p, Rule expected, const std::string& what)
{
    // Goes row by row and stops at the first wrong pixel. A rule can accept any colour at a place
    // by returning the picture's own pixel.
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.at(x, y) != expected(x, y))
                fail(p.where + ": picture '" + p.name + "' pixel (" + std::to_string(x) + ", " +
                     std::to_string(y) + ") breaks the rule: " + what);
}

// ---- the four images -------------------------------------------------------

const std::array<const char*, 4> kSuits{"hearts", "diamonds", "spades", "clubs"};
// The index is the rank number: 0 is the ace, 9 the ten, and 10 to 12 the court cards, in the same
// order as kCourts.
const std::array<const char*, 13> kRanks{"a", "2", "3",  "4", "5", "6", "7",
                                         "8", "9", "10", "j", "q", "k"};
const std::array<const char*, 3> kCourts{"jack", "queen", "king"};

Canvas composeAtlas(ArtSet& art)
{
    // Starts out key green, so whatever no picture covers is transparent.
    Canvas atlas(ATLAS_WIDTH, ATLAS_HEIGHT, kKey);
    using Turn = Canvas::Turn;

    // One black drawing per rank gives four glyphs: red and black, each upright and turned.
    for (int rank = 0; rank < 13; ++rank) {
        const Picture& g =
            art.take(std::string("rank-") + kRanks[rank], GlyphRegion(0, rank, false));
        require(onlyColours(g, {kKey, kBlack}), g, "must use only key green and black ink");
        // Rank 9 is "10", whose two characters need all six columns; the other ranks keep the
        // sixth as a gap.
        if (rank == 9)
            require(!columnBlank(g, 0) && !columnBlank(g, 5), g, "must fill all six columns");
        else
            require(columnBlank(g, 5) && !columnBlank(g, 0), g,
                    "must use the first five columns and leave the sixth blank");
        // The red row is that of hearts, the black row that of spades.
        for (const auto& [suit, ink] : {std::pair{0, &kRed}, std::pair{2, &kBlack}}) {
            atlas.place(g, GlyphRegion(suit, rank, false), Turn::upright, ink);
            atlas.place(g, GlyphRegion(suit, rank, true), Turn::half, ink);
        }
    }

    // Kept by suit number because the emblem check below needs the spade pip, at index 2.
    std::array<const Picture*, 4> pips{};
    for (int suit = 0; suit < 4; ++suit) {
        // Suits 0 and 1, hearts and diamonds, are red. Pips and marks are drawn in their final
        // colour, so they are placed without an ink.
        const Rgb ink = suit < 2 ? kRed : kBlack;
        const Picture& pip = art.take(std::string("pip-") + kSuits[suit], PipRegion(suit, false));
        const Picture& mark =
            art.take(std::string("mark-") + kSuits[suit], MarkRegion(suit, false));
        for (const Picture* p : {&pip, &mark}) {
            require(onlyColours(*p, {kKey, ink}), *p,
                    suit < 2 ? "must be pure red on key green" : "must be pure black on key green");
            require(hasInk(*p), *p, "is empty");
        }
        pips[static_cast<size_t>(suit)] = &pip;
        atlas.place(pip, PipRegion(suit, false), Turn::upright);
        atlas.place(pip, PipRegion(suit, true), Turn::half);
        atlas.place(mark, MarkRegion(suit, false), Turn::upright);
        atlas.place(mark, MarkRegion(suit, true), Turn::half);
    }

    // The emblem lies on the card over the ace's one pip, which it must hide.
    const Picture& emblem = art.take("spade-emblem", ATLAS_EMBLEM);
    require(std::all_of(emblem.px.begin(), emblem.px.end(),
                        [](Rgb c) { return c == kKey || c.grey(); }),
            emblem, "must be drawn in greys");
    // posKind picks the position of the ace's pip and posKindXY holds its place on the card.
    // Subtracting the emblem's place turns that into emblem coordinates.
    const std::uint8_t* acePip = posKindXY[posKind[0][0]];
    const int pipX = acePip[0] - CARD_EMBLEM_X, pipY = acePip[1] - CARD_EMBLEM_Y;
    for (int y = 0; y < pips[2]->h; ++y)
        for (int x = 0; x < pips[2]->w; ++x)
            if (pips[2]->at(x, y) != kKey && emblem.at(x + pipX, y + pipY) == kKey)
                fail(emblem.where + ": spade emblem must hide the ace's centre pip, but (" +
                     std::to_string(x + pipX) + ", " + std::to_string(y + pipY) + ") is key green");
    atlas.place(emblem, ATLAS_EMBLEM, Turn::upright);

    // Court pictures: the upper half as drawn, the lower half the same turned.
    for (int suit = 0; suit < 4; ++suit)
        for (int court = 0; court < 3; ++court) {
            // Courts 0 to 2 are ranks 10 to 12. The cell is the whole court picture, while the art
            // holds just its upper half.
            const Region cell = CourtRegion(suit, 10 + court);
            const Picture& f = art.take(std::string("face-") + kCourts[court] + "-" + kSuits[suit],
                                        cell.w, cell.h / 2);
            requireExact(
                f,
                [&](int x, int y) {
                    // Away from the frame the rule returns the picture's own pixel, so the drawing
                    // is free there.
                    return (y == 0 || x == 0 || x == 22) ? kFaceFrame : f.at(x, y);
                },
                "the top row and both side columns are the grey frame (112, 112, 112)");
            atlas.place(f, cell.x, cell.y, Turn::upright);
            // The turn brings the frame's top row to the bottom of the cell and swaps the side
            // columns, so the frame closes all round.
            atlas.place(f, cell.x, cell.y + cell.h / 2, Turn::half);
        }

    const Picture& blank = art.take("blank-face", ATLAS_FACE);
    requireExact(
        blank,
        [](int x, int y) {
            const Region& in = FACE_INTERIOR;
            const bool insideX = x >= in.x && x < in.x + in.w;
            const bool insideY = y >= in.y && y < in.y + in.h;
            if (insideX && insideY)
                return kWhite;
            // An edge pixel needs its other coordinate within the interior, so corners fall
            // through. The shadow follows by shifting: column 34, rows 1 to 46, becomes column 35,
            // rows 2 to 47, and (33, 46) lands on the cut corner (34, 47).
            if ((insideX && (y == 0 || y == 47)) || (insideY && (x == 0 || x == 34)))
                return kCardEdge;
            // The shadow is the card's outline moved one pixel down and right.
            if ((x == 35 && y >= 2 && y <= 47) || (y == 48 && x >= 2 && x <= 34) ||
                (x == 34 && y == 47))
                return kCardShadow;
            return kKey;
        },
        "white inside, a light grey edge, a darker shadow right and below, cut corners");
    atlas.place(blank, ATLAS_FACE, Turn::upright);

    const Picture& back = art.take("card-back", ATLAS_BACK);
    // Key green is refused because it would leave holes in the back.
    require(
        std::all_of(back.px.begin(), back.px.end(), [](Rgb c) { return c != kKey && c.grey(); }),
        back, "must be opaque greys");
    require(halfTurnSymmetric(back), back, "must look the same after a half turn");
    atlas.place(back, ATLAS_BACK, Turn::upright);

    const Picture& cursor = art.take("cursor-frame", ATLAS_CURSOR);
    requireExact(
        cursor,
        [](int x, int y) {
            // The frame spans columns 0 to 36 and rows 0 to 49. So (0, 0) is green as a corner,
            // (1, 0) is black, and (2, 2) is already the transparent inside.
            const bool edgeX = x < 2 || x > 34, edgeY = y < 2 || y > 47;
            const bool corner = (x == 0 || x == 36) && (y == 0 || y == 49);
            return (edgeX || edgeY) && !corner ? kBlack : kKey;
        },
        "a two-pixel black outline, key green at its corners and inside");
    atlas.place(cursor, ATLAS_CURSOR, Turn::upright);

    return atlas;
}

Picture recoloured(const Picture& p, Rgb ground, Rgb ink)
{
    // Copying the whole picture keeps its name, so a placing error still names the art. Every
    // pixel that is not key green takes the ink, whatever its colour was.
    Picture out = p;
    for (Rgb& c : out.px)
        c = c == kKey ? ground : ink;
    return out;
}

Canvas composeMenu(ArtSet& art)
{
    constexpr int kHalf = MENU_ITEM_WIDTH, kBand = MENU_ITEM_HEIGHT;
    // The left half holds the white labels and the right half the orange ones, one band per item.
    Canvas menu(2 * kHalf, MENU_ITEMS * kBand, kTable);
    const std::array<const char*, MENU_ITEMS> labels{"menu-new-game", "menu-option", "menu-quit"};
    for (int item = 0; item < MENU_ITEMS; ++item) {
        const Picture& label = art.take(labels[static_cast<size_t>(item)]);
        require(onlyColours(label, {kKey, kBlack}), label, "must use only key green and black ink");
        // Labels have no fixed size, so they are fetched without one and checked for fit here.
        require(label.w <= kHalf - 2 && label.h <= kBand - 2, label,
                "must fit its " + std::to_string(kHalf) + "x" + std::to_string(kBand) +
                    " band with a pixel to spare");
        // Rounding down puts an odd spare pixel to the right or below: 7 spare columns give 3 on
        // the left and 4 on the right.
        const int x = (kHalf - label.w) / 2, y = item * kBand + (kBand - label.h) / 2;
        menu.place(recoloured(label, kTable, kWhite), x, y, Canvas::Turn::upright);
        menu.place(recoloured(label, kTable, kOrange), kHalf + x, y, Canvas::Turn::upright);
    }
    // The menu is blitted as an opaque block over the table, never keyed.
    for (int y = 0; y < menu.height(); ++y)
        for (int x = 0; x < menu.width(); ++x) {
            // Besides stray colours this catches a label in the wrong half, as white is accepted
            // only left of kHalf and orange only from there on.
            const Rgb c = menu.at(x, y);
            if (c != kTable && c != (x < kHalf ? kWhite : kOrange))
                fail("menu sprite holds a stray colour");
        }
    return menu;
}

Canvas composeDigits(ArtSet& art)
{
    // Digit d starts at column DIGIT_WIDTH * d, and the ten digits fill the strip completely.
    Canvas strip(10 * DIGIT_WIDTH, DIGIT_HEIGHT, kKey);
    for (int d = 0; d < 10; ++d) {
        const Picture& p = art.take("digit-" + std::to_string(d), DIGIT_WIDTH, DIGIT_HEIGHT);
        require(std::all_of(p.px.begin(), p.px.end(), [](Rgb c) { return c == kKey || c.grey(); }),
                p, "must be white, black and grey on key green");
        // A count above zero is all that is asked; where the white and black pixels lie is not
        // checked.
        require(std::count(p.px.begin(), p.px.end(), kWhite) > 0 &&
                    std::count(p.px.begin(), p.px.end(), kBlack) > 0,
                p, "needs a white numeral with a black outline");
        strip.place(p, DIGIT_WIDTH * d, 0, Canvas::Turn::upright);
    }
    return strip;
}

Canvas composeBadge(ArtSet& art)
{
    Canvas badge(BADGE_WIDTH, BADGE_HEIGHT, kKey);
    // Only the size is checked; the badge may use any colours.
    badge.place(art.take("badge", BADGE_WIDTH, BADGE_HEIGHT), 0, 0, Canvas::Turn::upright);
    return badge;
}

// The page font, laid out as layout.h says; the suit signs are the corner
// marks in their own colours.

std::vector<std::pair<std::string, int>> fontGlyphs()
{
    std::vector<std::pair<std::string, int>> glyphs;
    for (char c = 'a'; c <= 'z'; ++c) {
        // Picture names must be lowercase, so a capital is told apart by its prefix: font-cap-c
        // has the code 'C', font-c the code 'c'.
        glyphs.emplace_back(std::string("font-cap-") + c, c - 'a' + 'A');
        glyphs.emplace_back(std::string("font-") + c, c);
    }
    for (char c = '0'; c <= '9'; ++c)
        glyphs.emplace_back(std::string("font-digit-") + c, c);
    // Punctuation is not allowed in picture names either, so each sign is spelt out and paired
    // with its character.
    const std::pair<const char*, char> signs[] = {
        {"full-stop", '.'},   {"comma", ','},      {"colon", ':'},       {"semicolon", ';'},
        {"apostrophe", '\''}, {"hyphen", '-'},     {"plus", '+'},        {"equals", '='},
        {"slash", '/'},       {"left-paren", '('}, {"right-paren", ')'}, {"exclamation", '!'},
        {"question", '?'},    {"greater", '>'},    {"less", '<'},
    };
    for (const auto& [name, c] : signs)
        glyphs.emplace_back(std::string("font-") + name, c);
    return glyphs;
}

Canvas composeFont(ArtSet& art)
{
    // Two copies of the whole font lie one above the other: white from row 0, orange from row
    // FONT_ORANGE_Y.
    Canvas font(FONT_COLUMNS * FONT_CELL_WIDTH, 2 * FONT_ORANGE_Y, kKey);
    // Cells follow the character codes row by row: the code FONT_FIRST + FONT_COLUMNS + 2 lands in
    // column 2 of the second row.
    auto cell = [](int code, int copy, int& x, int& y) {
        x = (code - FONT_FIRST) % FONT_COLUMNS * FONT_CELL_WIDTH;
        y = (code - FONT_FIRST) / FONT_COLUMNS * FONT_CELL_HEIGHT + copy * FONT_ORANGE_Y;
    };
    for (const auto& [name, code] : fontGlyphs()) {
        const Picture& g = art.take(name);
        // One blank column of the cell is left for the space between glyphs.
        require(g.h == FONT_CELL_HEIGHT && g.w < FONT_CELL_WIDTH, g,
                "must be 9 rows of at most 5 columns");
        require(onlyColours(g, {kKey, kBlack}), g, "must use only key green and black ink");
        // The game measures a glyph by its inked columns.
        require(!columnBlank(g, 0) && !columnBlank(g, g.w - 1), g,
                "must have ink in its first and its last column");
        int x = 0, y = 0;
        for (int copy = 0; copy < 2; ++copy) {
            cell(code, copy, x, y);
            // The drawn black is replaced, so one drawing serves both copies.
            font.place(g, x, y, Canvas::Turn::upright, copy ? &kOrange : &kWhite);
        }
    }
    for (int suit = 0; suit < 4; ++suit) {
        // A 5x7 mark leaves the lower rows of its cell key green. Without an ink, both copies keep
        // the suit's own colour.
        const Picture& mark = art.take(std::string("mark-") + kSuits[suit], 5, 7);
        int x = 0, y = 0;
        for (int copy = 0; copy < 2; ++copy) {
            cell(FONT_SUITS + suit, copy, x, y);
            font.place(mark, x, y, Canvas::Turn::upright);
        }
    }
    return font;
}

// The console's launcher takes a 32x32 picture; desktop menus take it as it
// is, so it carries no key green that would show as a green hole. Desktops
// also show icons at 64 and 128 pixels: there every pixel of the 32x32
// becomes a square block, so the edges stay as sharp as the console's.
Canvas composeIcon(ArtSet& art, int scale)
{
    const Picture& icon = art.take("icon", 32, 32);
    // Also guards the canvas below, where key green would otherwise look just like an unfilled
    // pixel.
    require(std::none_of(icon.px.begin(), icon.px.end(), [](Rgb c) { return c == kKey; }), icon,
            "must be opaque: no key green");
    // The copy keeps name and origin for messages; size and pixels are replaced.
    Picture big = icon;
    big.w = big.h = 32 * scale;
    big.px.clear();
    for (int y = 0; y < big.h; ++y)
        for (int x = 0; x < big.w; ++x)
            big.px.push_back(icon.at(x / scale, y / scale));
    Canvas canvas(big.w, big.h, kKey);
    canvas.place(big, 0, 0, Canvas::Turn::upright);
    return canvas;
}

// ---- file writers ----------------------------------------------------------

using Bytes = std::vector<uint8_t>;

// Low byte first, so 0x1234 becomes 34 12 in hexadecimal. Bits above the sixteenth are dropped.
void put16le(Bytes& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32le(Bytes& out, uint32_t v)
{
    put16le(out, v & 0xFFFF);
    put16le(out, v >> 16);
}

// Flattens the canvas to three bytes per pixel, top row first. Key green is written as an ordinary
// colour, as there is no alpha channel.
Bytes encodePng(const Canvas& img)
{
    Bytes rgb;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const Rgb c = img.at(x, y);
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    return EncodePng(rgb, img.width(), img.height());
}

// Uncompressed BMP with a 40-byte info header, rows bottom-up. At 32 bits the
// fourth byte is 0: the game's loader ignores it, and 0 keeps it from ever
// being read as alpha.
Bytes encodeBmp(const Canvas& img, int bitsPerPixel)
{
    const int bytesPerPixel = bitsPerPixel / 8;
    // BMP rows must fill a multiple of four bytes. At 24 bits, 5 pixels take 15 bytes and are
    // padded to 16; at 32 bits nothing is added.
    const uint32_t stride = static_cast<uint32_t>((img.width() * bytesPerPixel + 3) & ~3);
    const uint32_t imageSize = stride * static_cast<uint32_t>(img.height());
    // File header plus info header, 54 bytes, which is also the offset at which the pixels start.
    // The fields below must be written in exactly this order.
    constexpr uint32_t kHeaders = 14 + 40;
    Bytes out{'B', 'M'};
    put32le(out, kHeaders + imageSize);
    put32le(out, 0);
    put32le(out, kHeaders);
    put32le(out, 40);
    put32le(out, static_cast<uint32_t>(img.width()));
    // A positive height tells readers that the bottom row comes first, which the loop below has to
    // match.
    put32le(out, static_cast<uint32_t>(img.height()));
    // The number of colour planes, which the format fixes at 1.
    put16le(out, 1);
    put16le(out, static_cast<uint32_t>(bitsPerPixel));
    put32le(out, 0);  // BI_RGB
    put32le(out, imageSize);
    put32le(out, 2835);  // 72 dpi
    put32le(out, 2835);
    // No palette: both colour counts are 0.
    put32le(out, 0);
    put32le(out, 0);
    for (int y = img.height() - 1; y >= 0; --y) {
        const size_t rowStart = out.size();
        for (int x = 0; x < img.width(); ++x) {
            const Rgb c = img.at(x, y);
            // BMP stores blue first, the reverse of the PNG path above.
            out.insert(out.end(), {c.b, c.g, c.r});
            if (bytesPerPixel == 4)
                out.push_back(0);
        }
        // Pads with zeros to the full stride, measured from where this row began.
        out.resize(rowStart + stride, 0);
    }
    return out;
}

void writeFile(const fs::path& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // A failed open leaves the stream in a bad state as well, so this one check covers opening and
    // writing.
    if (!out)
        fail("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv)
{
    // Wrong usage returns 2, which sets it apart from the 1 of a fault in the art or the files.
    if (argc != 3) {
        std::cerr << "usage: accordion-artgen ART_DIR OUT_DIR\n";
        return 2;
    }
    ArtSet art{fs::path(argv[1])};
    // All images are composed before any is written, so bad art cannot leave a mixture of new and
    // old files.
    const Canvas atlas = composeAtlas(art);
    const Canvas menu = composeMenu(art);
    const Canvas digits = composeDigits(art);
    const Canvas badge = composeBadge(art);
    const Canvas font = composeFont(art);
    const Canvas icon = composeIcon(art, 1);
    const Canvas icon64 = composeIcon(art, 2);
    const Canvas icon128 = composeIcon(art, 4);
    art.checkAllUsed();

    const fs::path out(argv[2]);
    std::error_code ec;
    // A directory that already exists is not an error; missing parents are created along with it.
    fs::create_directories(out, ec);
    if (ec)
        fail("cannot create " + out.string() + ": " + ec.message());
    writeFile(out / "atlas.png", encodePng(atlas));
    writeFile(out / "menu.png", encodePng(menu));
    // The digits are written at 32 bits per pixel and the badge at 24, so just the badge can need
    // row padding.
    writeFile(out / "digits.bmp", encodeBmp(digits, 32));
    writeFile(out / "badge.bmp", encodeBmp(badge, 24));
    writeFile(out / "font.png", encodePng(font));
    writeFile(out / "icon.png", encodePng(icon));
    writeFile(out / "icon-64.png", encodePng(icon64));
    writeFile(out / "icon-128.png", encodePng(icon128));
    return 0;
}
