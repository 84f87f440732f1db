// rezc, the resource compiler: compiles the game's content under assets/ into the resource
// images the program embeds. The build runs it as
//   rezc --assets <assets folder> --out <output folder>
// and it exits with status 1 (writing nothing) after listing every error it found.

#include <iostream>
#include <string>

#include "AssetCompiler.h"
#include "SoundsFormat.h"
#include "SourceFormat.h"

namespace {

int usage(int status) {
    std::ostream& out = status == 0 ? std::cout : std::cerr;
    out << "usage: rezc --assets FOLDER --out FOLDER [--wav FOLDER]\n"
           "  --wav  also write every sampled sound and tone sequence as a WAV file, for review\n\n"
           "source formats:\n";
    for (const SourceFormat& format : sourceFormats()) out << "  " << format.extension << "  " << format.summary << "\n";
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets, out, wav;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument == "--help" || argument == "-h") return usage(0);
        if ((argument == "--assets" || argument == "--out" || argument == "--wav") && k + 1 < argc) {
            (argument == "--assets" ? assets : argument == "--out" ? out : wav) = argv[++k];
        } else {
            std::cerr << "rezc: unknown argument '" << argument << "'\n";
            return usage(2);
        }
    }
    if (assets.empty() || out.empty()) return usage(2);

    Diagnostics diagnostics;
    ImageSet images;
    compileAssets(assets, images, diagnostics);
    std::vector<OutputFile> files;
    if (!diagnostics.failed()) files = buildOutputs(images, diagnostics);
    if (!diagnostics.failed()) writeOutputs(out, files, diagnostics);
    if (!diagnostics.failed() && !wav.empty()) writeSoundReview(images, wav, diagnostics);
    for (const std::string& message : diagnostics.messages) std::cerr << "rezc: " << message << "\n";
    return diagnostics.failed() ? 1 : 0;
}
