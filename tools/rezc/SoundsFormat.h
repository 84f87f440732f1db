#pragma once
// The "sound" source format's review aid. The format itself (SoundsFormat.cpp) turns recipes
// under assets/sounds/ into SMSD sampled sounds in the `sounds` image and SOND tone sequences in
// the `app` image; this writes both kinds back out as WAV files, so that a person can listen to
// them and check them with sox. The compiler calls it for `rezc --wav FOLDER`.

#include <filesystem>

#include "Diagnostics.h"
#include "ImageSet.h"

// Writes one WAV file per SMSD resource of the `sounds` image (its samples as stored, 8-bit
// unsigned, mono, at 22,255 Hz: "smsd-001-Crystal.wav") and one per SOND resource of the `app`
// image (the tone sequence played the way the game's square-wave synthesiser plays it, at full
// volume: "sond-001.wav") into `folder`, which is created when missing. Problems (a folder that
// cannot be made, a file that cannot be written) go to the diagnostics.
void writeSoundReview(const ImageSet& images, const std::filesystem::path& folder,
                      Diagnostics& diagnostics);
