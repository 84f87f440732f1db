// The resource compiler: the fields format (every field type, records, errors with their
// lines), the resource-fork writer (round trip through the parser, order independence, the
// empty image), the walk over an assets folder, the build's embedded images against a fresh
// compile of assets/, and the names the assets' labels give against the data and against the
// header the build wrote.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AssetCompiler.h"
#include "Game/GameIds.h"
#include "Names.h"
#include "ResourceForkWriter.h"
#include "Resources/OriginalResources.h"
#include "Resources/ResourceFile.h"
#include "SourceFormat.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

using Bytes8 = std::vector<uint8_t>;

// The name's extension picks the format, and the name is also the path given and the file name
// messages start with. On failure the ASSERT returns only from this helper.
void compileFieldsText(const std::string& text, ImageSet& images, Diagnostics& diagnostics,
                       const std::string& name = "test.fields") {
    const SourceFormat* format = formatFor(name);
    ASSERT_NE(format, nullptr);
    format->compile(SourceFile{name, name, text}, images, diagnostics);
}

// Joins every message, one a line, so a case can find its text in any of them.
std::string errorsOf(const std::string& text) {
    ImageSet images;
    Diagnostics diagnostics;
    compileFieldsText(text, images, diagnostics);
    std::string all;
    for (const std::string& m : diagnostics.messages) all += m + "\n";
    return all;
}

// ---- the fields format ------------------------------------------------------------------

TEST(FieldsFormat, WritesEveryFieldTypeBigEndian) {
    ImageSet images;
    Diagnostics diagnostics;
    compileFieldsText(R"(# a comment line
record pair size 6      # two fields
  word first
  long second
end
resource TEST 1 name "Café \"1\"" size 35
  byte 1 -1 0xFF        # three bytes
  word -2 65535
  long 'ZMBR'
  pair: 7 -1
  pstring "ab"
  pstring(5) "xy"
  text "#\x01"          # a hash inside quotes is text
  text(3) "q"
  hex 00A0ff
  byte[2] 9 8
resource 'STR ' -1
  pstring ""
image sounds
resource SMSD 3
  hex 01
)",
                      images, diagnostics);
    EXPECT_TRUE(diagnostics.messages.empty()) << diagnostics.messages.front();

    // The fields lay out 35 bytes, matching size 35. "byte 1 -1 0xFF" gives 01 FF FF, and "word -2
    // 65535" gives FF FE FF FF. "pair:" writes its word 7 then its long -1. pstring(5) "xy" pads
    // the length byte and two letters with two zeros, text(3) "q" pads with two, and hex writes
    // its digit pairs as bytes.
    const auto app = images.resources(Image::app);
    ASSERT_EQ(app.size(), 2u);
    // The app image is sorted by type, so 'STR ' precedes TEST. The empty pstring is just its zero
    // length byte, and "image sounds" sent SMSD 3 to the other image.
    EXPECT_EQ(app[0].type, "STR ");
    EXPECT_EQ(app[0].id, -1);
    EXPECT_FALSE(app[0].name.has_value());
    EXPECT_EQ(app[0].data, Bytes8{0});
    EXPECT_EQ(app[1].type, "TEST");
    // The name's escaped quotes come out as plain quotes.
    EXPECT_EQ(app[1].name, "Caf\u00E9 \"1\"");
    EXPECT_EQ(app[1].data, (Bytes8{1, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 'Z',  'M',  'B', 'R', 0,
                                   7, 0xFF, 0xFF, 0xFF, 0xFF, 2,    'a',  'b',  2,    'x', 'y', 0,
                                   0, '#',  1,    'q',  0,    0,    0x00, 0xA0, 0xFF, 9,   8}));
    const auto sounds = images.resources(Image::sounds);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].type, "SMSD");
}

TEST(FieldsFormat, ReportsMistakesWithTheirLines) {
    // byte accepts both -1 and 0xFF, yet -129 does not fit. pstring(4) holds its length byte plus
    // 3 letters. Size 4 against a lone word is 2 bytes short, and a record declared size 6 with
    // two words gives 4.
    const std::pair<const char*, const char*> cases[] = {
        {"resource WPRM 1\n  word 70000\n", "test.fields:2: value 70000 does not fit in 2 byte(s)"},
        {"resource WPRM 1\n  byte -129\n", ":2: value -129 does not fit in 1 byte(s)"},
        {"word 1\n", ":1: field outside a resource"},
        {"resource TOOLONG 1\n", ":1: type 'TOOLONG' is not four characters"},
        {"resource WPRM 40000\n", ":1: id '40000' is not a 16-bit number"},
        {"resource WPRM 1 colour 3\n", ":1: unknown or malformed 'colour'"},
        {"resource WPRM 1\n  wrod 1\n", ":2: unknown field type 'wrod'"},
        {"resource WPRM 1\n  word\n", ":2: word needs a value"},
        {"resource WPRM 1\n  word[3] 1 2\n", ":2: word[3] takes 3 values, got 2"},
        {"resource WPRM 1\n  word x1\n", ":2: 'x1' is not a number"},
        {"resource WPRM 1\n  word \"1\"\n", ":2: a number was expected"},
        {"resource WPRM 1\n  long 'AB'\n", ":2: 'AB' is not 4 characters"},
        {"resource WPRM 1\n  pstring 5\n", ":2: a \"quoted\" text was expected"},
        {"resource WPRM 1\n  pstring(4) \"abcd\"\n", ":2: \"abcd\" is longer than 3 bytes"},
        {"resource WPRM 1\n  text(2) \"abc\"\n", ":2: \"abc\" is longer than 2 bytes"},
        {"resource WPRM 1\n  hex 0A1\n", ":2: hex needs an even number of hex digits"},
        {"resource WPRM 1\n  text \"\xE4\xB8\xAD\"\n",
         ":2: text \"\xE4\xB8\xAD\" has a character Mac OS Roman lacks"},
        {"resource WPRM 1\n  text \"open\n", ":2: unterminated \""},
        {"resource WPRM 1\n  text \"\\q\"\n", ":2: unknown escape \\q"},
        {"resource WPRM 1 size 4\n  word 1\n", ":1: resource 'WPRM' 1 has 2 bytes, not 4"},
        {"record r size 6\n  word a\n  word b\nend\nresource WPRM 1\n  r: 1\n",
         ":6: record 'r' takes 2 values, got 1"},
        {"record r size 6\n  word a\n  word b\nend\nresource WPRM 1\n  r: 1 2\n",
         ":6: record 'r' gave 4 bytes, not 6"},
        {"record r\n  word a\nend\nresource WPRM 1\n  r: x\n",
         ":5: field 'a': 'x' is not a number"},
        {"resource WPRM 1\n  q: 1\n", ":2: unknown record 'q'"},
        {"record r\n  word a\n", "record 'r' has no end"},
        {"record r\nend\n", ":2: record 'r' has no fields"},
        {"end\n", ":1: end without record"},
        {"image disk\n", ":1: unknown image 'disk'"},
        {"resource WPRM 1\nresource WPRM 1\n",
         ":2: resource 'WPRM' 1 is already defined at test.fields:1"},
    };
    for (const auto& [source, message] : cases) {
        const std::string errors = errorsOf(source);
        EXPECT_NE(errors.find(message), std::string::npos) << source << "\ngave: " << errors;
    }
}

// ---- the writer -------------------------------------------------------------------------

std::vector<Resource> sample() {
    // Covers a named resource, a missing name beside an empty one, negative ids, 1000 bytes of
    // data, and a type whose first letter is outside ASCII but which is still four characters.
    return {
        Resource("TEST", 2, "two", {1, 2, 3}),
        Resource("STR ", -1, std::nullopt, {}),
        Resource("TEST", -300, std::string(), {9}),
        Resource("\u00C4bcd", 7, "\u00E9t\u00E9", Bytes8(1000, 0x5A)),
    };
}

TEST(ResourceForkWriter, WritesWhatTheParserReadsBack) {
    const auto image = writeResourceFork(sample());
    ASSERT_TRUE(image.ok()) << image.error();
    const auto parsed = ResourceFile::parse(image.value());
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const auto& file = *parsed.value();
    // Counts resources across every type, so the parse must hold exactly the four written.
    int64_t total = 0;
    for (const auto& [type, ids] : file.resources) total += static_cast<int64_t>(ids.size());
    EXPECT_EQ(total, 4);
    for (const Resource& want : sample()) {
        const auto got = file.find(want.type, want.id);
        ASSERT_NE(got, nullptr) << want.type << " " << want.id;
        // The optional name must come back as it went in, so no name and an empty name stay
        // distinct.
        EXPECT_EQ(got->name, want.name) << want.type << " " << want.id;
        EXPECT_EQ(got->data, want.data) << want.type << " " << want.id;
    }
}

TEST(ResourceForkWriter, DependsOnlyOnTheSetOfResources) {
    auto reversed = sample();
    // The reversed list must give identical bytes, so the output does not follow the input order.
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(writeResourceFork(sample()).value(), writeResourceFork(reversed).value());
}

TEST(ResourceForkWriter, WritesAValidEmptyImage) {
    // An empty list still writes a fork the parser accepts, with no types in it.
    const auto image = writeResourceFork({});
    ASSERT_TRUE(image.ok());
    const auto parsed = ResourceFile::parse(image.value());
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_TRUE(parsed.value()->resources.empty());
}

TEST(ResourceForkWriter, RefusesWhatItCannotWrite) {
    // A three-letter type and a two-character type are both refused while "Äbcd" above is written,
    // so the type is counted in characters. 40000 lies past the 16-bit ids, a 256-byte name is
    // refused, and the same type and id twice is refused even with different data.
    const std::pair<std::vector<Resource>, const char*> cases[] = {
        {{Resource("ABC", 1, std::nullopt, {})}, "not four characters"},
        {{Resource("\u4E2D\u4E2D", 1, std::nullopt, {})}, "not four characters"},
        {{Resource("ABCD", 40000, std::nullopt, {})}, "not a 16-bit value"},
        {{Resource("ABCD", 1, std::string(256, 'n'), {})}, "cannot be written"},
        {{Resource("ABCD", 1, std::nullopt, {}), Resource("ABCD", 1, std::nullopt, {1})},
         "appears twice"},
    };
    for (const auto& [resources, message] : cases) {
        const auto image = writeResourceFork(resources);
        ASSERT_FALSE(image.ok()) << message;
        EXPECT_NE(image.error().find(message), std::string::npos) << image.error();
    }
}

// ---- the assets folder and the build ----------------------------------------------------

TEST(AssetCompiler, CompilesEveryRegisteredSourceOfAFolderTree) {
    const fs::path root = fs::path(testDir()) / "assets";
    fs::create_directories(root / "b");
    std::ofstream(root / "a.fields") << "resource TEST 1\n  byte 1\n";
    std::ofstream(root / "b" / "c.fields") << "\nresource TEST 1\n  byte 2\n";
    std::ofstream(root / "README.md") << "resource TEST 1\n";  // not a source

    ImageSet images;
    Diagnostics diagnostics;
    compileAssets(root, images, diagnostics);
    ASSERT_EQ(diagnostics.messages.size(), 1u);
    EXPECT_EQ(diagnostics.messages[0],
              "b/c.fields:2: resource 'TEST' 1 is already defined at a.fields:1");
    // The first definition, from a.fields, is the one kept.
    EXPECT_EQ(images.resources(Image::app).at(0).data, Bytes8{1});

    Diagnostics missing;
    // A root that does not exist marks the diagnostics failed.
    compileAssets(root / "nowhere", images, missing);
    EXPECT_TRUE(missing.failed());
}

TEST(AssetCompiler, LeavesUnchangedOutputsAlone) {
    const fs::path root = fs::path(testDir()) / "out";
    Diagnostics diagnostics;
    writeOutputs(root, {{"x.bin", {1, 2}}}, diagnostics);
    // The file is backdated by an hour so that any rewrite, even within the same clock tick, shows
    // as a changed time. Unchanged bytes must leave it backdated, while new bytes are written.
    const auto first = fs::last_write_time(root / "x.bin");
    fs::last_write_time(root / "x.bin", first - std::chrono::hours(1));
    writeOutputs(root, {{"x.bin", {1, 2}}}, diagnostics);
    EXPECT_EQ(fs::last_write_time(root / "x.bin"), first - std::chrono::hours(1));
    writeOutputs(root, {{"x.bin", {3}}}, diagnostics);
    std::ifstream in(root / "x.bin", std::ios::binary);
    EXPECT_EQ(in.get(), 3);
    EXPECT_FALSE(diagnostics.failed());
}

TEST(AssetCompiler, TheEmbeddedImagesAreTheAssetsCompiledAgain) {
    ImageSet images;
    Diagnostics diagnostics;
    // Compiles the real assets folder and builds every output from it. Each of the four named
    // outputs must exist and match the bytes embedded in the build.
    compileAssets(VORLAN_ASSETS, images, diagnostics);
    const auto files = buildOutputs(images, diagnostics);
    ASSERT_FALSE(diagnostics.failed()) << diagnostics.messages.front();
    const std::pair<const char*, const Bytes8*> embedded[] = {
        {"app.rsrc", &OriginalResources::app()},
        {"sounds.rsrc", &OriginalResources::sounds()},
        {"chicago12.font", &OriginalResources::chicago12()},
        {"geneva9.font", &OriginalResources::geneva9()},
    };
    for (const auto& [name, bytes] : embedded) {
        const auto file = std::find_if(files.begin(), files.end(),
                                       [&](const OutputFile& f) { return f.name == name; });
        ASSERT_NE(file, files.end()) << name;
        // EXPECT_TRUE on == reports only the name on a mismatch, not both byte vectors.
        EXPECT_TRUE(file->bytes == *bytes) << name << " differs from a fresh compile of assets/";
    }
}

// Every shape, sound, string and nasty kind the assets define has a name, every name stands for
// something they define, and the header the core is built with declares exactly these names.
TEST(GameIds, NameEverythingTheAssetsDefineAndNothingElse) {
    ImageSet images;
    Diagnostics diagnostics;
    compileAssets(VORLAN_ASSETS, images, diagnostics);
    ASSERT_FALSE(diagnostics.failed()) << diagnostics.messages.front();
    const NameTable& names = images.names();
    // Collects the ids of the given types across both images, sorted with repeats dropped, so an
    // id under both SMSD and SOND counts once.
    auto idsOf = [&](const std::vector<std::string>& types) {
        std::vector<int64_t> ids;
        for (Image image : {Image::app, Image::sounds}) {
            for (const Resource& r : images.resources(image)) {
                if (std::find(types.begin(), types.end(), r.type) != types.end())
                    ids.push_back(r.id);
            }
        }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    };
    auto valuesOf = [&](const std::string& group) {
        std::vector<int64_t> values;
        for (const NameEntry& entry : names.entries(group)) values.push_back(entry.value);
        // std::unique merges only neighbours. This matches the sorted ids only while entries come
        // in value order, with the names that share a value side by side.
        values.erase(std::unique(values.begin(), values.end()), values.end());
        return values;
    };
    EXPECT_EQ(valuesOf("ShapeId"), idsOf({"SHPE"}));
    EXPECT_EQ(valuesOf("SoundId"), idsOf({"SMSD", "SOND"}));
    EXPECT_EQ(valuesOf("StringId"), idsOf({"STR "}));

    // Returns the app resource of that type with id 1, or no bytes when it is absent; the loops
    // below then find nothing to check.
    auto only = [&](const std::string& type) {
        const auto all = images.resources(Image::app);
        const auto found = std::find_if(
            all.begin(), all.end(), [&](const Resource& r) { return r.type == type && r.id == 1; });
        return found == all.end() ? Bytes8{} : found->data;
    };
    const Bytes8 nast = only("NAST"), glob = only("GLOB"), mscc = only("MscC");
    std::vector<int64_t> kindsWithFrames;  // a NAST record: score word, size, frame count, frames
    // NAST is read as 10-byte records, and the bound stops before a partial record. Byte 3 is the
    // frame count and byte 4 the first frame, so kind 2 has its count at byte 23 and its first
    // frame at 24. Only kinds with frames must carry a name.
    for (size_t kind = 0; kind * 10 + 10 <= nast.size(); ++kind) {
        if (nast[kind * 10 + 3] > 0) kindsWithFrames.push_back(static_cast<int64_t>(kind));
    }
    EXPECT_EQ(valuesOf("NastyKind"), kindsWithFrames);
    // Each GlobOffset must leave room for a 2-byte word inside GLOB. Each ColorEntry indexes
    // 2-byte entries of MscC, so entry 5 needs 12 bytes.
    for (const NameEntry& entry : names.entries("GlobOffset"))
        EXPECT_LE(entry.value + 2, std::ssize(glob)) << entry.name;
    for (const NameEntry& entry : names.entries("ColorEntry"))
        EXPECT_LE(2 * entry.value + 2, std::ssize(mscc)) << entry.name;

    // The header, through the core's include path: each kind's first frame is the shape named
    // for that kind.
    const std::pair<int64_t, int64_t> firstFrames[] = {
        {NastyKind::drifter, ShapeId::drifterRelaxed},
        {NastyKind::gunner, ShapeId::gunnerBarrelOut},
        {NastyKind::ricochet, ShapeId::ricochetRotor0},
        {NastyKind::layer, ShapeId::layerLegsForward},
        {NastyKind::hunter, ShapeId::hunterEyeOpen},
        {NastyKind::lancer, ShapeId::lancerStaring},
        {NastyKind::brute, ShapeId::bruteEnginesLow},
        {NastyKind::charger, ShapeId::chargerHeadUp},
        {NastyKind::skulker, ShapeId::skulkerWingsUp},
        {NastyKind::splitter, ShapeId::splitterLarge0},
        {NastyKind::shrapnel, ShapeId::shrapnelSpikesOut},
        {NastyKind::armour, ShapeId::armourSeamLeft},
        {NastyKind::bounty, ShapeId::bountyGlintTopRight},
    };
    // The table must cover every kind that has frames, so a new kind needs a row here. Each kind's
    // byte 4 must equal the shape its label names.
    ASSERT_EQ(std::size(firstFrames), kindsWithFrames.size());
    for (const auto& [kind, shape] : firstFrames)
        EXPECT_EQ(nast.at(static_cast<size_t>(kind * 10 + 4)), shape) << kind;

    // The header the build wrote is read byte for byte and must equal what the current labels
    // generate.
    std::ifstream in(VORLAN_GAME_IDS_HEADER, std::ios::binary);
    std::ostringstream built;
    built << in.rdbuf();
    EXPECT_EQ(built.str(), namesHeader(names))
        << VORLAN_GAME_IDS_HEADER << " differs from the assets' labels";
}

}  // namespace
