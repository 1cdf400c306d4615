// Asset preparation: every picture, generated texture, table and map the scenes read, made once at
// start-up.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/buffers.h"
#include "gfx/font.h"
#include "gfx/random.h"
#include "gfx/types.h"
#include "platform/platform.h"

namespace core {

// The picture slots. The tex_* textures are composed from their pictures; the img_* slots hold
// a picture as decoded, which is why those files must have exactly a texture's or a screen's
// size.
struct Assets {
    gfx::Font font;
    gfx::Texture* tex_gandzia = nullptr;   // drawn by no scene
    gfx::Texture* tex_gandzia2 = nullptr;  // drawn by no scene
    gfx::Texture* tex_plamy = nullptr;
    gfx::Texture* tex_palma = nullptr;  // drawn by no scene
    gfx::Texture* tex_sun = nullptr;
    gfx::Texture* tex_logo_sharp = nullptr;  // the unblurred logo, kept but unused
    gfx::Texture* tex_logo = nullptr;
    gfx::Texture* tex_p3 = nullptr;
    gfx::Texture* img_p1 = nullptr;
    gfx::Texture* tex_forestmo = nullptr;
    gfx::Texture* tex_forestti = nullptr;
    gfx::Texture* tex_forestru = nullptr;
    gfx::Texture* img_mog = nullptr;
    gfx::Texture* img_rud = nullptr;
    gfx::Texture* img_tib = nullptr;
    gfx::ScreenBuffer* img_wmogr = nullptr;
    gfx::ScreenBuffer* img_ufoflow = nullptr;
    std::uint16_t point_count = 0;
};

// Fills the (allocated, zero-filled) buffers and the picture slots, in a fixed order: the
// generated textures depend on the order in which they draw from `random`. A missing or bad
// data file ends the start-up with its console line.
void prepare_assets(platform::Platform& platform, Buffers& buffers, Assets& assets,
                    gfx::RandomState& random);

// One prepared buffer as a dump writes it: NAME.bin holds its bytes as they are in memory, and
// NAME.png a preview of picture-like ones.
struct DumpItem {
    enum class Preview {
        kNone,
        kBgrx,      // pixels of four bytes: blue, green, red, ignored
        kGrey,      // one byte a pixel
        kCoordMap,  // two bytes an entry: the first shown as red, the second as green
    };
    std::string name;
    std::span<const std::uint8_t> bytes;
    Preview preview = Preview::kNone;
    int width = 0, height = 0;
    std::size_t pitch = 0;  // bytes from row to row
};

// Every prepared buffer, in the order a dump writes them.
std::vector<DumpItem> dump_items(const Buffers& buffers, const Assets& assets);

}  // namespace core
