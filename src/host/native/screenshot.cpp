// F12's pictures, saved by the first free number.
#include "host/native/screenshot.h"

#include <sys/stat.h>

#include <cstdio>

#include "host/native/png_file.h"

namespace host {

namespace {

bool file_exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string free_screenshot_name(const std::string& dir) {
    for (int i = 1; i <= 9999; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "sunrise-%04d", i);
        const std::string base = dir + "/" + name;
        if (!file_exists(base + ".png") && !file_exists(base + "-scaled.png")) return base;
    }
    return {};
}

void screenshot_not_saved(const std::string& dir) {
    std::fprintf(stderr, "sunrise: screenshot not saved in %s\n", dir.c_str());
}

void save_screenshot(const std::string& dir, const Picture& picture, const std::uint8_t* scaled,
                     int w, int h, std::size_t pitch) {
    const std::string base = free_screenshot_name(dir);
    if (base.empty()) {
        std::fprintf(stderr,
                     "sunrise: screenshot not saved: sunrise-0001 to sunrise-9999 are all "
                     "taken in %s\n",
                     dir.c_str());
        return;
    }
    // Neither file replaces one that is there, even one that appeared since the name was
    // chosen; a pair that cannot be written whole is not written at all.
    const bool native =
        write_png(base + ".png", picture.bgrx.data(), picture.width, picture.height,
                  std::size_t(picture.width) * 4, PngSource::kBgrx, PngExisting::kKeep);
    const bool big = native && write_png(base + "-scaled.png", scaled, w, h, pitch,
                                         PngSource::kBgrx, PngExisting::kKeep);
    if (native && !big) std::remove((base + ".png").c_str());
    if (big)
        std::fprintf(stderr, "sunrise: screenshot %s.png and %s-scaled.png\n", base.c_str(),
                     base.c_str());
    else
        screenshot_not_saved(dir);
}

}  // namespace host
