#pragma once
// The resource compiler's source formats. Each format lives in its own module: one function
// that turns a source file into resources (and, for fonts, raw font records) in an ImageSet.
// The compiler picks the module by the file's extension from the table in SourceFormats.def;
// adding a format is one line there plus the module's own files.

#include <filesystem>
#include <string>
#include <vector>

#include "Diagnostics.h"
#include "ImageSet.h"

struct SourceFile {
    std::string name;            // the path below assets/, as messages show it: "app/WPRM.fields"
    std::filesystem::path path;  // the full path, for modules that read companion files
    std::string text;            // the whole file
};

// Compiles one source. Problems go to the diagnostics with the file's name and line; the module
// goes on past an error when it can, so one run reports as much as possible.
using CompileFunction = void (*)(const SourceFile& source, ImageSet& images,
                                 Diagnostics& diagnostics);

struct SourceFormat {
    std::string extension;  // with the dot: ".fields"
    std::string summary;    // what the format holds, for --help
    CompileFunction compile;
};

// Every registered format, in the order of SourceFormats.def.
const std::vector<SourceFormat>& sourceFormats();

// The format for a file, by its extension; null when none is registered (such files are data
// read by another source, licences or notes, and the compiler passes them over).
const SourceFormat* formatFor(const std::filesystem::path& file);
