// The labels of the resource compiler's sources: what each format's labels name, that they leave
// every compiled byte alone, every mistake refused with its line, and the header of names.

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CompileSource.h"
#include "Names.h"

namespace {

using Named = std::vector<std::pair<std::string, int64_t>>;

Named namesOf(const NameTable& names, const std::string& group) {
    Named list;
    for (const NameEntry& entry : names.entries(group)) list.emplace_back(entry.name, entry.value);
    return list;
}

// Compiles several sources into one set, as the compiler does with a folder.
ImageSet compileAll(const std::vector<std::pair<std::string, std::string>>& sources,
                    Diagnostics& diagnostics) {
    ImageSet images;
    for (const auto& [name, text] : sources)
        formatFor(name)->compile(SourceFile{name, name, text}, images, diagnostics);
    return images;
}

// A sampled sound's body: the shortest the format accepts.
const std::string kSampledBody = "  length 0.05\n  square freq 440 for 0.05\n";

TEST(Labels, NameWhatTheirLinesDefineAndChangeNoByte) {
    struct Case {
        std::string file, text;
        std::vector<std::pair<std::string, Named>> groups;  // every group the source names
    };
    const Case cases[] = {
        // A resource line names the id; a field or record line the offset where its bytes
        // start, or with "index" the count of items before its first (a value or a record
        // each); several labels on one line name one thing; "names" does not end a resource.
        {"app/test.fields",
         "record pair size 3\n  word a\n  byte b\nend\n"
         "names StringId\n"
         "resource 'STR ' 258 @demoBanner name \"Demo\"\n  pstring \"x\"\n"
         "names Offsets                   # byte offsets\n"
         "resource TEST 1\n"
         "  byte 1          @first        # 0\n"
         "  word 2 3        @pairStart    # 1: the line's first item\n"
         "  @record pair: 4 5             # 5: anywhere on the line\n"
         "  pstring \"abc\"   @text @caption\n"
         "  long 6          @last         # 12\n"
         "names Positions index\n"
         "  word 7          @seventh      # 6 items before it\n"
         "  pair: 8 9       @eighth\n",
         {{"Offsets",
           {{"first", 0},
            {"pairStart", 1},
            {"record", 5},
            {"caption", 8},
            {"text", 8},
            {"last", 12}}},
          {"Positions", {{"seventh", 6}, {"eighth", 7}}},
          {"StringId", {{"demoBanner", 258}}}}},
        {"shapes/test.shapes",
         "shape 4 @crystal colour 5   ; the crystal\n#\n\nshape 55 colour 6 @bombPickup "
         "@smartBomb\n#\n\nshape 3\n#\n",
         {{"ShapeId", {{"crystal", 4}, {"bombPickup", 55}, {"smartBomb", 55}}}}},
        // Both blocks of a sound may carry the label; either alone names the id as well.
        {"sounds/test.sound",
         "sampled 2 @shot \"Shot\" priority 150\n" + kSampledBody +
             "tones 2 @shot\n  1280 255 1\n"
             "tones 15 @todaysName\n  1280 255 1\nsampled 350 \"Blip\" priority 1 @bonusCount\n" +
             kSampledBody,
         {{"SoundId", {{"shot", 2}, {"todaysName", 15}, {"bonusCount", 350}}}}},
    };
    for (const Case& k : cases) {
        const Compiled labelled = compileSource(k.file, k.file, k.text);
        ASSERT_TRUE(labelled.errors.empty()) << k.text << labelled.errors.front();
        std::vector<std::pair<std::string, Named>> groups;
        for (const std::string& group : labelled.images.names().groups()) {
            groups.emplace_back(group, namesOf(labelled.images.names(), group));
        }
        EXPECT_EQ(groups, k.groups) << k.text;

        const Compiled bare =
            compileSource(k.file, k.file, std::regex_replace(k.text, std::regex("@\\w+"), ""));
        ASSERT_TRUE(bare.errors.empty()) << bare.errors.front();
        EXPECT_TRUE(bare.images.names().groups().empty());
        for (Image image : {Image::app, Image::sounds}) {
            const auto a = labelled.images.resources(image), b = bare.images.resources(image);
            ASSERT_EQ(a.size(), b.size()) << k.text;
            for (size_t r = 0; r < a.size(); ++r) {
                EXPECT_EQ(a[r].type, b[r].type);
                EXPECT_EQ(a[r].id, b[r].id);
                EXPECT_EQ(a[r].name, b[r].name);
                EXPECT_TRUE(a[r].data == b[r].data)
                    << a[r].type << " " << a[r].id << " changed by its labels";
            }
        }
    }
}

TEST(Labels, RefuseMistakesWithTheirLines) {
    struct Case {
        std::string file, text, expected;
    };
    const Case cases[] = {
        {"f.fields", "resource TEST 1 @x\n",
         "f.fields:1: label '@x' has no group: put a 'names GROUP' line above it"},
        {"f.fields", "names G\nresource TEST 1 @Crystal\n",
         "f.fields:2: label '@Crystal' is not a lowerCamelCase name"},
        {"f.fields", "names G\nresource TEST 1 @bomb_pickup\n",
         "f.fields:2: label '@bomb_pickup' is not a lowerCamelCase"},
        {"f.fields", "names G\nresource TEST 1 @\n", "f.fields:2: a label needs a name after '@'"},
        {"f.fields", "names G\nresource TEST 1 @delete\n",
         "f.fields:2: label '@delete' is a C++ keyword"},
        {"f.fields", "names G\nresource TEST 1 @a\nresource TEST 2 @a\n",
         "f.fields:3: 'a' in G is 2 here but 1 at f.fields:2"},
        {"f.fields", "names G\nresource TEST 1 @a\nresource 'STR ' 1 @b\n",
         "f.fields:3: G 1 is already named 'a' at f.fields:2"},
        {"f.fields", "names shapes\n", "f.fields:1: group 'shapes' is not an UpperCamelCase name"},
        {"f.fields", "names G offsets\n", "f.fields:1: usage: names GROUP [index]"},
        {"f.fields", "names G\nrecord r @x\n  word a\nend\n",
         "f.fields:2: a label names a resource, a record or a field"},
        {"f.fields", "names G\nresource TEST 1\n  @x\n",
         "f.fields:3: a label stands on the line of the resource"},
        {"s.shapes", "shape 4 @a\n#\n\nshape 5 @a\n#\n",
         "s.shapes:4: 'a' in ShapeId is 5 here but 4 at s.shapes:1"},
        {"s.shapes", "shape 4 @Crystal\n#\n",
         "s.shapes:1: label '@Crystal' is not a lowerCamelCase name"},
        {"s.shapes", "@crystal\n", "s.shapes:1: a label stands on the 'shape' line it names"},
        {"n.sound",
         "sampled 2 @shot \"Shot\" priority 1\n" + kSampledBody + "tones 2 @pew\n  1280 255 1\n",
         "n.sound:4: SoundId 2 is already named 'shot' at n.sound:1"},
        {"n.sound", "tones 2\n  1280 255 1 @shot\n",
         "n.sound:2: a label stands on a 'sampled' or 'tones' line"},
    };
    for (const Case& k : cases) {
        const Compiled c = compileSource(k.file, k.file, k.text);
        ASSERT_EQ(c.errors.size(), 1u) << k.text << (c.errors.empty() ? "" : c.errors.back());
        EXPECT_EQ(c.errors.front().rfind(k.expected, 0), 0u) << c.errors.front();
    }
}

TEST(NamesHeader, DeclaresEachGroupInANamespaceByValueWithItsComments) {
    Diagnostics diagnostics;
    const ImageSet images =
        compileAll({{"app/STR.fields",
                     "names StringId      # STR   resource ids\n"
                     "resource 'STR ' 258 @demoBanner   # the  demo   banner \\\n  pstring \"x\"\n"
                     "resource 'STR ' 256 @instructionsPrompt\n  pstring \"y\"\n"},
                    {"shapes/items.shapes",
                     "shape 55 @smartBomb @bombPickup colour 6  ; the smart bomb\n#\n\nshape 4 "
                     "@crystal\n#\n"}},
                   diagnostics);
    ASSERT_FALSE(diagnostics.failed()) << diagnostics.messages.front();
    EXPECT_EQ(namesHeader(images.names()),
              "// Names for the numbers the game's content is addressed by: shape and sound ids, "
              "resource\n"
              "// ids, offsets and indexes into tables. Generated by rezc, the resource compiler, "
              "from the\n"
              "// labels in the sources under assets/ (assets/README.md, \"Labels\"). Do not edit "
              "it: change\n"
              "// the labels in the sources instead.\n"
              "\n"
              "#pragma once\n"
              "\n"
              "#include <cstdint>\n"
              "\n"
              "// ShapeId: shape ids, the SHPE (and ShCl) resources of the .shapes sources\n"
              "namespace ShapeId {\n"
              "inline constexpr int64_t crystal = 4;\n"
              "inline constexpr int64_t bombPickup = 55;  // the smart bomb\n"
              "inline constexpr int64_t smartBomb = 55;   // the smart bomb\n"
              "}  // namespace ShapeId\n"
              "\n"
              "// StringId: STR resource ids\n"
              "namespace StringId {\n"
              "inline constexpr int64_t instructionsPrompt = 256;\n"
              "inline constexpr int64_t demoBanner = 258;          // the demo banner\n"
              "}  // namespace StringId\n");
}

}  // namespace
