#pragma once
// The resource compiler's run: every source under assets/ into an ImageSet, then the ImageSet
// into the files the build embeds.
//
// Output files (in the output folder):
//   app.rsrc, sounds.rsrc          the two resource-fork images
//   chicago12.font, geneva9.font   the two raw font records (empty until a source sets them)
//   EmbeddedApp.cpp, ...           one C++ source per image, defining the byte array and its
//                                  size that OriginalResources reads (vorlanImageApp,
//                                  vorlanImageAppSize, ...)
// A file whose contents would not change is left alone, so an unchanged image is not compiled
// again. The header of names (Names.h) is written the same way, to the path the build gives.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Diagnostics.h"
#include "ImageSet.h"

// Compiles every file under `assets` whose extension has a registered format, in the order of
// their paths (so duplicate-definition messages are stable).
void compileAssets(const std::filesystem::path& assets, ImageSet& images, Diagnostics& diagnostics);

struct OutputFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The images and their embedding sources; errors (an image that cannot be laid out) go to the
// diagnostics.
std::vector<OutputFile> buildOutputs(const ImageSet& images, Diagnostics& diagnostics);

// A C++ source defining `symbol` (the bytes) and `symbol`Size, with a header comment.
std::string embeddedSource(const std::string& symbol, const std::string& description,
                           const std::vector<uint8_t>& bytes);

// Writes the files into `folder` (created when missing), skipping those already up to date.
void writeOutputs(const std::filesystem::path& folder, const std::vector<OutputFile>& files,
                  Diagnostics& diagnostics);

// Writes `bytes` to `path`, creating its folder when missing, unless the file already holds
// exactly them: an unchanged output keeps its time stamp, so nothing that depends on it is
// built again.
void writeIfChanged(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                    Diagnostics& diagnostics);
