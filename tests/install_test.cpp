// `make install` as a desktop player runs it, into a prefix of the test's own:
// the game, a valid desktop entry naming it and its icon, and a manifest
// that removes exactly what was installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The build tree: this program lives in its tests/ folder.
std::string BuildDir()
{
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    std::string path(exe, static_cast<size_t>(n));
    for (int up = 0; up < 2; ++up)
        path.erase(path.rfind('/'));
    return path;
}

bool Executable(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

// The value of KEY= in the [Desktop Entry] group.
std::string EntryValue(const std::string& entry, const std::string& key)
{
    const size_t at = entry.find("\n" + key + "=");
    if (at == std::string::npos)
        return {};
    const size_t start = at + key.size() + 2;
    return entry.substr(start, entry.find('\n', start) - start);
}

TEST(Install, GivesTheGameAValidEntryAndIconThatTheManifestRemoves)
{
    const std::string build = BuildDir();
    const std::string prefix = TempDir();
    ASSERT_FALSE(prefix.empty());
    // A component of its own keeps the player's install_manifest.txt intact.
    const std::string manifest = build + "/install_manifest_Unspecified.txt";
    const std::string install = "cmake --install '" + build +
                                "' --component Unspecified --prefix '" + prefix + "' > '" + prefix +
                                ".log' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << install << "\n" << ReadAll(prefix + ".log");

    const std::string program = prefix + "/bin/accordion";
    const std::string entry = prefix + "/share/applications/accordion.desktop";
    const std::string icon = prefix + "/share/icons/hicolor/32x32/apps/accordion.png";
    EXPECT_TRUE(Executable(program)) << program;
    EXPECT_EQ(ReadAll(icon), ReadAll(SOURCE_DIR "/assets/icon.png")) << icon;

    const std::string text = ReadAll(entry);
    ASSERT_FALSE(text.empty()) << entry;
    EXPECT_EQ(EntryValue(text, "Exec"), "accordion") << "runs the installed program from PATH";
    EXPECT_EQ(EntryValue(text, "Icon"), "accordion") << "names the installed icon";
    const std::string validate =
        "desktop-file-validate '" + entry + "' > '" + prefix + ".log' 2>&1";
    EXPECT_EQ(std::system(validate.c_str()), 0) << ReadAll(prefix + ".log");

    std::set<std::string> listed;
    std::ifstream lines(manifest);
    for (std::string line; std::getline(lines, line);)
        listed.insert(line);
    EXPECT_EQ(listed, (std::set<std::string>{program, entry, icon}));
    for (const std::string& file : listed)
        std::remove(file.c_str());
    const std::string leftOver = "test -z \"$(find '" + prefix + "' -type f)\"";
    EXPECT_EQ(std::system(leftOver.c_str()), 0) << "files left after removing the manifest's";

    std::remove(manifest.c_str());
    std::system(("rm -rf '" + prefix + "' '" + prefix + ".log'").c_str());
}

}  // namespace
