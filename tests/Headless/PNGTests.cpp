// The PNG writer: its files decode with libpng to the screen's pixels at scale 1 and 2 (and to
// any picture's pixels and transparency), the stored zlib blocks have the expected layout and
// inflate with zlib at the block boundaries, the checksums match known values and zlib's, and a
// failed write is reported, not thrown.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "Draw/Screen.h"
#include "Headless/PNG.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

struct Decoded {
    int64_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // width x height x 3

    std::vector<uint8_t> at(int64_t x, int64_t y) const {
        const auto p = rgb.begin() + (y * width + x) * 3;
        return {p, p + 3};
    }
};

// Decodes with libpng; fails the test if libpng refuses the file.
Decoded decode(const std::vector<uint8_t>& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Decoded out;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        ADD_FAILURE() << "libpng refused the header: " << image.message;
        return out;
    }
    image.format = PNG_FORMAT_RGB;
    out.width = image.width;
    out.height = image.height;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << "libpng refused the data: " << image.message;
    }
    return out;
}

std::vector<uint8_t> inflateWithZlib(const std::vector<uint8_t>& stream, size_t expected) {
    std::vector<uint8_t> out(expected + 16);
    uLongf length = out.size();
    EXPECT_EQ(uncompress(out.data(), &length, stream.data(), stream.size()), Z_OK);
    out.resize(length);
    return out;
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(PNG, WhiteScreenDecodesAndHasNineStoredBlocks) {
    Screen screen(true);
    const std::vector<uint8_t> file = PNG::encode(screen, 1);
    EXPECT_EQ(file.size(), 525762u);

    const Decoded image = decode(file);
    EXPECT_EQ(image.width, 512);
    EXPECT_EQ(image.height, 342);
    EXPECT_EQ(image.rgb, std::vector<uint8_t>(512 * 342 * 3, 255));

    // IDAT follows the signature and the 25-byte IHDR chunk; walk its stored blocks.
    ASSERT_EQ(std::string(file.begin() + 37, file.begin() + 41), "IDAT");
    const size_t idatLength = be32(file, 33);
    EXPECT_EQ(file[41], 0x78);
    EXPECT_EQ(file[42], 0x01);
    size_t at = 43;
    std::vector<std::pair<int, size_t>> blocks;  // (final flag, length)
    while (blocks.empty() || blocks.back().first == 0) {
        ASSERT_LT(at + 5, file.size());
        const size_t length = file[at + 1] | size_t(file[at + 2]) << 8;
        const size_t complement = file[at + 3] | size_t(file[at + 4]) << 8;
        EXPECT_EQ(length ^ complement, 0xFFFFu);
        blocks.emplace_back(file[at], length);
        at += 5 + length;
    }
    ASSERT_EQ(blocks.size(), 9u);
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(blocks[k], std::make_pair(0, size_t(65535)));
    EXPECT_EQ(blocks[8], std::make_pair(1, size_t(1374)));
    EXPECT_EQ(at + 4, 41 + idatLength);  // the Adler-32 closes the stream

    const std::vector<uint8_t> tail = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), file.end() - 12));
}

TEST(PNG, PixelsFollowTheColourTableAndScaleTwoDoublesThem) {
    Screen screen(true);
    // Stripes of every colour index, and a few single pixels at the edges.
    for (int64_t v = 0; v < Screen::height; ++v)
        for (int64_t h = 0; h < Screen::width; ++h)
            screen.pixels[v * 512 + h] = uint8_t((h / 7 + v / 5) % 16);
    screen.pixels[0] = 15;
    screen.pixels[511] = 3;
    screen.pixels[341 * 512] = 6;
    screen.pixels[341 * 512 + 511] = 1;

    const Decoded one = decode(PNG::encode(screen, 1));
    const Decoded two = decode(PNG::encode(screen, 2));
    ASSERT_EQ(one.width, 512);
    ASSERT_EQ(two.width, 1024);
    ASSERT_EQ(two.height, 684);
    for (int64_t v = 0; v < Screen::height; ++v) {
        for (int64_t h = 0; h < Screen::width; ++h) {
            const RGBColor c = screen.clut[screen.pixels[v * 512 + h]];
            const std::vector<uint8_t> expected = {uint8_t(c.red >> 8), uint8_t(c.green >> 8),
                                                   uint8_t(c.blue >> 8)};
            ASSERT_EQ(one.at(h, v), expected) << h << ", " << v;
            for (int64_t dy = 0; dy < 2; ++dy)
                for (int64_t dx = 0; dx < 2; ++dx)
                    ASSERT_EQ(two.at(2 * h + dx, 2 * v + dy), expected) << h << ", " << v;
        }
    }
}

TEST(PNG, BlackAndWhiteScreenGivesBlackAndWhitePixels) {
    Screen screen(false);
    screen.pixels[5] = 1;
    const Decoded image = decode(PNG::encode(screen, 1));
    EXPECT_EQ(image.at(5, 0), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(image.at(4, 0), (std::vector<uint8_t>{255, 255, 255}));
}

TEST(PNG, RGBAImagesDecodeToTheirPixelsWithTheirAlpha) {
    // Sizes from a single pixel to rows long enough that the stream spans several stored blocks
    // and a block ends inside a row.
    const std::pair<int64_t, int64_t> sizes[] = {{1, 1}, {3, 2}, {16, 16}, {300, 250}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
        std::vector<uint8_t> expected;  // R, G, B, A as libpng gives them
        for (int64_t k = 0; k < width * height; ++k) {
            // Alpha runs through 0 and 255 and the values between; the colour varies apart from
            // it, so a writer that multiplied alpha in or swapped channels would show.
            const uint8_t r = uint8_t(k * 7), g = uint8_t(k * 13 + 1), b = uint8_t(255 - k * 3),
                          a = uint8_t(k % 5 == 0   ? 0
                                      : k % 5 == 1 ? 255
                                                   : k * 37);
            pixels[static_cast<size_t>(k)] = r | g << 8 | b << 16 | uint32_t(a) << 24;
            expected.insert(expected.end(), {r, g, b, a});
        }
        const std::vector<uint8_t> file = PNG::encodeRGBA(width, height, pixels);
        EXPECT_EQ(file[25], 6) << "colour type RGBA";

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()))
            << image.message;
        EXPECT_EQ(image.width, uint32_t(width));
        EXPECT_EQ(image.height, uint32_t(height));
        EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_ALPHA);
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> decoded(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr))
            << image.message;
        EXPECT_EQ(decoded, expected);
    }
}

TEST(PNG, Checksums) {
    EXPECT_EQ(PNG::crc32(bytesOf("IEND")), 0xAE426082);
    EXPECT_EQ(PNG::adler32(bytesOf("abc")), 0x024D0127);
    EXPECT_EQ(PNG::crc32({}), 0);
    EXPECT_EQ(PNG::adler32({}), 1);
    EXPECT_EQ(PNG::crc32(bytesOf("ND"), PNG::crc32(bytesOf("IE"))), 0xAE426082);

    // Long runs of high bytes push both Adler sums past the modulus many times over.
    std::vector<uint8_t> data(300000);
    for (size_t k = 0; k < data.size(); ++k) data[k] = uint8_t(255 - (k * 7919 % 13));
    EXPECT_EQ(PNG::crc32(data), ::crc32(0, data.data(), uInt(data.size())));
    EXPECT_EQ(PNG::adler32(data), ::adler32(1, data.data(), uInt(data.size())));
}

TEST(PNG, StoredStreamInflatesAtEveryBlockBoundary) {
    EXPECT_EQ(PNG::zlibStored({}),
              (std::vector<uint8_t>{0x78, 0x01, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 1}));
    for (const size_t size :
         {size_t(1), size_t(65534), size_t(65535), size_t(65536), size_t(131070), size_t(131071)}) {
        std::vector<uint8_t> data(size);
        for (size_t k = 0; k < size; ++k) data[k] = uint8_t(k * 31 + k / 256);
        const std::vector<uint8_t> stream = PNG::zlibStored(data);
        EXPECT_EQ(stream.size(), 2 + 5 * ((size + 65534) / 65535) + size + 4) << size;
        EXPECT_EQ(inflateWithZlib(stream, size), data) << size;
    }
}

TEST(PNG, WriteReplacesTheFileAndReportsFailures) {
    Screen screen(false);
    const fs::path folder = testDir();
    const fs::path path = folder / "screen.png";
    writeFile(path, std::string(600000, 'x'));  // longer than the PNG: must be replaced

    EXPECT_EQ(PNG::write(screen, path, 1), std::nullopt);
    EXPECT_EQ(readBytes(path), PNG::encode(screen, 1));

    const fs::path missing = folder / "no-such-folder" / "x.png";
    const std::optional<std::string> error = PNG::write(screen, missing, 1);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(missing.string()), std::string::npos) << *error;
    EXPECT_FALSE(fs::exists(missing));

    const std::optional<std::string> badScale = PNG::write(screen, folder / "scale0.png", 0);
    ASSERT_TRUE(badScale.has_value());
    EXPECT_NE(badScale->find("scale 0"), std::string::npos) << *badScale;
    EXPECT_FALSE(fs::exists(folder / "scale0.png"));
}
