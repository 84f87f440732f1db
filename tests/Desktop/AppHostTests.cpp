// The desktop host: input queued by the view and taken by the game, fractional mouse movement,
// modifier translation, the sound volume in the settings file, and the saved-resources file
// with its merge and its tolerant loader.

#include <chrono>
#include <filesystem>
#include <thread>

#include <SDL.h>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include "AppHost.h"
#include "MainQueue.h"
#include "PlistFixtures.h"
#include "Settings.h"
#include "TestFiles.h"
#include "Toolbox/Toolbox.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder and host. The members are built in declaration order, so
// `dir` must come first: the settings file and the scores file are paths inside it. The test keeps
// its own handles on the settings and the queue, so it can flush the one and run the other.
struct Fixture {
    TempDir dir;
    std::shared_ptr<Settings> settings = std::make_shared<Settings>(dir.path / "settings.json");
    std::shared_ptr<MainQueue> queue = std::make_shared<MainQueue>();
    std::shared_ptr<AppHost> host =
        std::make_shared<AppHost>(settings, dir.path / "High Scores.plist", queue);
    // Tests ask the host for the file's path instead of building it themselves, so they follow
    // wherever the host keeps the saved resources.
    fs::path file() const { return host->savedResourcesFile; }
};

SavedResource res(std::string type, int64_t id, std::vector<uint8_t> data) {
    return SavedResource{std::move(type), id, std::move(data)};
}

// ASSERT_EQ leaves the helper as soon as the sizes differ, so the loop below never indexes past
// either list. SCOPED_TRACE adds the index to every failure. Fields are compared one by one, so a
// failure names the field that differs.
void expectResources(const std::vector<SavedResource>& actual,
                     const std::vector<SavedResource>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].type, expected[i].type);
        EXPECT_EQ(actual[i].id, expected[i].id);
        EXPECT_EQ(actual[i].data, expected[i].data);
    }
}

// One dictionary entry of a property list, written as XML.
std::string entry(const std::string& body) { return "<dict>" + body + "</dict>"; }
// A well-formed entry. The later tests expect its data to load as the bytes 1, 2, 3.
const std::string goodBody =
    "<key>type</key><string>HIGH</string><key>id</key><integer>1</integer>"
    "<key>data</key><data>AQID</data>";

// Wraps a root element in the XML header and the plist element, giving a whole file's text.
std::string plistXML(const std::string& root) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + root +
           "</plist>\n";
}

// n opening tags and then n closing tags give arrays nested n deep inside the plist element. The
// cases below refuse 16 of these but accept 16 binary arrays, so the XML form is counted one level
// deeper.
std::string nestedXMLArrays(size_t n) {
    std::string body;
    for (size_t i = 0; i < n; ++i) body += "<array>";
    for (size_t i = 0; i < n; ++i) body += "</array>";
    return plistXML(body);
}

}  // namespace

// ---- input ------------------------------------------------------------------------------------

TEST(AppHost, MouseMovementKeepsFractionsUntilTheyMakeWholePixels) {
    Fixture f;
    std::vector<std::pair<int64_t, int64_t>> taken;
    // The fraction carries over between takes. 0.6 takes 0 and keeps 0.6. 1.2 takes 1 and keeps
    // 0.2. Then 0.8 takes 0. The y axis mirrors this with negative values.
    for (int i = 0; i < 3; ++i) {
        f.host->addMovement(0.6, -0.6);
        taken.push_back(f.host->takeMouseMovement());
    }
    EXPECT_EQ(taken, (std::vector<std::pair<int64_t, int64_t>>{{0, 0}, {1, -1}, {0, 0}}));
    // 1.8 was moved and 1 taken: 0.8 is left, so 0.2 more makes the next whole pixel.
    f.host->addMovement(0.2, -0.2);
    EXPECT_EQ(f.host->takeMouseMovement(), std::make_pair(int64_t(1), int64_t(-1)));

    // Truncation goes toward zero: -1.5 gives -1 and leaves -0.5.
    f.host->addMovement(-1.5, 2.7);
    EXPECT_EQ(f.host->takeMouseMovement(), std::make_pair(int64_t(-1), int64_t(2)));
    // The -0.5 left over plus -0.5 makes -1.0, which is taken as -1. The 0.7 left from 2.7 plus
    // 0.3 makes 1.0, which is taken as 1.
    f.host->addMovement(-0.5, 0.3);
    EXPECT_EQ(f.host->takeMouseMovement(), std::make_pair(int64_t(-1), int64_t(1)));
    // Once the whole pixels are taken, nothing is left over, so a second take gives zero rather
    // than the same movement again.
    EXPECT_EQ(f.host->takeMouseMovement(), std::make_pair(int64_t(0), int64_t(0)));
}

// Each event records the modifiers held when it was queued, not when it is taken. 'a' was queued
// before setModifiers, so it carries 0. The two later events carry 768, the translation of Ctrl
// plus Shift.
TEST(AppHost, EventsComeOutInOrderWithTheModifiersHeldWhenQueued) {
    Fixture f;
    f.host->keyDown('a', 0, false);
    f.host->setModifiers(KMOD_LSHIFT | KMOD_LCTRL);
    f.host->mouseDown();
    f.host->keyDown('b', 11, true);
    EXPECT_EQ(f.host->takeEvent(), HostEvent::keyDown('a', 0, 0, false));
    EXPECT_EQ(f.host->takeEvent(), HostEvent::mouseDown(768));
    EXPECT_EQ(f.host->takeEvent(), HostEvent::keyDown('b', 11, 768, true));
    // An empty queue gives nullopt rather than a default event.
    EXPECT_EQ(f.host->takeEvent(), std::nullopt);

    f.host->mouseDown();
    f.host->keyDown('c', 8, false);
    // flushEvents drops everything still queued, whatever its kind.
    f.host->flushEvents();
    EXPECT_EQ(f.host->takeEvent(), std::nullopt);
}

TEST(AppHost, ModifiersTranslateWithCtrlAsCommand) {
    // Each pair is an SDL modifier mask and the Toolbox bits expected from it. The GUI, Num and
    // Mode keys map to nothing. The last case shows that the mapped bits are ORed together and
    // that Num adds nothing to them.
    const std::pair<uint16_t, int64_t> cases[] = {
        {KMOD_NONE, 0},
        {KMOD_LCTRL, Toolbox::cmdKey},
        {KMOD_RCTRL, Toolbox::cmdKey},
        {KMOD_LSHIFT, Toolbox::shiftKey},
        {KMOD_RSHIFT, Toolbox::shiftKey},
        {KMOD_CAPS, Toolbox::alphaLock},
        {KMOD_LALT, Toolbox::optionKey},
        {KMOD_RALT, Toolbox::optionKey},
        {KMOD_LGUI, 0},
        {KMOD_NUM, 0},
        {KMOD_MODE, 0},
        {uint16_t(KMOD_LCTRL | KMOD_LSHIFT | KMOD_LALT | KMOD_CAPS | KMOD_NUM),
         256 + 512 + 1024 + 2048},
    };
    Fixture f;
    for (const auto& [sdl, bits] : cases) {
        SCOPED_TRACE(sdl);
        // The static translation and the value the host stores after setModifiers must agree for
        // every case.
        EXPECT_EQ(AppHost::toolboxModifiers(sdl), bits);
        f.host->setModifiers(sdl);
        EXPECT_EQ(f.host->modifiers(), bits);
    }
}

TEST(AppHost, TheToolboxSeesQueuedInputAsEventRecords) {
    Fixture f;
    auto toolbox = Toolbox::create(f.host, true);
    f.host->setModifiers(KMOD_LALT);
    f.host->keyDown('x', 7, true);
    f.host->mouseDown();
    Toolbox::EventRecord event;
    // The repeat flag of keyDown makes this an autoKey record. Its message puts the key code 7 in
    // the second byte and the character in the low byte.
    ASSERT_TRUE(toolbox->getNextEvent(Toolbox::everyEvent, event));
    EXPECT_EQ(event.what, Toolbox::autoKey);
    EXPECT_EQ(event.message, (7 << 8) | 'x');
    EXPECT_EQ(event.modifiers, Toolbox::optionKey | Toolbox::btnState);
    ASSERT_TRUE(toolbox->getNextEvent(Toolbox::everyEvent, event));
    EXPECT_EQ(event.what, Toolbox::mouseDown);
    EXPECT_EQ(event.modifiers, Toolbox::optionKey);
    // Exactly two events were queued, so a third request finds none.
    EXPECT_FALSE(toolbox->getNextEvent(Toolbox::everyEvent, event));
}

// ---- sound volume -----------------------------------------------------------------------------

TEST(AppHost, SoundVolumeDefaultsToSevenAndIsStoredClamped) {
    Fixture f;
    // No settings file exists yet, so this is the default.
    EXPECT_EQ(f.host->soundVolume(), 7);
    // Each pair is a value written and the value read back. Values are held to 0 through 7: 9
    // becomes 7 and -1 becomes 0.
    const std::pair<int64_t, int64_t> writes[] = {{3, 3}, {9, 7}, {-1, 0}, {7, 7}, {0, 0}};
    for (const auto& [written, read] : writes) {
        SCOPED_TRACE(written);
        f.host->setSoundVolume(written);
        EXPECT_EQ(f.host->soundVolume(), read);
        // After a flush, a separate Settings reading the same file must see the clamped value
        // under "SpeakerVolume", so the file holds the clamped value and not the one written.
        f.settings->flush();
        EXPECT_EQ(Settings(f.settings->file).integer("SpeakerVolume"), read);
    }
}

TEST(AppHost, SoundVolumeEditedOutOfRangeOrDamagedReadsSafely) {
    // 12 is clamped to 7 and -4 to 0. A string value, or text that is not valid JSON (the last
    // case lacks its closing brace), falls back to the default of 7.
    const std::pair<std::string, int64_t> files[] = {
        {R"({"SpeakerVolume": 12})", 7},     {R"({"SpeakerVolume": -4})", 0},
        {R"({"SpeakerVolume": "loud"})", 7}, {R"({"SpeakerVolume": 2})", 2},
        {R"({"SpeakerVolume": 2)", 7},
    };
    for (const auto& [text, volume] : files) {
        SCOPED_TRACE(text);
        TempDir dir;
        writeFile(dir.path / "settings.json", text);
        // A fresh host over each file, so no value carries over from the case before.
        AppHost host(std::make_shared<Settings>(dir.path / "settings.json"), dir.path / "x.plist",
                     std::make_shared<MainQueue>());
        EXPECT_EQ(host.soundVolume(), volume);
    }
}

// ---- saved resources --------------------------------------------------------------------------

TEST(AppHost, MergeKeepsOldEntriesNotReplacedThenAppendsTheNewList) {
    // The first list is the old contents and the second the new one. b shares HIGH/1 with a and is
    // dropped. c has no match, so it is kept and comes before the appended a.
    const auto a = res("HIGH", 1, {1}), b = res("HIGH", 1, {2}), c = res("DATE", 1, {3});
    expectResources(AppHost::merged({b, c}, {a}), {c, a});
    // Types compare as exact strings and ids as integers; the list's order is kept.
    expectResources(
        AppHost::merged({res("high", 1, {4}), res("HIGH", 2, {5}), c}, {res("DATE", 1, {6}), a}),
        {res("high", 1, {4}), res("HIGH", 2, {5}), res("DATE", 1, {6}), a});
    // With nothing old, the new list stands alone. With nothing new, the old list comes back
    // unchanged.
    expectResources(AppHost::merged({}, {a, c}), {a, c});
    expectResources(AppHost::merged({a, c}, {}), {a, c});
}

TEST(AppHost, SaveMergesIntoTheFileAndTheNextLoadReadsIt) {
    Fixture f;
    // After this first save, the second save replaces HIGH/1. DATE/1 is an old entry left
    // unreplaced, so it comes first. The result also checks that a zero byte inside the data, a
    // negative id and empty data all survive the round trip.
    f.host->saveResources({res("HIGH", 1, {0xB}), res("DATE", 1, {0xC, 0xD})});
    f.host->saveResources({res("HIGH", 1, {0xA, 0, 0xFF}), res("HIGH", -2, {})});
    expectResources(
        AppHost::loadSavedResources(f.file()),
        {res("DATE", 1, {0xC, 0xD}), res("HIGH", 1, {0xA, 0, 0xFF}), res("HIGH", -2, {})});
    // The file is an XML property list, and the write left no temporary file behind.
    EXPECT_NE(readFile(f.file()).find("<plist version=\"1.0\">"), std::string::npos);
    // Exactly one entry in the folder means only the saved file is there.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.path), fs::directory_iterator()), 1);
}

TEST(AppHost, LoaderTreatsMissingDamagedAndWrongRootsAsEmpty) {
    // Empty text, plain text, XML cut off mid-entry, a binary header followed by junk, a
    // dictionary root and a string root must each load as no resources.
    const std::string cases[] = {
        "",
        "not a property list at all",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict><key>type</key>",
        "bplist00\x01\x02\x03",
        plistXML("<dict>" + goodBody + "</dict>"),
        plistXML("<string>HIGH</string>"),
    };
    TempDir dir;
    const fs::path file = dir.path / "High Scores.plist";
    // Checked before any text is written, while the file does not exist yet.
    EXPECT_TRUE(AppHost::loadSavedResources(file).empty());  // missing
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        writeFile(file, text);
        EXPECT_TRUE(AppHost::loadSavedResources(file).empty());
    }
}

TEST(AppHost, DamagedListsAreRefusedBeforeTheReaderSeesThem) {
    // Twelve arrays, each holding the next one three times: the reader would build 265,720.
    std::vector<std::vector<uint32_t>> tripling(12);
    // Array i holds three references to array i + 1, and array 11 is empty. The file stays small
    // while building it out would make hundreds of thousands of objects.
    for (uint32_t i = 0; i + 1 < 12; ++i) tripling[i] = {i + 1, i + 1, i + 1};
    std::string noOffsetSize = binaryArrays({{}});
    // The binary trailer is the file's last 32 bytes. The byte 26 from the end is its offset-size
    // byte, set to 0 here.
    noOffsetSize[noOffsetSize.size() - 26] = 0;
    std::string topPastTheTable = binaryArrays({{}});
    // The byte 9 from the end is the low byte of the top object's index. Setting it to 1 points
    // past a table that holds one object.
    topPastTheTable[topPastTheTable.size() - 9] = 1;
    // Twenty references to one empty array, too many for the count to fit in the array's marker
    // byte. It loads, and as no resources, because it holds arrays and not dictionaries.
    const std::string wide = binaryArrays({std::vector<uint32_t>(20, 1), {}});
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;  // nullptr: loads (as no resources)
    };
    const Case cases[] = {
        {"100,000 nested binary arrays", nestedBinaryArrays(100000),
         "nested deeper than 16 levels"},
        {"60,000 nested XML arrays", nestedXMLArrays(60000), "nested deeper than 16 levels"},
        {"16 nested binary arrays", nestedBinaryArrays(16), nullptr},
        {"17 nested binary arrays", nestedBinaryArrays(17), "nested deeper than 16 levels"},
        {"15 nested XML arrays in the plist element", nestedXMLArrays(15), nullptr},
        {"16 nested XML arrays in the plist element", nestedXMLArrays(16),
         "nested deeper than 16 levels"},
        {"an array holding itself", binaryArrays({{0}}), "a reference cycle"},
        {"two arrays holding each other", binaryArrays({{1}, {0}}), "a reference cycle"},
        {"shared objects built out", binaryArrays(tripling), "more than 100000 objects"},
        {"a long count", wide, nullptr},
        {"a reference past the table", binaryArrays({{5}}), "a reference past the object table"},
        {"an offset size of 0", noOffsetSize, "a damaged trailer"},
        {"the top object past the table", topPastTheTable, "a damaged trailer"},
        {"too short for a trailer", "bplist00", "a binary property list without its trailer"},
        {"larger than the limit", plistXML("<array/>") + std::string(1 << 20, ' '),
         "larger than 1048576 bytes"},
        {"not a property list", "not a property list at all", "not a property list"},
        {"a dictionary at the root", plistXML("<dict>" + goodBody + "</dict>"),
         "not a list of resources"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is either a list, possibly empty, or an error string. Each error is compared
        // as exact text.
        const auto parsed = AppHost::parseSavedResources(c.bytes);
        if (!c.error) {
            ASSERT_TRUE(parsed.ok()) << parsed.error();
            EXPECT_TRUE(parsed.value().empty());
        } else {
            ASSERT_FALSE(parsed.ok());
            EXPECT_EQ(parsed.error(), c.error);
        }
    }
}

TEST(AppHost, ADamagedFileIsMovedAsideWholeSoItsScoresAreNotLost) {
    struct Case {
        const char* name;
        std::string bytes;
        bool damaged;
    };
    // Text that fails to parse counts as damaged. An empty file loads as empty and stays where it
    // is.
    const Case cases[] = {
        {"100,000 nested binary arrays", nestedBinaryArrays(100000), true},
        {"broken XML", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict>", true},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const fs::path damaged = f.file().string() + ".damaged";
        writeFile(f.file(), c.bytes);
        // A damaged file already there from before shows whether the new one replaces it.
        writeFile(damaged, "older");
        testing::internal::CaptureStderr();
        EXPECT_TRUE(AppHost::loadSavedResources(f.file()).empty());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(readFile(damaged), c.damaged ? c.bytes : "older");
        EXPECT_EQ(fs::exists(f.file()), !c.damaged);
        // The message naming where the file went is printed only when something was moved.
        EXPECT_EQ(err.find("moved to " + damaged.string() + "\n") != std::string::npos, c.damaged)
            << err;
        // The next save starts a new file and leaves the damaged one alone.
        f.host->saveResources({res("DATE", 1, {9})});
        expectResources(AppHost::loadSavedResources(f.file()), {res("DATE", 1, {9})});
        EXPECT_EQ(readFile(damaged), c.damaged ? c.bytes : "older");
    }
}

TEST(AppHost, LoaderSkipsWrongShapedEntriesOneByOne) {
    // These entries have, in order: no type, an integer type, a string id, a real id, string data,
    // no data. Then come a bare string and an array wrapping a good entry. Each is put between two
    // good entries and must be skipped alone.
    const std::string wrong[] = {
        entry("<key>id</key><integer>1</integer><key>data</key><data>AQID</data>"),
        entry("<key>type</key><integer>5</integer><key>id</key><integer>1</integer><key>data</"
              "key><data>AQID</data>"),
        entry("<key>type</key><string>HIGH</string><key>id</key><string>1</string><key>data</"
              "key><data>AQID</data>"),
        entry("<key>type</key><string>HIGH</string><key>id</key><real>1.5</real><key>data</"
              "key><data>AQID</data>"),
        entry("<key>type</key><string>HIGH</string><key>id</key><integer>1</integer><key>data</"
              "key><string>AQID</string>"),
        entry("<key>type</key><string>HIGH</string><key>id</key><integer>1</integer>"),
        "<string>HIGH</string>",
        "<array>" + entry(goodBody) + "</array>",
    };
    TempDir dir;
    const fs::path file = dir.path / "High Scores.plist";
    // Its data is expected to load as the single byte 0xFF, and its id -3 checks negative ids.
    const std::string good2 = entry(
        "<key>type</key><string>DATE</string><key>id</key><integer>-3</integer>"
        "<key>data</key><data>/w==</data>");
    for (const std::string& bad : wrong) {
        SCOPED_TRACE(bad);
        writeFile(file, plistXML("<array>" + entry(goodBody) + bad + good2 + "</array>"));
        expectResources(AppHost::loadSavedResources(file),
                        {res("HIGH", 1, {1, 2, 3}), res("DATE", -3, {0xFF})});
    }
}

TEST(AppHost, AStringHoldingANulByteSkipsItsEntryAndNotTheProgram) {
    // The property-list library's own copy of such a string stops the program with an assertion.
    const auto parsed = AppHost::parseSavedResources(
        readFile(std::string(VORLAN_TEST_DATA) + "/plist/type-with-nul.plist"));
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    // Only the entry after the one with the nul byte survives, and parsing still reports success.
    expectResources(parsed.value(), {res("DATE", 1, {9})});
}

TEST(AppHost, LoaderReadsBinaryPropertyLists) {
    TempDir dir;
    const fs::path file = dir.path / "High Scores.plist";
    plist_t root = nullptr;
    const std::string xml = plistXML("<array>" + entry(goodBody) + "</array>");
    // The binary file is made by the property-list library from the same XML that the other tests
    // use.
    plist_from_xml(xml.data(), uint32_t(xml.size()), &root);
    ASSERT_NE(root, nullptr);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    ASSERT_NE(bin, nullptr);
    // Binary data can hold zero bytes, so the string is built from the pointer and the length.
    writeFile(file, std::string(bin, length));
    // Memory from plist_to_bin is released with its own free call, and the tree with plist_free.
    plist_to_bin_free(bin);
    expectResources(AppHost::loadSavedResources(file), {res("HIGH", 1, {1, 2, 3})});
}

TEST(AppHost, ASaveReplacesADamagedOrWrongRootedFile) {
    // A dictionary root and garbage text both load as nothing. The save therefore writes only the
    // new entry, and the dictionary's HIGH entry does not come back.
    for (const std::string& text :
         {plistXML("<dict>" + goodBody + "</dict>"), std::string("garbage")}) {
        Fixture f;
        writeFile(f.file(), text);
        f.host->saveResources({res("DATE", 1, {9})});
        expectResources(AppHost::loadSavedResources(f.file()), {res("DATE", 1, {9})});
    }
}

// ---- main-thread hand-offs --------------------------------------------------------------------

TEST(AppHost, BeepAndQuitRunTheirActionsOnTheMainQueue) {
    Fixture f;
    int beeps = 0, quits = 0;
    f.host->onBeep = [&] { ++beeps; };
    f.host->onQuit = [&] { ++quits; };
    f.host->beep();
    EXPECT_EQ(beeps, 0);  // nothing runs on the calling thread
    // runPending returns how many actions it ran: here, the one beep.
    EXPECT_EQ(f.queue->runPending(), 1);
    EXPECT_EQ(beeps, 1);

    // quit never returns: it runs on a thread of its own, which stays parked until the test
    // program ends. Its action arrives on the queue.
    std::thread([host = f.host] { host->quit(); }).detach();
    // Polls for about 5 s at most, running whatever the quit thread has posted.
    for (int i = 0; i < 500 && quits == 0; ++i) {
        f.queue->runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(quits, 1);
}
