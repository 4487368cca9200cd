/*
 * Turns rows of RGB bytes into a complete PNG in memory. EncodePng puts a filter byte before each
 * row, has Stored or Packed wrap the rows in a zlib stream, and frames header, data and end mark
 * with Chunk. Packed looks for repeats and passes them to Match, and single bytes to Symbol; both
 * write fixed Huffman codes through BitWriter. Either stream ends with the Adler-32 of the rows
 * before packing.
 */
#include "png.h"

#include <algorithm>
#include <array>

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutBE32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t Crc32(const std::uint8_t* data, size_t length)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The register starts as all ones and is inverted at the end, as PNG asks; no bytes at all
    // give 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void Chunk(Bytes& png, const char* type, const Bytes& body)
{
    PutBE32(png, static_cast<std::uint32_t>(body.size()));
    // Marked after the length has gone in, because the CRC covers the type and the body but not
    // the length.
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    PutBE32(png, Crc32(png.data() + start, png.size() - start));
}

std::uint32_t Adler32(const Bytes& raw)
{
    std::uint32_t a = 1, b = 0;
    // Reducing at every byte keeps both sums below 65536, so they fit the two halves of the
    // result. The single byte 1 gives a = 2 and b = 2, hence 0x00020002.
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

Bytes Stored(const Bytes& raw)
{
    Bytes z = {0x78, 0x01};
    size_t at = 0;
    // A stored block holds at most 65535 bytes: 70000 bytes become one block of 65535 with flag 0
    // and one of 4465 with flag 1, the last. The loop tests at its end so that empty input still
    // gets its final block.
    do {
        const size_t length = std::min<size_t>(raw.size() - at, 65535);
        z.push_back(at + length == raw.size() ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(length));
        z.push_back(static_cast<std::uint8_t>(length >> 8));
        // The length is repeated with its bits inverted, low byte first like the length itself.
        z.push_back(static_cast<std::uint8_t>(~length));
        z.push_back(static_cast<std::uint8_t>(~length >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(at),
                 raw.begin() + static_cast<long>(at + length));
        at += length;
    } while (at < raw.size());
    PutBE32(z, Adler32(raw));
    return z;
}

// Deflate's bits, least significant first; Huffman codes go in from their
// most significant bit.
class BitWriter {
public:
    explicit BitWriter(Bytes& out) : out_(out) { }
    void Bits(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            Bit((value >> i) & 1);
    }
    void Code(std::uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            Bit((code >> i) & 1);
    }
    void Flush()
    {
        // A part-filled byte goes out with zeros in its upper bits; with nothing pending no byte
        // is added, so a second call is harmless.
        if (used_)
            out_.push_back(current_);
        current_ = 0;
        used_ = 0;
    }

private:
    void Bit(std::uint32_t bit)
    {
        current_ = static_cast<std::uint8_t>(current_ | bit << used_);
        if (++used_ == 8)
            Flush();
    }
    Bytes& out_;
    std::uint8_t current_ = 0;
    int used_ = 0;
};

// A literal byte or the end of the block (256) in the fixed code.
void Symbol(BitWriter& bits, int symbol)
{
    if (symbol < 144)
        bits.Code(0x30 + symbol, 8);
    else if (symbol < 256)
        bits.Code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        bits.Code(symbol - 256, 7);
    else
        bits.Code(0xC0 + symbol - 280, 8);
}

// Takes lengths from 3 to 258 and distances from 1 to 32768. Length 20 at distance 961 picks base
// 19, symbol 269 with 1 in two extra bits, then distance code 19, base 769, with 192 in eight
// extra bits.
void Match(BitWriter& bits, int length, int distance)
{
    static const int lengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                     15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                     67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int distanceBase[] = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    // Searching from the top gives 258 its own symbol without extra bits; 257 falls to base 227.
    int l = 28;
    while (lengthBase[l] > length)
        --l;
    Symbol(bits, 257 + l);
    bits.Bits(static_cast<std::uint32_t>(length - lengthBase[l]), lengthExtra[l]);
    int d = 29;
    while (distanceBase[d] > distance)
        --d;
    bits.Code(static_cast<std::uint32_t>(d), 5);
    bits.Bits(static_cast<std::uint32_t>(distance - distanceBase[d]), d < 4 ? 0 : d / 2 - 1);
}

// One fixed-code block: at each byte the longer repeat of the pixel before
// or of the row above, where it is three bytes or more, else the byte itself.
Bytes Packed(const Bytes& raw, size_t rowBytes)
{
    Bytes z = {0x78, 0x01};
    BitWriter bits(z);
    bits.Bits(1, 1);  // the last block
    bits.Bits(1, 2);  // fixed Huffman codes
    size_t at = 0;
    while (at < raw.size()) {
        size_t best = 0, bestDistance = 0;
        for (const size_t distance : {size_t{3}, rowBytes}) {
            // A repeat cannot reach back before the first byte, nor further than deflate's window
            // of 32768.
            if (distance > at || distance > 32768)
                continue;
            size_t length = 0;
            // The source may run into the bytes being matched: deflate copies byte by byte, so a
            // long run of one colour is a single repeat at distance 3.
            while (length < 258 && at + length < raw.size() &&
                   raw[at + length] == raw[at + length - distance])
                ++length;
            // On a tie the pixel before wins, as it is tried first and its distance takes fewer
            // bits.
            if (length > best) {
                best = length;
                bestDistance = distance;
            }
        }
        if (best >= 3) {
            Match(bits, static_cast<int>(best), static_cast<int>(bestDistance));
            at += best;
        } else {
            Symbol(bits, raw[at++]);
        }
    }
    Symbol(bits, 256);
    // The checksum must start on a whole byte, so the pending bits go out first.
    bits.Flush();
    PutBE32(z, Adler32(raw));
    return z;
}

}  // namespace

Bytes EncodePng(const Bytes& rgb, int width, int height, PngPacking packing)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBE32(header, static_cast<std::uint32_t>(width));
    PutBE32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});
    Chunk(png, "IHDR", header);
    Bytes raw;
    raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        const auto row = rgb.begin() + static_cast<long>(y) * width * 3;
        raw.insert(raw.end(), row, row + width * 3);
    }
    // The filter byte counts as part of the row, so this distance leads to the same column one row
    // up.
    const size_t rowBytes = static_cast<size_t>(width) * 3 + 1;
    Chunk(png, "IDAT", packing == PngPacking::PACKED ? Packed(raw, rowBytes) : Stored(raw));
    Chunk(png, "IEND", {});
    return png;
}
