/*
 * Declares each compile function, then builds the table, by expanding SourceFormats.def twice
 * under different REZC_FORMAT definitions, so both always list the same formats in the same order.
 */
#include "SourceFormat.h"

#define REZC_FORMAT(extension, function, summary) \
    void function(const SourceFile& source, ImageSet& images, Diagnostics& diagnostics);
#include "SourceFormats.def"
#undef REZC_FORMAT

const std::vector<SourceFormat>& sourceFormats() {
    static const std::vector<SourceFormat> table = {
#define REZC_FORMAT(extension, function, summary) {extension, summary, &function},
#include "SourceFormats.def"
#undef REZC_FORMAT
    };
    return table;
}

const SourceFormat* formatFor(const std::filesystem::path& file) {
    // Only the last extension counts ("a.b.fields" gives ".fields"), and matching is
    // case-sensitive, so ".FIELDS" finds no format.
    const std::string extension = file.extension().string();
    for (const SourceFormat& format : sourceFormats()) {
        if (format.extension == extension) return &format;
    }
    return nullptr;
}
