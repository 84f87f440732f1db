// The snapshot mode, run as the program: its fifteen scenes and lines, black-and-white and
// doubled images, and how it reports scenes it could not write.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Headless/Snapshot.h"
#include "TestFiles.h"
#include "VorlanProgram.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kScenes = {
    "instructions-1", "instructions-2", "instructions-3", "instructions-4", "instructions-5",
    "instructions-6", "title",          "wave-1",         "wave-1-moving",  "wave-1-shot",
    "smart-bomb",     "wave-1-later",   "after-game",     "demo",           "demo-later",
};
// When each scene is due, in seconds of script time.
const std::vector<double> kDue = {2, 4, 6, 8, 10, 12, 15, 17, 19, 19.3, 22.05, 24, 27, 34, 44};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A fresh, empty folder under the test's temporary directory.
fs::path freshDir(const std::string& name) {
    const fs::path dir = fs::path(testDir()) / name;
    fs::remove_all(dir);
    return dir;
}

uint32_t be32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}

// The RGB pixels of one of the writer's files: a single IDAT whose zlib stream holds stored
// blocks only, each row a 0 filter byte and its RGB bytes. Gives the width and height too.
struct Image {
    uint32_t width = 0, height = 0;
    std::string rgb;  // width x height x 3 bytes
};

Image decode(const std::string& png) {
    Image image;
    image.width = be32(png, 16);
    image.height = be32(png, 20);
    size_t at = 33;  // signature and IHDR
    EXPECT_EQ(png.substr(at + 4, 4), "IDAT");
    const size_t end = at + 8 + be32(png, at);
    at += 8 + 2;  // chunk header, zlib header
    std::string data;
    while (at < end - 4) {
        const size_t length = uint8_t(png[at + 1]) | uint8_t(png[at + 2]) << 8;
        data.append(png, at + 5, length);
        at += 5 + length;
    }
    const size_t row = 1 + image.width * 3;
    EXPECT_EQ(data.size(), row * image.height);
    for (size_t y = 0; y < image.height && (y + 1) * row <= data.size(); ++y)
        image.rgb.append(data, y * row + 1, row - 1);
    return image;
}

// The number of pixels that are neither black nor white.
int64_t colouredPixels(const Image& image) {
    int64_t n = 0;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        const std::string px = image.rgb.substr(i, 3);
        n += px != std::string(3, '\0') && px != std::string(3, '\xff');
    }
    return n;
}

}  // namespace

TEST(Snapshot, TheScriptLooksAtFifteenScenesAndEndsAt45Seconds) {
    const auto script = Snapshot::script();
    std::vector<std::string> looks;
    for (const auto& step : script)
        if (auto* look = std::get_if<ScriptHost::Look>(&step.step)) looks.push_back(look->name);
    EXPECT_EQ(looks, kScenes);
    ASSERT_FALSE(script.empty());
    EXPECT_TRUE(std::holds_alternative<ScriptHost::Stop>(script.back().step));
    EXPECT_DOUBLE_EQ(script.back().time, 45.0);
}

TEST(Snapshot, WritesFifteenScenesWithOneLineEachInScriptOrder) {
    const fs::path dir = freshDir("snapshot-colour") / "made" / "on demand";
    const Ran r = vorlan("--snapshot '" + dir.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto printed = lines(r.out);
    ASSERT_EQ(printed.size(), kScenes.size()) << r.out;
    std::set<std::string> distinct;
    for (size_t i = 0; i < kScenes.size(); ++i) {
        // "%6.2f  name.png": the time right-aligned in six characters, a little after it was due.
        const std::string& line = printed[i];
        ASSERT_EQ(line.size(), 6 + 2 + kScenes[i].size() + 4) << line;
        EXPECT_EQ(line.substr(6), "  " + kScenes[i] + ".png");
        const double time = std::stod(line.substr(0, 6));
        EXPECT_GE(time, kDue[i] - 0.005) << line;
        EXPECT_LT(time, kDue[i] + 0.05) << line;
        EXPECT_EQ(line[3], '.') << line;

        const std::string png = readFile(dir / (kScenes[i] + ".png"));
        ASSERT_EQ(png.size(), 525762u) << kScenes[i];
        EXPECT_EQ(png.substr(1, 3), "PNG");
        if (i >= 6) distinct.insert(png);
    }
    EXPECT_EQ(distinct.size(), kScenes.size() - 6)
        << "from the title on, every scene shows something new";
    EXPECT_GT(colouredPixels(decode(readFile(dir / "wave-1.png"))), 0)
        << "the colour screen has colours";
}

TEST(Snapshot, BlackAndWhiteDoubledScenesHoldOnlyBlackAndWhite) {
    const fs::path dir = freshDir("snapshot-bw");
    const Ran r = vorlan("--bw --snapshot " + dir.string() + " --2x");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out).size(), kScenes.size());
    for (const std::string& scene : kScenes) {
        const Image image = decode(readFile(dir / (scene + ".png")));
        EXPECT_EQ(image.width, 1024u);
        EXPECT_EQ(image.height, 684u);
        EXPECT_EQ(colouredPixels(image), 0) << scene;
    }
    // Doubling repeats each screen pixel in a 2 x 2 block.
    const Image image = decode(readFile(dir / "title.png"));
    for (size_t y = 0; y < 684; y += 2)
        for (size_t x = 0; x < 1024; x += 2) {
            const std::string px = image.rgb.substr((y * 1024 + x) * 3, 3);
            ASSERT_EQ(image.rgb.substr((y * 1024 + x + 1) * 3, 3), px) << x << "," << y;
            ASSERT_EQ(image.rgb.substr(((y + 1) * 1024 + x) * 3, 3), px) << x << "," << y;
        }
}

TEST(Snapshot, AFailedWriteIsReportedAndEndsWithStatusOne) {
    // A folder that cannot be made (a file stands in its parent's place): every scene fails.
    const fs::path base = freshDir("snapshot-blocked");
    fs::create_directories(base);
    std::ofstream(base / "file") << "x";
    const fs::path blocked = base / "file" / "scenes";
    Ran r = vorlan("--snapshot " + blocked.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.out).size(), kScenes.size()) << "every scene still has its line";
    std::string expected;
    for (const std::string& scene : kScenes)
        expected += "vorlan: " + (blocked / (scene + ".png")).string() + ": Not a directory\n";
    EXPECT_EQ(r.err, expected);

    // One scene whose file name is taken by a folder: only that scene fails.
    const fs::path dir = freshDir("snapshot-one-blocked");
    fs::create_directories(dir / "title.png");
    r = vorlan("--snapshot " + dir.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlan: " + (dir / "title.png").string() + ": Is a directory\n");
    const auto printed = lines(r.out);
    ASSERT_EQ(printed.size(), kScenes.size());
    EXPECT_EQ(printed[6].substr(6), "  title.png");
    int64_t written = 0;
    for (const std::string& scene : kScenes) written += fs::is_regular_file(dir / (scene + ".png"));
    EXPECT_EQ(written, 14);
}
