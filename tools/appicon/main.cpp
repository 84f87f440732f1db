// appicon: writes the program's icon (see AppIcon.h) into an icon theme's folder layout.
//   appicon FOLDER NAME
// writes FOLDER/<n>x<n>/apps/NAME.png for every installed size. The build runs it into
// <build>/packaging/icons/hicolor with the application's id as NAME. Exits with status 1 when an
// icon cannot be drawn or written and 2 on bad arguments.

#include <cstdio>
#include <filesystem>
#include <string>

#include "AppIcon.h"
#include "Headless/PNG.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: appicon FOLDER NAME\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::string name = argv[2];
    const ResourceManager resources;
    for (const int64_t size : AppIcon::installedSizes) {
        const auto icon = AppIcon::draw(resources, size);
        if (!icon) {
            std::fprintf(stderr, "appicon: %s\n", icon.error().c_str());
            return 1;
        }
        const std::string side = std::to_string(size);
        const std::filesystem::path dir = folder / (side + "x" + side) / "apps";
        std::error_code ignored;  // a folder that cannot be made shows as the write's failure
        std::filesystem::create_directories(dir, ignored);
        const std::vector<uint8_t> bytes = PNG::encodeRGBA(size, size, icon.value().pixels);
        if (const auto error = PNG::writeFile(dir / (name + ".png"), bytes)) {
            std::fprintf(stderr, "appicon: %s\n", error->c_str());
            return 1;
        }
    }
    return 0;
}
