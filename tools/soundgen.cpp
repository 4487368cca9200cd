// accordion-soundgen: synthesises the game's sounds from the note lists in
// sounds/*.txt.
//
//   accordion-soundgen SOUND_DIR OUT_DIR
//
// Writes OUT_DIR/NAME.wav for every SOUND_DIR/NAME.txt: 22050 Hz, signed
// 16-bit, mono. The output depends only on the note lists, byte for byte, so
// the committed sounds can be checked by regenerating them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int RATE = 22050;
constexpr double ATTACK_MS = 2;
constexpr double FULL_SCALE = 32767;
constexpr double PI = 3.14159265358979323846;

[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "accordion-soundgen: " << message << "\n";
    std::exit(1);
}

enum class Wave { sine, triangle, square, noise };

struct Note {
    double start = 0, length = 0;  // milliseconds
    Wave wave = Wave::sine;
    double from = 0, to = 0;  // hertz
    double level = 0;         // 0 to 1
};

double number(const std::string& text, double low, double high, const std::string& where)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The range test is negated so that NaN, which strtod accepts and which fails both
    // comparisons, is refused as well.
    if (text.empty() || *end || !(value >= low && value <= high))
        fail(where + ": '" + text + "' is not a number from " + std::to_string(low) + " to " +
             std::to_string(high));
    return value;
}

std::vector<Note> readNotes(const fs::path& path)
{
    std::ifstream in(path);
    if (!in)
        fail("cannot open " + path.string());
    std::vector<Note> notes;
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        const std::string where = path.filename().string() + ":" + std::to_string(lineNo);
        std::istringstream words(line);
        std::string keyword;
        // Blank and comment lines are skipped but still counted, so messages give the true line
        // number. A # later in a line is read as an argument.
        if (!(words >> keyword) || keyword[0] == '#')
            continue;
        std::vector<std::string> args;
        for (std::string w; words >> w;)
            args.push_back(w);
        if (keyword != "note" || args.size() != 6)
            fail(where + ": expected 'note START LENGTH WAVE FROM TO LEVEL'");
        Note n;
        n.start = number(args[0], 0, 5000, where);
        // The lower limit of 4 ms leaves room for the attack: 88 samples against 44.1, so the fade
        // in synthesise divides by a positive number.
        n.length = number(args[1], 2 * ATTACK_MS, 5000, where);
        const std::string& wave = args[2];
        if (wave == "sine")
            n.wave = Wave::sine;
        else if (wave == "triangle")
            n.wave = Wave::triangle;
        else if (wave == "square")
            n.wave = Wave::square;
        else if (wave == "noise")
            n.wave = Wave::noise;
        else
            fail(where + ": wave '" + wave + "' is not sine, triangle, square or noise");
        n.from = number(args[3], 0, RATE / 2.0, where);
        n.to = number(args[4], 0, RATE / 2.0, where);
        if (n.wave != Wave::noise && (n.from <= 0 || n.to <= 0))
            fail(where + ": a " + wave + " note needs a pitch above 0 Hz");
        // The lists give the level in percent: 50 becomes 0.5.
        n.level = number(args[5], 0, 100, where) / 100;
        notes.push_back(n);
    }
    if (notes.empty())
        fail(path.filename().string() + ": no notes");
    return notes;
}

// sin(2 pi phase) from a polynomial of additions and multiplications alone,
// which every machine rounds alike: a library's sine may differ in its last
// bit between machines (it does on ARM), and so would the committed bytes.
double sine(double phase)
{
    double t = phase < 0.5 ? phase : phase - 1;  // a quarter turn either way of 0
    // Folds the angle about the quarter turn, where sine is symmetric, because the short series
    // below is accurate only near 0. Phase 0.4 becomes 0.1; phase 0.6 becomes -0.4, then -0.1.
    if (t > 0.25)
        t = 0.5 - t;
    else if (t < -0.25)
        t = -0.5 - t;
    // The Taylor series up to the 13th power of x. Regrouping the terms could change the last bits
    // of the result.
    const double x = 2 * PI * t, x2 = x * x;
    return x * (1 + x2 * (-1.0 / 6 +
                          x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880 +
                                                                      x2 * (-1.0 / 39916800 +
                                                                            x2 / 6227020800.0))))));
}

// The waves over one turn of phase, 0 <= phase < 1.
double waveAt(Wave wave, double phase, uint32_t& noise)
{
    switch (wave) {
    case Wave::sine:
        return sine(phase);
    case Wave::triangle:
        // Three straight pieces that start at 0 as the sine does: 1 at phase 0.25, 0 at 0.5, -1 at
        // 0.75.
        return phase < 0.25 ? 4 * phase : phase < 0.75 ? 2 - 4 * phase : 4 * phase - 4;
    case Wave::square:
        return phase < 0.5 ? 1 : -1;
    case Wave::noise:
        // The state wraps at 32 bits, as unsigned arithmetic does. Its top 24 bits divided by
        // 2^23, less 1, give values from -1 to just under 1.
        noise = noise * 1664525u + 1013904223u;
        return static_cast<double>(noise >> 8) / (1u << 23) - 1;
    }
    return 0;
}

// Notes are summed as doubles and turned into samples only at the end, so they may overlap and the
// level check sees the whole sum. Gaps between notes stay silent.
std::vector<int16_t> synthesise(const std::vector<Note>& notes, const std::string& name)
{
    // The sound lasts until its last note ends, counted in whole samples.
    const auto firstSample = [](const Note& n) { return std::lround(n.start * RATE / 1000); };
    // The buffer size and the mixing loop must round with these same two helpers; that keeps first
    // + i inside mix.
    const auto sampleCount = [](const Note& n) { return std::lround(n.length * RATE / 1000); };
    long end = 0;
    for (const Note& n : notes)
        end = std::max(end, firstSample(n) + sampleCount(n));
    std::vector<double> mix(static_cast<size_t>(end), 0.0);
    for (const Note& n : notes) {
        const long first = firstSample(n), count = sampleCount(n);
        const double attack = ATTACK_MS * RATE / 1000;
        // Phase and noise restart for each note, so how a note sounds does not depend on those
        // before it.
        double phase = 0;
        uint32_t noise = 1;
        for (long i = 0; i < count; ++i) {
            const double at = static_cast<double>(i), total = static_cast<double>(count);
            const double t = at / total;
            // Rises in a straight line over 44.1 samples, then falls towards 0 at the note's end.
            // In a 100 ms note of 2205 samples, samples 22 and 1125 are both at about half.
            const double envelope = at < attack ? at / attack : (total - at) / (total - attack);
            mix[static_cast<size_t>(first + i)] +=
                n.level * envelope * waveAt(n.wave, phase, noise);
            // Adding a step per sample keeps the wave joined while the pitch glides: from 440 to
            // 880 Hz the step is 440 / 22050 at the start and 660 / 22050 halfway. Dropping whole
            // turns keeps phase in the range waveAt needs.
            phase += (n.from + (n.to - n.from) * t) / RATE;
            phase -= std::floor(phase);
        }
    }
    std::vector<int16_t> samples;
    for (double v : mix) {
        // A sum that is too loud is an error rather than clipped. Within the limit, 1 becomes
        // 32767 and -1 becomes -32767, so the cast to 16 bits fits.
        if (std::abs(v) > 1)
            fail(name + ": the notes add up to more than full scale");
        samples.push_back(static_cast<int16_t>(std::lround(v * FULL_SCALE)));
    }
    return samples;
}

// Writes the lowest byte first, as WAV needs, whatever the machine's own byte order: 22050 in 4
// bytes is 34 86 0 0.
void put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> encodeWav(const std::vector<int16_t>& samples)
{
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    // The RIFF size leaves out the first 8 bytes of the file: 44 bytes of header less 8, plus the
    // samples.
    put(out, 36 + dataSize, 4);
    for (char c : std::string("WAVEfmt "))
        out.push_back(static_cast<uint8_t>(c));
    put(out, 16, 4);
    put(out, 1, 2);  // PCM
    put(out, 1, 2);  // mono
    put(out, RATE, 4);
    // Bytes per second, then bytes per sample, then bits per sample: a change of sample width must
    // reach all three, and dataSize.
    put(out, RATE * 2, 4);
    put(out, 2, 2);
    put(out, 16, 2);
    for (char c : std::string("data"))
        out.push_back(static_cast<uint8_t>(c));
    put(out, dataSize, 4);
    for (int16_t s : samples)
        put(out, static_cast<uint16_t>(s), 2);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: accordion-soundgen SOUND_DIR OUT_DIR\n";
        return 2;
    }
    std::vector<fs::path> sources;
    std::error_code ec;
    // With ec, a directory that cannot be opened gives an empty loop instead of an exception, and
    // the check below reports it.
    for (const auto& entry : fs::directory_iterator(argv[1], ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            sources.push_back(entry.path());
    if (ec || sources.empty())
        fail(std::string("no .txt note lists in ") + argv[1]);
    // Directory order is unspecified; sorting makes the first failure reported the same on each
    // run.
    std::sort(sources.begin(), sources.end());
    fs::create_directories(argv[2], ec);
    if (ec)
        fail(std::string("cannot create ") + argv[2] + ": " + ec.message());
    for (const fs::path& source : sources) {
        const std::string name = source.stem().string();
        const std::vector<uint8_t> wav = encodeWav(synthesise(readNotes(source), name));
        const fs::path out = fs::path(argv[2]) / (name + ".wav");
        // Binary mode matters on Windows, where text mode would write each byte 10 as two bytes.
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(wav.data()),
                   static_cast<std::streamsize>(wav.size()));
        // A failed open is caught here too, since writing to an unopened stream leaves it in a
        // failed state.
        if (!file)
            fail("cannot write " + out.string());
    }
    return 0;
}
