// What `cmake --install` puts under a prefix: every file and nothing else, DESTDIR staging, the
// validators' verdict on the menu entry and the metadata, the manual page as man renders it,
// one application id throughout, and the installed program running on its own, away from the
// source and build folders.
//
// The tree is installed once per test program into a folder of its own; the build folder must
// have been built (ctest runs after the build).

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "Headless/RunMode.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

const std::string kAppId = VORLAN_APP_ID;

struct Shell {
    int status = -1;
    std::string output;  // standard output and error together
};

// Runs `command` through the shell with both outputs caught in a file of the test's folder.
Shell shell(const std::string& command) {
    const std::string out = testDir() + "shell-output.txt";
    const int raw = std::system(("(" + command + ") >" + out + " 2>&1").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out)};
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The tree installed under a prefix of its own, once per test program.
const fs::path& prefix() {
    static const TempDir folder;
    static const fs::path installed = [] {
        const fs::path p = folder.path / "prefix";
        const Shell r = shell(std::string(VORLAN_CMAKE) + " --install " + quoted(VORLAN_BUILD_DIR) +
                              " --prefix " + quoted(p));
        EXPECT_EQ(r.status, 0) << r.output;
        return p;
    }();
    return installed;
}

// Every regular file under `root`, as paths relative to it.
std::set<std::string> filesUnder(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).string());
    return files;
}

const std::vector<int64_t> kIconSizes = {16, 32, 48, 64, 128, 256};

std::set<std::string> expectedFiles() {
    std::set<std::string> files = {
        "bin/vorlan",
        "share/applications/" + kAppId + ".desktop",
        "share/metainfo/" + kAppId + ".metainfo.xml",
        "share/man/man6/vorlan.6.gz",
        "share/doc/vorlan/copyright",
        "share/doc/vorlan/changelog.gz",
    };
    for (const int64_t size : kIconSizes) {
        const std::string side = std::to_string(size);
        files.insert("share/icons/hicolor/" + side + "x" + side + "/apps/" + kAppId + ".png");
    }
    return files;
}

// The value of `key` in the desktop entry's text, or "" when it has none.
std::string desktopValue(const std::string& entry, const std::string& key) {
    std::smatch m;
    const std::regex line("(^|\n)" + key + "=([^\n]*)");
    return std::regex_search(entry, m, line) ? m[2].str() : "";
}

}  // namespace

TEST(InstallTree, InstallsEveryFileAndNothingElse) {
    EXPECT_EQ(filesUnder(prefix()), expectedFiles());
    const fs::perms perms = fs::status(prefix() / "bin/vorlan").permissions();
    EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none);
}

TEST(InstallTree, DestdirPutsTheWholeTreeUnderTheStagingFolder) {
    const TempDir folder;
    const fs::path stage = folder.path / "stage", target = folder.path / "usr";
    const Shell r = shell("DESTDIR=" + quoted(stage) + " " + VORLAN_CMAKE + " --install " +
                          quoted(VORLAN_BUILD_DIR) + " --prefix " + quoted(target));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(fs::exists(target)) << "installed at the prefix itself";
    // DESTDIR is put before the absolute prefix.
    EXPECT_EQ(filesUnder(stage / fs::relative(target, "/")), expectedFiles());
}

TEST(InstallTree, ValidatorsAcceptTheMenuEntryAndTheMetadata) {
    const fs::path share = prefix() / "share";
    const Shell desktop =
        shell("desktop-file-validate " + quoted(share / "applications" / (kAppId + ".desktop")));
    EXPECT_EQ(desktop.status, 0) << desktop.output;
    EXPECT_EQ(desktop.output, "") << "hints and warnings count too";

    const Shell metadata = shell("appstreamcli validate --no-net " +
                                 quoted(share / "metainfo" / (kAppId + ".metainfo.xml")));
    EXPECT_EQ(metadata.status, 0) << metadata.output;
    // Errors, warnings and infos all come as "<letter>: <id>:..." lines.
    EXPECT_FALSE(std::regex_search(metadata.output, std::regex("(^|\n)[EWI]: ")))
        << metadata.output;
}

TEST(InstallTree, ManualPageRendersWithoutWarningsAndCoversEveryOption) {
    const fs::path page = prefix() / "share/man/man6/vorlan.6.gz";
    const std::string err = testDir() + "man-warnings.txt";
    const Shell man =
        shell("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " + quoted(page) + " 2>" + err);
    ASSERT_EQ(man.status, 0) << man.output;
    EXPECT_EQ(readFile(err), "");
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "CONTROLS", "FILES",
                                "ENVIRONMENT", "EXIT STATUS"})
        EXPECT_NE(man.output.find(std::string("\n") + section + "\n"), std::string::npos)
            << section;
    // Every option the program's own usage names has its place in the page.
    const std::string usage = RunMode::usage();
    const std::regex option("--[a-z0-9]+");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it)
        EXPECT_NE(man.output.find(it->str()), std::string::npos) << it->str();
    EXPECT_NE(man.output.find(std::string("Vorlan ") + VORLAN_VERSION), std::string::npos);
}

TEST(InstallTree, EveryPartNamesTheSameApplication) {
    const fs::path share = prefix() / "share";
    const std::string entry = readFile(share / "applications" / (kAppId + ".desktop"));
    EXPECT_EQ(desktopValue(entry, "Icon"), kAppId);
    EXPECT_EQ(desktopValue(entry, "Exec"), "vorlan");
    EXPECT_EQ(desktopValue(entry, "Categories"), "Game;ArcadeGame;");
    EXPECT_NE(desktopValue(entry, "Keywords"), "");

    const std::string metainfo = readFile(share / "metainfo" / (kAppId + ".metainfo.xml"));
    for (const std::string& part : {
             "<id>" + kAppId + "</id>",
             "<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>",
             std::string("<binary>vorlan</binary>"),
             std::string("<release version=\"") + VORLAN_VERSION + "\"",
             std::string("<content_rating type=\"oars-1.1\">"),
         })
        EXPECT_NE(metainfo.find(part), std::string::npos) << part;
    // Two screenshots, each a double-size scene of the snapshot mode.
    const std::regex image(
        "<image type=\"source\" width=\"1024\" height=\"684\">https://[^<]+/"
        "([a-z0-9-]+)\\.png</image>");
    std::vector<std::string> scenes;
    for (auto it = std::sregex_iterator(metainfo.begin(), metainfo.end(), image);
         it != std::sregex_iterator(); ++it)
        scenes.push_back((*it)[1].str());
    EXPECT_EQ(scenes.size(), 2u);
    for (const std::string& scene : scenes)
        EXPECT_TRUE(
            fs::exists(fs::path(VORLAN_BUILD_DIR) / "packaging/screenshots" / (scene + ".png")))
            << scene;
}

TEST(InstallTree, IconsAreTransparentSquaresOfTheirFolderSize) {
    for (const int64_t size : kIconSizes) {
        const std::string side = std::to_string(size);
        const fs::path icon =
            prefix() / "share/icons/hicolor" / (side + "x" + side) / "apps" / (kAppId + ".png");
        const std::vector<uint8_t> png = readBytes(icon);
        ASSERT_GT(png.size(), 33u) << icon;
        auto be32 = [&](size_t at) {
            return int64_t(png[at]) << 24 | int64_t(png[at + 1]) << 16 | int64_t(png[at + 2]) << 8 |
                   png[at + 3];
        };
        EXPECT_EQ(be32(16), size) << icon;  // IHDR width
        EXPECT_EQ(be32(20), size) << icon;  // and height
        EXPECT_EQ(png[25], 6) << icon;      // 8-bit RGBA
    }
}

TEST(InstallTree, InstalledProgramRunsOnItsOwn) {
    // From a folder of its own, with an environment that names neither the source nor the build
    // folder, the installed program has everything it needs inside itself.
    const TempDir home;
    const std::string run = "cd " + quoted(home.path) +
                            " && env -i PATH=/usr/bin:/bin HOME=" + quoted(home.path) + " " +
                            quoted(prefix() / "bin/vorlan");
    const Shell version = shell(run + " --version");
    EXPECT_EQ(version.status, 0) << version.output;
    EXPECT_EQ(version.output, std::string("vorlan ") + VORLAN_VERSION + "\n");

    const Shell snapshot = shell(run + " --snapshot shots");
    EXPECT_EQ(snapshot.status, 0) << snapshot.output;
    EXPECT_EQ(filesUnder(home.path / "shots").size(), 15u);
    EXPECT_TRUE(fs::exists(home.path / "shots" / "title.png"));
}
