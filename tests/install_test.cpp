// `make install` as a desktop player runs it, into a prefix of the test's own:
// the game, a valid desktop entry naming it, its icons, valid software centre
// metadata and the manual page, and a manifest that removes exactly what was
// installed; and the one version that all of them, the Debian package and the
// README name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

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

// The version, as VERSION holds it.
std::string Version()
{
    std::string text = ReadAll(SOURCE_DIR "/VERSION");
    return text.substr(0, text.find('\n'));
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

int RunLogged(const std::string& command, const std::string& log)
{
    const int status = std::system((command + " > '" + log + "' 2>&1").c_str());
    if (status != 0)
        ADD_FAILURE() << command << "\n" << ReadAll(log);
    return status;
}

TEST(Install, GivesTheGameItsEntryIconsMetadataAndManualThatTheManifestRemoves)
{
    const std::string build = BuildDir();
    const std::string prefix = TempDir();
    ASSERT_FALSE(prefix.empty());
    const std::string log = prefix + ".log";
    // A component of its own keeps the player's install_manifest.txt intact.
    const std::string manifest = build + "/install_manifest_Unspecified.txt";
    ASSERT_EQ(RunLogged("cmake --install '" + build + "' --component Unspecified --prefix '" +
                            prefix + "'",
                        log),
              0);

    const std::string program = prefix + "/bin/accordion";
    const std::string entry = prefix + "/share/applications/accordion.desktop";
    const std::string icons = prefix + "/share/icons/hicolor/";
    const std::string manual = prefix + "/share/man/man6/accordion.6";
    EXPECT_TRUE(Executable(program)) << program;
    EXPECT_EQ(ReadAll(icons + "32x32/apps/accordion.png"), ReadAll(SOURCE_DIR "/assets/icon.png"));
    EXPECT_EQ(ReadAll(icons + "64x64/apps/accordion.png"),
              ReadAll(SOURCE_DIR "/assets/icon-64.png"));
    EXPECT_EQ(ReadAll(icons + "128x128/apps/accordion.png"),
              ReadAll(SOURCE_DIR "/assets/icon-128.png"));

    const std::string text = ReadAll(entry);
    ASSERT_FALSE(text.empty()) << entry;
    EXPECT_EQ(EntryValue(text, "Exec"), "accordion") << "runs the installed program from PATH";
    EXPECT_EQ(EntryValue(text, "Icon"), "accordion") << "names the installed icons";
    RunLogged("desktop-file-validate '" + entry + "'", log);

    std::vector<std::string> metainfos;
    for (const auto& file : std::filesystem::directory_iterator(prefix + "/share/metainfo"))
        metainfos.push_back(file.path().string());
    ASSERT_EQ(metainfos.size(), 1u);
    const std::string metainfo = metainfos[0];
    RunLogged(SOURCE_DIR "/scripts/validate-metainfo.sh '" + metainfo + "'", log);
    const std::string about = ReadAll(metainfo);
    EXPECT_NE(about.find("<launchable type=\"desktop-id\">accordion.desktop</launchable>"),
              std::string::npos)
        << "the metadata names the desktop entry";
    // AppStream 1.0 deprecates the old <developer_name>; 0.16 takes the new form.
    EXPECT_NE(about.find("<developer id=\""), std::string::npos)
        << "the developer, as AppStream 1.0";
    EXPECT_EQ(about.find("<developer_name>"), std::string::npos) << "no deprecated developer tag";
    EXPECT_NE(about.find("<release version=\"" + Version() + "\""), std::string::npos)
        << "the newest release is the one in VERSION";
    EXPECT_NE(ReadAll(manual).find(".TH ACCORDION 6 "), std::string::npos) << manual;
    EXPECT_NE(ReadAll(manual).find("\"Accordion " + Version() + "\""), std::string::npos)
        << "the manual page names the version in VERSION";

    std::set<std::string> listed;
    std::ifstream lines(manifest);
    for (std::string line; std::getline(lines, line);)
        listed.insert(line);
    EXPECT_EQ(listed,
              (std::set<std::string>{program, entry, icons + "32x32/apps/accordion.png",
                                     icons + "64x64/apps/accordion.png",
                                     icons + "128x128/apps/accordion.png", metainfo, manual}));
    for (const std::string& file : listed)
        std::remove(file.c_str());
    const std::string leftOver = "test -z \"$(find '" + prefix + "' -type f)\"";
    EXPECT_EQ(std::system(leftOver.c_str()), 0) << "files left after removing the manifest's";

    std::remove(manifest.c_str());
    std::system(("rm -rf '" + prefix + "' '" + log + "'").c_str());
}

// The Debian package's own entry and the README name the version too.
TEST(Install, ThePackageAndTheReadmeNameTheVersionInVersion)
{
    const std::string version = Version();
    ASSERT_FALSE(version.empty());
    const std::string changelog = ReadAll(SOURCE_DIR "/debian/changelog");
    EXPECT_EQ(changelog.substr(0, changelog.find('\n')),
              "accordion (" + version + ") unstable; urgency=medium");
    EXPECT_NE(ReadAll(SOURCE_DIR "/README.md").find("version " + version), std::string::npos)
        << "the README names version " << version;
}

}  // namespace
