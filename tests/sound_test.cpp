// The sounds as the player hears them: SDL's disk audio driver writes what
// the mixer plays into a file, and the file is read back.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets.h"
#include "game.h"
#include "input.h"
#include "menu.h"
#include "shell.h"
#include "sound.h"
#include "support.h"

namespace {

constexpr int RATE = 22050;

// A stretch of sound between silences: its length in frames and its peak.
struct Stretch {
    int frames;
    int peak;
};

// The frames of a mono 16-bit WAV of ours, after its 44-byte header.
int FramesOf(Uint32 wavSize)
{
    return static_cast<int>((wavSize - 44) / 2);
}

// B with the card at `from` selected and the cursor on `to`, in one tick.
void B(Sint16 from, Sint16 to)
{
    setX = from;
    mx = to;
    isBkey = 1;
    RunOneTick();
}

// The mixer's buffers mixed so far, counted on the audio thread.
std::atomic<int> mixes;

// Waits until nothing plays, then for a few more buffers of silence: more
// than the 20 ms that part two stretches, however late the audio thread runs.
void PlayOut()
{
    while (Mix_Playing(-1))
        SDL_Delay(5);
    const int seen = mixes;
    while (mixes < seen + 3)
        SDL_Delay(5);
}

class SoundOut : public GameTest {
protected:
    void SetUp() override
    {
        dir = TempDir();
        ASSERT_FALSE(dir.empty());
        file = dir + "/mixed.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        // Faster than real time, so that a test waits little.
        setenv("SDL_DISKAUDIODELAY", "5", 1);
        GameTest::SetUp();
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        ASSERT_TRUE(Mix_QuerySpec(&frequency, &format, &channels));
        ASSERT_EQ(frequency, RATE);
        ASSERT_EQ(format, AUDIO_S16LSB);
        ASSERT_EQ(channels, 2);
        Mix_SetPostMix([](void*, Uint8*, int) { ++mixes; }, nullptr);
        movePause = 0;
        StartSeeded(11);
        // A press, as any the player makes, sets the mixer to the game's
        // volume; the neutral button does nothing else.
        PressAndRelease(NEUTRAL_BUTTON);
    }

    void TearDown() override
    {
        GameTest::TearDown();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Lets what plays play out, closes the mixer so that the file is
    // complete, and splits it at silences of 20 ms or more.
    std::vector<Stretch> Heard(size_t& framesWritten)
    {
        PlayOut();
        ReleaseSounds();
        Mix_CloseAudio();
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
        framesWritten = bytes.size() / 4;
        std::vector<Stretch> heard;
        size_t silentSince = 0, start = 0;
        bool inStretch = false;
        int peak = 0;
        for (size_t frame = 0; frame < framesWritten; ++frame) {
            int loudest = 0;
            for (int channel = 0; channel < 2; ++channel) {
                const size_t at = frame * 4 + channel * 2;
                const int sample = static_cast<Sint16>(static_cast<Uint8>(bytes[at]) |
                                                       static_cast<Uint8>(bytes[at + 1]) << 8);
                loudest = std::max(loudest, std::abs(sample));
            }
            if (loudest) {
                if (!inStretch) {
                    inStretch = true;
                    start = frame;
                    peak = 0;
                }
                silentSince = frame + 1;
                peak = std::max(peak, loudest);
            } else if (inStretch && frame - silentSince >= RATE / 50) {
                heard.push_back({static_cast<int>(silentSince - start), peak});
                inStretch = false;
            }
        }
        if (inStretch)
            heard.push_back({static_cast<int>(silentSince - start), peak});
        return heard;
    }

    // Plays a tone of a known length through the mixer and lets it end.
    void PlayTone(int frames)
    {
        tone.assign(2 * static_cast<size_t>(frames), 1000);
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(tone.data()),
                                             static_cast<Uint32>(2 * 2 * frames));
        Mix_PlayChannel(-1, chunk, 0);
        PlayOut();
        Mix_FreeChunk(chunk);
    }

    static constexpr int SHORT_TONE = RATE / 10, LONG_TONE = RATE / 5;
    std::string dir, file;
    std::vector<Sint16> tone;
};

struct ActionCase {
    const char* name;
    void (*act)();
    Uint32 soundSize;
};

class EveryAction : public SoundOut, public ::testing::WithParamInterface<ActionCase> { };

TEST_P(EveryAction, PlaysItsOwnSoundOnceWhenTheSoundIsOn)
{
    const ActionCase& c = GetParam();
    // sdl12-compat hands the mixer's output to a device at a rate of its own,
    // whose resampler also spreads every edge a little: two tones of known
    // lengths tell the file's frames per frame of sound and the spread.
    PlayTone(SHORT_TONE);
    PlayTone(LONG_TONE);
    SetSound(true);
    c.act();
    size_t written = 0;
    const std::vector<Stretch> heard = Heard(written);
    ASSERT_EQ(heard.size(), 3u) << c.name << ": two tones, then the sound";
    const double scale =
        static_cast<double>(heard[1].frames - heard[0].frames) / (LONG_TONE - SHORT_TONE);
    const double spread = heard[0].frames - SHORT_TONE * scale;
    const double expected = FramesOf(c.soundSize) * scale + spread;
    // The fade ends in samples too quiet to leave a trace: within 2 ms.
    EXPECT_NEAR(heard[2].frames, expected, RATE / 500 * scale)
        << c.name << ": the tones took " << heard[0].frames << " and " << heard[1].frames
        << " frames of the file";
}

INSTANTIATE_TEST_SUITE_P(Sounds, EveryAction,
                         ::testing::Values(ActionCase{"Deal",
                                                      [] {
                                                          isYkey = 1;
                                                          RunOneTick();
                                                      },
                                                      iSoundDeal_size},
                                           ActionCase{"Select",
                                                      [] {
                                                          mx = 2;
                                                          isBkey = 1;
                                                          RunOneTick();
                                                      },
                                                      iSoundSelect_size},
                                           ActionCase{"Move",
                                                      [] {
                                                          LayRow({"2H", "5S", "9C", "5C"});
                                                          B(3, 2);
                                                      },
                                                      iSoundMove_size},
                                           ActionCase{"NoMove",
                                                      [] {
                                                          LayRow({"2H", "5S", "9C", "5C"});
                                                          B(3, 1);
                                                      },
                                                      iSoundNoMove_size},
                                           ActionCase{"PerfectGame",
                                                      [] {
                                                          LayRow({"2H", "5H"});
                                                          numOfDeck = 0;
                                                          isBack = 0;
                                                          numOfCard = 2;
                                                          B(1, 0);
                                                      },
                                                      iSoundPerfect_size},
                                           ActionCase{"TakeBack",
                                                      [] {
                                                          DealFromStock();
                                                          isAkey = 1;
                                                          RunOneTick();
                                                      },
                                                      iSoundTakeBack_size},
                                           ActionCase{"HintWithNoCardToShow",
                                                      [] {
                                                          LayRow({"2H", "5S", "9D", "KC"});
                                                          isRkey = 1;
                                                          RunOneTick();
                                                      },
                                                      iSoundNoMove_size}),
                         [](const ::testing::TestParamInfo<ActionCase>& param) {
                             return param.param.name;
                         });

TEST_F(SoundOut, WithTheSoundOffTheOutputStaysSilent)
{
    isYkey = 1;
    RunOneTick();
    LayRow({"2H", "5S", "9C", "5C"});
    B(3, 1);
    B(3, 2);
    size_t written = 0;
    EXPECT_TRUE(Heard(written).empty());
    EXPECT_GT(written, size_t(RATE / 10)) << "the mixer played silence all along";
}

TEST_F(SoundOut, NothingToTakeBackAndAHintThatFindsACardAreSilent)
{
    SetSound(true);
    isAkey = 1;
    RunOneTick();
    LayRow({"2H", "5S", "9C", "5C"});
    mx = 0;
    isRkey = 1;
    RunOneTick();
    ASSERT_EQ(mx, 2) << "the hint found a card";
    size_t written = 0;
    EXPECT_TRUE(Heard(written).empty());
}

// R finds the selected card's only target under the cursor already: the
// cursor stays, and that is a hint found, not the sound of no move.
TEST_F(SoundOut, AHintOnTheCursorsOwnCardIsSilent)
{
    SetSound(true);
    LayRow({"5S", "9D", "2H", "5C"});
    setX = 0;
    mx = 3;
    isRkey = 1;
    RunOneTick();
    ASSERT_EQ(mx, 3) << "the cursor stays on the only target";
    size_t written = 0;
    EXPECT_TRUE(Heard(written).empty());
}

TEST_F(SoundOut, TurnedOnAndOffAgainOnThePageTheGameIsSilent)
{
    isMenu = 1;
    _currMenu = MENU_OPTION;
    Replay("B B");  // Option's page, then the sound on, which says so
    ASSERT_TRUE(SoundIsOn());
    PlayOut();
    Replay("B Start");  // off again, and back to the game
    ASSERT_FALSE(SoundIsOn());
    ASSERT_EQ(isMenu, 0);
    Replay("Y");
    LayRow({"2H", "5S", "9C", "5C"});
    B(3, 1);
    B(3, 2);
    size_t written = 0;
    EXPECT_EQ(Heard(written).size(), 1u) << "only the sound of turning it on";
}

TEST_F(SoundOut, TheVolumeButtonsSetHowLoudEverySoundIs)
{
    SetSound(true);
    // A move alone; a deal and a selection in one tick, two sounds at once on
    // two of the mixer's channels.
    const auto move = [] {
        LayRow({"2H", "5S", "9C", "5C"});
        B(3, 2);
        PlayOut();
    };
    const auto dealAndSelect = [] {
        isYkey = 1;
        isBkey = 1;
        RunOneTick();
        PlayOut();
    };
    move();
    dealAndSelect();
    for (int i = 0; i < 7; ++i)
        PressAndRelease(BUTTON_VOLDOWN);
    ASSERT_EQ(_VOLUME, 57);
    move();
    dealAndSelect();
    size_t written = 0;
    const std::vector<Stretch> heard = Heard(written);
    ASSERT_EQ(heard.size(), 4u);
    for (int sound = 0; sound < 2; ++sound) {
        const Stretch& loud = heard[sound];
        const Stretch& low = heard[sound + 2];
        EXPECT_NEAR(low.frames, loud.frames, RATE / 100) << (sound ? "the two" : "the move");
        EXPECT_NEAR(static_cast<double>(low.peak) / loud.peak, 57.0 / 127, 0.01)
            << (sound ? "the two: " : "the move: ") << loud.peak << " at 127, " << low.peak
            << " at 57";
    }
}

TEST(Sounds, RegeneratingGivesTheCommittedBytes)
{
    const std::string out = TempDir();
    const std::string command = ProgramCommand(SOUNDGEN_PROGRAM) + " " SOURCE_DIR "/sounds " + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name :
         {"deal.wav", "select.wav", "move.wav", "no-move.wav", "perfect.wav", "take-back.wav"}) {
        std::ifstream made(out + "/" + name, std::ios::binary);
        std::ifstream committed(std::string(SOURCE_DIR "/assets/") + name, std::ios::binary);
        const std::string a{std::istreambuf_iterator<char>(made), std::istreambuf_iterator<char>()};
        const std::string b{std::istreambuf_iterator<char>(committed),
                            std::istreambuf_iterator<char>()};
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b)
            << name << " differs from what sounds/ makes: run accordion-soundgen sounds assets";
    }
    std::system(("rm -rf '" + out + "'").c_str());
}

}  // namespace
