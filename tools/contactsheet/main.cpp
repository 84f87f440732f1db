// contactsheet: draws the review pages of the game's content into a folder.
//   contactsheet FOLDER [KIND...]
// With no KIND every registered kind of page is drawn. The build's `contact-sheet` target runs
// it with <build>/contact-sheet. Exits with status 1 when a page could not be written and 2 on
// bad arguments.

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "ContactSheet.h"

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: contactsheet FOLDER [KIND...]\nkinds:");
        for (const PageKind& kind : pageKinds()) std::fprintf(stderr, " %s", kind.name.c_str());
        std::fprintf(stderr, "\n");
        return argc < 2 ? 2 : 0;
    }
    const std::string folder = argv[1];
    std::set<std::string> wanted(argv + 2, argv + argc);
    for (const std::string& name : wanted) {
        bool known = false;
        for (const PageKind& kind : pageKinds()) known = known || kind.name == name;
        if (!known) {
            std::fprintf(stderr, "contactsheet: no page kind '%s'\n", name.c_str());
            return 2;
        }
    }
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        std::fprintf(stderr, "contactsheet: cannot create %s: %s\n", folder.c_str(),
                     failure.message().c_str());
        return 1;
    }

    Sheet sheet(folder);
    for (const PageKind& kind : pageKinds()) {
        if (wanted.empty() || wanted.count(kind.name)) kind.make(sheet);
    }
    for (const std::string& error : sheet.errors)
        std::fprintf(stderr, "contactsheet: %s\n", error.c_str());
    return sheet.errors.empty() ? 0 : 1;
}
