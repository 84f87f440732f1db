// The browser's host: input in order with the modifiers held, movement in whole pixels with the
// fractions kept, the volume held to its range in the settings, saved resources merged and
// announced, and the game thread's waits going through the glue's pause.

#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "SavedResourceList.h"
#include "Toolbox/Toolbox.h"
#include "WebHost.h"
#include "WebSettings.h"

namespace {

std::shared_ptr<WebHost> makeHost(std::vector<SavedResource> saved = {}) {
    return std::make_shared<WebHost>(std::make_shared<WebSettings>(""), std::move(saved));
}

}  // namespace

TEST(WebHost, InputComesOutInOrderWithTheModifiersHeldWhenItHappened) {
    auto host = makeHost();
    host->setModifiers(Toolbox::shiftKey | Toolbox::cmdKey);
    host->mouseDown();
    host->setModifiers(0);
    host->keyDown('a', 0, false);
    host->keyDown('a', 0, true);
    EXPECT_EQ(host->takeEvent(), HostEvent::mouseDown(768));
    EXPECT_EQ(host->modifiers(), 0);
    EXPECT_EQ(host->takeEvent(), HostEvent::keyDown('a', 0, 0, false));
    host->flushEvents();
    EXPECT_EQ(host->takeEvent(), std::nullopt);
}

TEST(WebHost, MovementIsTakenInWholePixelsAndTheFractionsStay) {
    auto host = makeHost();
    struct Step {
        double dh, dv;
        std::pair<int64_t, int64_t> taken;
    };
    // Quarters add up exactly, so each step's remainder is known.
    const Step steps[] = {
        {0.75, -0.75, {0, 0}},
        {0.75, -0.75, {1, -1}},  // 1.5 and -1.5 leave 0.5 and -0.5
        {0.25, 0.0, {0, 0}},     // 0.75 and -0.5
        {-1.5, -2.75, {0, -3}},  // -0.75 and -3.25 leave -0.75 and -0.25
        {std::numeric_limits<double>::quiet_NaN(), 5, {0, 0}},  // no real pointer: ignored
        {std::numeric_limits<double>::infinity(), 0, {0, 0}},
        {1.75, -0.75, {1, -1}},  // 1.0 and -1.0
    };
    for (const Step& s : steps) {
        host->addMovement(s.dh, s.dv);
        EXPECT_EQ(host->takeMouseMovement(), s.taken) << s.dh << ", " << s.dv;
    }
}

TEST(WebHost, TheVolumeLivesInTheSettingsHeldToZeroToSeven) {
    auto host = makeHost();
    EXPECT_EQ(host->soundVolume(), 7);
    const std::pair<int64_t, int64_t> cases[] = {{3, 3}, {9, 7}, {-1, 0}, {7, 7}};
    for (auto [written, read] : cases) {
        host->setSoundVolume(written);
        EXPECT_EQ(host->soundVolume(), read) << written;
        EXPECT_EQ(host->settings->integer(WebSettings::speakerVolumeKey), read);
    }
    // A value edited into the storage by hand is read within the range.
    auto edited = std::make_shared<WebHost>(
        std::make_shared<WebSettings>(R"({"SpeakerVolume": 12})"), std::vector<SavedResource>{});
    EXPECT_EQ(edited->soundVolume(), 7);
}

TEST(WebHost, SavedResourcesMergeIntoWhatTheStorageHeldAndAreAnnounced) {
    auto host = makeHost({{"HIGH", 128, {1}}, {"DATE", 128, {2}}});
    int announced = 0;
    host->onResourcesSaved = [&] { ++announced; };
    host->saveResources({{"HIGH", 128, {9}}});
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(host->savedResourcesText(),
              SavedResourceList::format({{"DATE", 128, {2}}, {"HIGH", 128, {9}}}));
}

TEST(WebHost, WaitsGoThroughThePauseTheGlueChose) {
    auto host = makeHost();
    std::vector<double> pauses;
    host->pause = [&](double seconds) { pauses.push_back(seconds); };
    host->idle();
    host->sleep(0.25);
    host->sleep(0);
    host->sleep(-1);
    EXPECT_EQ(pauses, (std::vector<double>{0.001, 0.25}));
    const double t0 = host->now();
    EXPECT_GE(host->now(), t0);
}
