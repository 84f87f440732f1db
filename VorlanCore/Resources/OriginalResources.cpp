/*
 * Exposes each of the four linked-in byte arrays as a vector, copied on the first call to its
 * accessor and returned by reference from then on.
 */
#include "Resources/OriginalResources.h"

#include <cstddef>

// Defined in the sources that the resource compiler generates, one per image.
extern const unsigned char vorlanImageApp[];
extern const size_t vorlanImageAppSize;
extern const unsigned char vorlanImageSounds[];
extern const size_t vorlanImageSoundsSize;
extern const unsigned char vorlanImageChicago12[];
extern const size_t vorlanImageChicago12Size;
extern const unsigned char vorlanImageGeneva9[];
extern const size_t vorlanImageGeneva9Size;

namespace {
// Copies size bytes starting at bytes; a size of zero gives an empty vector.
std::vector<uint8_t> copy(const unsigned char* bytes, size_t size) { return {bytes, bytes + size}; }
}  // namespace

const std::vector<uint8_t>& OriginalResources::app() {
    // A function-local static is initialised once, thread-safely under C++11, so every call
    // returns the same vector and references to it stay valid for the life of the process.
    static const std::vector<uint8_t> image = copy(vorlanImageApp, vorlanImageAppSize);
    return image;
}

const std::vector<uint8_t>& OriginalResources::sounds() {
    static const std::vector<uint8_t> image = copy(vorlanImageSounds, vorlanImageSoundsSize);
    return image;
}

const std::vector<uint8_t>& OriginalResources::chicago12() {
    static const std::vector<uint8_t> image = copy(vorlanImageChicago12, vorlanImageChicago12Size);
    return image;
}

const std::vector<uint8_t>& OriginalResources::geneva9() {
    static const std::vector<uint8_t> image = copy(vorlanImageGeneva9, vorlanImageGeneva9Size);
    return image;
}
