// rezc, the resource compiler: compiles the game's content under assets/ into the resource
// images the program embeds, and the names its labels give into a C++ header. The build runs
// it as
//   rezc --assets <assets folder> --out <output folder> --header <header path>
// and it exits with status 1 (writing nothing) after listing every error it found.

#include <algorithm>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>

#include "AssetCompiler.h"
#include "Names.h"
#include "SoundsFormat.h"
#include "SourceFormat.h"

namespace {

int usage(int status) {
    std::ostream& out = status == 0 ? std::cout : std::cerr;
    out << "usage: rezc --assets FOLDER --out FOLDER [--header FILE] [--wav FOLDER]\n"
           "  --header  also write the names the sources' labels give as a C++ header, one "
           "namespace\n"
           "            a group (a label is \"@name\" on the line that defines the thing it "
           "names:\n"
           "            'shape 4 @crystal', 'sampled 2 @shot ...', 'tones 2 @shot', and in "
           ".fields,\n"
           "            below 'names GROUP [index]', a resource, record or field line)\n"
           "  --wav     also write every sampled sound and tone sequence as a WAV file, for "
           "review\n\n"
           "source formats:\n";
    for (const SourceFormat& format : sourceFormats())
        out << "  " << format.extension << "  " << format.summary << "\n";
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets, out, header, wav;
    const std::pair<std::string, std::string*> options[] = {
        {"--assets", &assets}, {"--out", &out}, {"--header", &header}, {"--wav", &wav}};
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument == "--help" || argument == "-h") return usage(0);
        const auto option =
            std::find_if(std::begin(options), std::end(options),
                         [&](const auto& entry) { return entry.first == argument; });
        if (option == std::end(options) || k + 1 >= argc) {
            std::cerr << "rezc: unknown argument '" << argument << "'\n";
            return usage(2);
        }
        *option->second = argv[++k];
    }
    if (assets.empty() || out.empty()) return usage(2);

    Diagnostics diagnostics;
    ImageSet images;
    compileAssets(assets, images, diagnostics);
    std::vector<OutputFile> files;
    if (!diagnostics.failed()) files = buildOutputs(images, diagnostics);
    if (!diagnostics.failed()) writeOutputs(out, files, diagnostics);
    if (!diagnostics.failed() && !header.empty()) {
        const std::string text = namesHeader(images.names());
        writeIfChanged(header, std::vector<uint8_t>(text.begin(), text.end()), diagnostics);
    }
    if (!diagnostics.failed() && !wav.empty()) writeSoundReview(images, wav, diagnostics);
    for (const std::string& message : diagnostics.messages)
        std::cerr << "rezc: " << message << "\n";
    return diagnostics.failed() ? 1 : 0;
}
