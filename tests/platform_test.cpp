// The desktop build as a desktop player meets it: a window rather than a mode
// switch, sdl12-compat's sharp 3x scaling unless the player chose otherwise,
// a start without a sound device, and the SDL 1.2 library that was meant.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "input.h"
#include "platform.h"
#include "render.h"
#include "shell.h"
#include "support.h"

namespace {

// Sets or clears a variable for one test and puts it back afterwards, so
// that the tests also hold when run together in one process.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = getenv(name)) {
            had_ = true;
            old_ = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

std::string Env(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "(unset)";
}

struct ScalingCase {
    const char* scaling;  // what the player set, or null
    const char* method;
    const char* expectedScaling;
    const char* expectedMethod;
};

class Scaling : public ::testing::TestWithParam<ScalingCase> { };

TEST_P(Scaling, ThreeTimesSharpUnlessThePlayerChoseOtherwise)
{
    const ScalingCase& c = GetParam();
    const ScopedEnv scaling("SDL12COMPAT_WINDOW_SCALING", c.scaling);
    const ScopedEnv method("SDL12COMPAT_SCALE_METHOD", c.method);
    PreparePlatform();
    EXPECT_EQ(Env("SDL12COMPAT_WINDOW_SCALING"), c.expectedScaling);
    EXPECT_EQ(Env("SDL12COMPAT_SCALE_METHOD"), c.expectedMethod);
}

INSTANTIATE_TEST_SUITE_P(Desktop, Scaling,
                         ::testing::Values(ScalingCase{nullptr, nullptr, "3", "nearest"},
                                           ScalingCase{"1", nullptr, "1", "nearest"},
                                           ScalingCase{nullptr, "linear", "3", "linear"},
                                           ScalingCase{"2", "linear", "2", "linear"}));

TEST(Platform, ControlsAreNamedAsThisBuildOrATool)
{
    struct Named {
        Uint8 button;
        const char* console;
        const char* desktop;
    };
    const Named names[] = {{BUTTON_B, "B", "B/Space"},
                           {BUTTON_UP, "Stick", "Arrows"},
                           {BUTTON_START, "Start", "Esc"},
                           {BUTTON_VOLDOWN, "Vol-", "-"}};
    for (const Named& n : names)
        EXPECT_STREQ(ControlName(n.button), n.desktop) << "the desktop build's own names";
    NameControlsFor(ControlNaming::CONSOLE);
    for (const Named& n : names)
        EXPECT_STREQ(ControlName(n.button), n.console);
    NameControlsFor(ControlNaming::DESKTOP);
    for (const Named& n : names)
        EXPECT_STREQ(ControlName(n.button), n.desktop);
}

TEST(Platform, TheDesktopOpensAWindowOfTheConsolesScreen)
{
    EXPECT_EQ(VideoModeFlags() & SDL_FULLSCREEN, 0u);
    ASSERT_EQ(Init(), 1) << SDL_GetError();
    EXPECT_EQ(screen->flags & SDL_FULLSCREEN, 0u);
    EXPECT_EQ(screen->w, 320);
    EXPECT_EQ(screen->h, 240);
    EXPECT_EQ(screen->format->BitsPerPixel, 16);
    ReleaseArt();
    SDL_Quit();
}

TEST(Platform, WithoutASoundDeviceTheDesktopStillStarts)
{
    // Where this machine has no sound device, start-up must still succeed.
    const ScopedEnv audio("SDL_AUDIODRIVER", nullptr);
    ASSERT_EQ(Init(), 1) << SDL_GetError();
    ReleaseArt();
    SDL_Quit();
}

TEST(Platform, ANamedSoundDriverIsLeftAlone)
{
    const ScopedEnv audio("SDL_AUDIODRIVER", "no-such-driver");
    PreparePlatform();
    EXPECT_EQ(Env("SDL_AUDIODRIVER"), "no-such-driver");
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : "";
}

// The file mapped at an address of this process. Under qemu-user the loader
// names a library by the emulated system's path and /proc/self/maps by the
// real one, so a library is found by where it is loaded, not by its name.
std::string MappedAt(const void* address)
{
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream(line) >> std::hex >> start >> dash >> end;
        const size_t at = line.find('/');
        if (wanted >= start && wanted < end && at != std::string::npos)
            return RealPath(line.substr(at));
    }
    return "";
}

// The files of a library, by the start of its name, that this process has
// mapped, each once.
std::vector<std::string> Mapped(const std::string& name)
{
    std::vector<std::string> files;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t at = line.find('/');
        if (at == std::string::npos || line.find("/" + name, at) == std::string::npos)
            continue;
        const std::string file = RealPath(line.substr(at));
        if (std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
    return files;
}

// The library that LD_LIBRARY_PATH selects, as scripts/with-sdl12-compat.sh
// does; empty when it selects none and the system's own is loaded.
std::string SelectedSdl()
{
    std::istringstream dirs(Env("LD_LIBRARY_PATH"));
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string found = RealPath(dir + "/libSDL-1.2.so.0");
        if (!found.empty())
            return found;
    }
    return "";
}

TEST(Platform, TheLibraryLoadedIsTheOneMeant)
{
    const SDL_version* linked = SDL_Linked_Version();
    const std::vector<std::string> loaded = Mapped("libSDL-1.2.so");
    ASSERT_EQ(loaded.size(), 1u) << "not exactly one libSDL-1.2 in /proc/self/maps";
    // The version record lives in the library that answered.
    Dl_info answering{};
    ASSERT_NE(dladdr(linked, &answering), 0);
    // sdl12-compat counts on from 1.2.50; classic SDL 1.2 ended at 1.2.15.
    const bool compat = linked->patch >= 50;
    std::cout << "SDL " << int(linked->major) << "." << int(linked->minor) << "."
              << int(linked->patch) << (compat ? " (sdl12-compat)" : " (classic)")
              << " loaded from " << loaded[0] << "\n";
    RecordProperty("sdl_library", loaded[0]);
    EXPECT_EQ(MappedAt(answering.dli_fbase), loaded[0])
        << answering.dli_fname << ": the version comes from another library than the one mapped";
    const std::string selected = SelectedSdl();
    if (!selected.empty()) {
        EXPECT_EQ(loaded[0], selected)
            << "LD_LIBRARY_PATH selects another library than the one loaded";
    }
    EXPECT_EQ(linked->major, SDL_MAJOR_VERSION);
    EXPECT_EQ(linked->minor, SDL_MINOR_VERSION);
}

}  // namespace
