// Asset preparation: every picture, generated texture, table and map the scenes read, made once at
// start-up.
#pragma once

#include <cstdint>
#include <string>

#include "core/demo.h"
#include "gfx/font.h"
#include "gfx/random.h"
#include "gfx/types.h"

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
// generated textures depend on the order in which they draw from `random`.
void prepare_assets(Buffers& buffers, Assets& assets, gfx::RandomState& random);

// Writes every prepared buffer to directory/<name>.bin (its bytes in memory) and a PNG preview
// of each picture-like one. Returns an empty string, or a line saying what could not be written.
std::string dump_assets(const std::string& directory, const Buffers& buffers, const Assets& assets);

}  // namespace core
