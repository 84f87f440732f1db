// The browser's settings: damaged or wrongly typed storage falls back to the defaults, unknown
// keys survive a change, and every change (but an unchanged value) announces itself.

#include <string>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "WebSettings.h"

TEST(WebSettings, DamagedStorageCountsAsEmpty) {
    const std::string cases[] = {
        "",
        "{\"SpeakerVolume\": 3",
        "[1, 2, 3]",
        "\"SpeakerVolume\"",
        "{\"SpeakerVolume\": 3}" + std::string(WebSettings::maxText, ' '),
        // Nested past the limit: 9 levels, and as deep as the storage's size allows.
        "{\"SpeakerVolume\": 3, \"x\": [[[[[[[[1]]]]]]]]}",
        "{\"SpeakerVolume\": 3, \"x\": " + std::string(32000, '[') + std::string(32000, ']') + "}",
    };
    for (const std::string& text : cases) {
        const WebSettings s(text);
        EXPECT_FALSE(s.integer(WebSettings::speakerVolumeKey)) << text.substr(0, 30);
        EXPECT_EQ(s.text(), "{}") << text.substr(0, 30);
    }
    // At the limit, the value is kept.
    EXPECT_EQ(WebSettings("{\"SpeakerVolume\": 3, \"x\": [[[[[[[1]]]]]]]}")
                  .integer(WebSettings::speakerVolumeKey),
              3);
}

TEST(WebSettings, ValuesOfTheWrongTypeReadAsAbsent) {
    const WebSettings s(readFile(std::string(VORLAN_TEST_DATA) + "/web/settings-mixed-types.json"));
    EXPECT_EQ(s.integer(WebSettings::speakerVolumeKey), 3);
    // JavaScript's numbers are doubles: a whole 2.0 is the integer 2.
    EXPECT_EQ(s.integer(WebSettings::zoomKey), 2);
    EXPECT_FALSE(s.boolean(WebSettings::colorKey));
    EXPECT_EQ(s.boolean(WebSettings::originalGateSoundKey), true);
    EXPECT_FALSE(s.integer(WebSettings::originalGateSoundKey));
    EXPECT_FALSE(s.integer("Missing"));
}

TEST(WebSettings, ChangesKeepUnknownKeysAndAnnounceThemselvesOnce) {
    WebSettings s(R"({"Window":[1,2],"Zoom":1})");
    int changes = 0;
    s.onChange = [&] { ++changes; };
    s.setInteger(WebSettings::zoomKey, 1);
    EXPECT_EQ(changes, 0) << "an unchanged value is not written again";
    s.setInteger(WebSettings::zoomKey, 3);
    s.setBoolean(WebSettings::colorKey, false);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(s.text(), R"({"Color":false,"Window":[1,2],"Zoom":3})");
    // The stored text reads back to the same values in the next visit.
    const WebSettings next(s.text());
    EXPECT_EQ(next.integer(WebSettings::zoomKey), 3);
    EXPECT_EQ(next.boolean(WebSettings::colorKey), false);
}
