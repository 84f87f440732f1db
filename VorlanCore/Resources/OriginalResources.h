#pragma once
// OriginalResources: the four images the program carries inside itself, compiled from assets/
// by the resource compiler at build time and linked in as byte arrays.
//   app        resource-fork image: the game's tables, shapes, pictures, tone sequences, fonts
//   sounds     resource-fork image: the sampled sounds
//   chicago12  a raw bitmap font record (not a resource fork): the 12-point system font
//   geneva9    a raw bitmap font record: the 9-point font
// A font record is empty until the fonts are authored; its users must cope with that. Each array
// is copied into its vector once, on first use, and kept for the life of the process.

#include <cstdint>
#include <vector>

struct OriginalResources {
    static const std::vector<uint8_t>& app();
    static const std::vector<uint8_t>& sounds();
    static const std::vector<uint8_t>& chicago12();
    static const std::vector<uint8_t>& geneva9();
};
