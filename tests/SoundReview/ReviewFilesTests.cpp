// The sound review's files: the WAV encoding, the spectrogram's picture, and the loudness table.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ReviewPage.h"
#include "Spectrogram.h"
#include "WavFile.h"

namespace {

// Reads `bytes` bytes at `at` as an unsigned little-endian number, the byte order of WAV headers,
// by shifting from the last byte down; 0x44, 0xAC reads as 44100.
int64_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    int64_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = v << 8 | b[at + static_cast<size_t>(k)];
    return v;
}

// Reads four bytes at `at` as a big-endian number, the order PNG uses for chunk lengths and image
// sizes.
int64_t be32(const std::vector<uint8_t>& b, size_t at) {
    return int64_t{b[at]} << 24 | int64_t{b[at + 1]} << 16 | int64_t{b[at + 2]} << 8 | b[at + 3];
}

}  // namespace

TEST(WavFile, SixteenBitMonoWithSamplesRoundedAndHeldAtFullScale) {
    const std::vector<uint8_t> wav = WavFile::encode({0.0f, 1.0f, -1.0f, 2.0f, -3.0f, 0.5f}, 44100);
    // Six 16-bit samples make a 12-byte data chunk after the 44-byte header; the RIFF size counts
    // all but its first eight bytes, 36 + 12.
    ASSERT_EQ(wav.size(), 44u + 12u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(le(wav, 4, 4), 36 + 12);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le(wav, 20, 2), 1);      // PCM
    EXPECT_EQ(le(wav, 22, 2), 1);      // mono
    EXPECT_EQ(le(wav, 24, 4), 44100);  // rate
    EXPECT_EQ(le(wav, 28, 4), 88200);  // bytes a second
    EXPECT_EQ(le(wav, 34, 2), 16);     // bits
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(le(wav, 40, 4), 12);
    // Samples are held to ±1 and scaled by 32767, so −3 gives −32767 rather than −32768, and 0.5 ×
    // 32767 = 16383.5 rounds to 16384.
    const int16_t expected[] = {0, 32767, -32767, 32767, -32767, 16384};
    // Casting to int16_t makes the stored two's-complement pattern read as a signed sample.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<int16_t>(le(wav, 44 + 2 * i, 2)), expected[i]) << "sample " << i;
}

TEST(Spectrogram, ATonesBrightestRowIsItsPitchAndSilenceStaysDark) {
    constexpr double rate = 44100;
    // 0.5 s of a 1 kHz sine, drawn on a 1 s scale.
    std::vector<float> tone(22050);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * double(i) / rate));
    // The sound fills only the first half of the 1 s scale, so its right-hand columns hold no
    // sound.
    const auto rows = Spectrogram::rows(tone, rate, 1.0);
    ASSERT_EQ(rows.size(), static_cast<size_t>(Spectrogram::height));
    const size_t columns = rows.front().size();
    EXPECT_EQ(columns, static_cast<size_t>((44100 + Spectrogram::hop - 1) / Spectrogram::hop));
    // Row r's lower edge lies at 40 Hz x (22050 / 40)^((height - r - 1) / height).
    const double share = std::log(1000.0 / 40) / std::log(22050.0 / 40);
    const auto pitchRow = static_cast<size_t>(Spectrogram::height - share * Spectrogram::height);
    for (size_t c : {size_t{10}, size_t{40}, size_t{70}}) {
        // Shades run from 0 to 239; the frequency lines' entries lie above them.
        size_t brightest = 0;
        // Entries of 240 and above are frequency lines, skipped so they cannot pass for the
        // brightest shade.
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r][c] < 240 && rows[r][c] > rows[brightest][c]) brightest = r;
        EXPECT_NEAR(static_cast<double>(brightest), static_cast<double>(pitchRow), 1) << c;
        EXPECT_GT(rows[brightest][c], 200) << "a half-scale tone is near the top of the scale";
    }
    // Past the sound's end, only the frequency lines (palette entries above the shades) show.
    for (const auto& row : rows)
        for (size_t c = columns - 10; c < columns; ++c) EXPECT_TRUE(row[c] == 0 || row[c] >= 240);
}

TEST(Spectrogram, ThePictureIsAnIndexedPNGOfTheRowsSize) {
    // The width follows the 0.5 s scale, 22050 samples' worth of columns, not the 4410 samples
    // given.
    const std::vector<uint8_t> png = Spectrogram::png(std::vector<float>(4410, 0.0f), 44100, 0.5);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(be32(png, 16), (22050 + Spectrogram::hop - 1) / Spectrogram::hop);
    EXPECT_EQ(be32(png, 20), Spectrogram::height);
    // Byte 24 is IHDR's bit depth and 25 its colour type, where 3 means each pixel indexes a
    // palette.
    EXPECT_EQ(png[24], 8);  // bits a pixel
    EXPECT_EQ(png[25], 3);  // palette colour
    // After the 8-byte signature, IHDR takes 4 length, 4 type, 13 data and 4 CRC bytes, ending at
    // 33, so the next chunk's type starts at 37.
    EXPECT_EQ(std::string(png.begin() + 37, png.begin() + 41), "PLTE");
}

TEST(ReviewPage, TheTableListsEverySoundAndTheSampledSoundsSpread) {
    ReviewPage::Row loud;
    loud.key = "smsd-003-Explosion";
    loud.sampled = true;
    loud.channels = 4;
    loud.loudness = -18.0;
    loud.weighted = -19.5;
    ReviewPage::Row quiet = loud;
    quiet.key = "smsd-011-Bounce";
    quiet.loudness = -25.5;
    quiet.weighted = -24.0;
    ReviewPage::Row tones;
    tones.key = "sond-005";
    tones.loudness = 0.0;  // louder than both, but not a sampled sound: not in the spread
    tones.weighted = 0.0;
    tones.lowestHz = 330;
    tones.highestHz = 988;
    // The spread is loudest minus quietest over the sampled rows only: 7.5 dB unweighted and 4.5
    // dB weighted. The tone row at 0 dB would change both if counted.
    const std::string table = ReviewPage::table({loud, quiet, tones});
    for (const char* text : {"smsd-003-Explosion", "smsd-011-Bounce", "sond-005", "330-988 Hz",
                             "unweighted: loudest -18.0 dB, quietest -25.5 dB, spread 7.5 dB",
                             "weighted: loudest -19.5 dB, quietest -24.0 dB, spread 4.5 dB"}) {
        EXPECT_NE(table.find(text), std::string::npos) << text << "\n" << table;
    }
    // The page links the sampled sound's WAV file and the sequence's PNG picture, each named by
    // its row's key.
    const std::string html = ReviewPage::html({loud, quiet, tones});
    for (const char* text : {"src=\"smsd-011-Bounce.wav\"", "src=\"sond-005.png\""})
        EXPECT_NE(html.find(text), std::string::npos) << text;
}
