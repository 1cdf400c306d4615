// The building blocks of the scenes and the call forms they are written in.
#include "show/blocks.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "fx/blend.h"
#include "fx/combine.h"
#include "fx/rotozoom.h"
#include "gfx/tiles.h"

namespace show {

namespace {

// Where keep_at_hand leaves what it read, so that the reads are made.
volatile unsigned at_hand_sum;

constexpr int kScreenWidth = gfx::ScreenBuffer::kWidth;
constexpr int kScreenHeight = gfx::ScreenBuffer::kHeight;

// One value serves both axes for pivot, offset, scale and size, so the square turns evenly; a
// scale of 256 is natural size.
fx::RotationParams square_rotation(std::int16_t angle, std::int16_t size, std::int16_t pivot,
                                   std::int16_t offset) {
    fx::RotationParams params;
    params.pivot_x = params.pivot_y = pivot;
    params.angle = angle;
    params.offset_x = params.offset_y = offset;
    params.scale_x = params.scale_y = 256;
    params.width = params.height = size;
    params.stride = 256;
    return params;
}

// Rotation with natural scale into a square of `size` pixels at (x, y) of the destination, the
// square's pixel (pivot, pivot) showing texel (pivot + offset, pivot + offset).
void rotate_square(const gfx::Texture& texture, gfx::Texture& destination, std::int16_t angle,
                   std::int16_t size, std::int16_t pivot, std::int16_t offset, int x, int y) {
    fx::RotationParams params = square_rotation(angle, size, pivot, offset);
    fx::draw_rotated_texture(texture, destination, x, y, params);
}

// A sprite copied where its texels are not black.
fx::SpriteParams keyed_copy(std::uint16_t zoom_x, std::uint16_t zoom_y, std::int16_t centre_x,
                            std::int16_t centre_y) {
    fx::SpriteParams params;
    params.zoom_x = zoom_x;
    params.zoom_y = zoom_y;
    params.centre_x = centre_x;
    params.centre_y = centre_y;
    params.key_colour = 0x000000;
    params.pixel_op = fx::PixelOp::kCopyKeyed;
    return params;
}

// `rotation` says how the texture is turned into the square at (x, y) of the scratch layout,
// `params` how that layout is zoomed and placed on the screen, and `band` which rows are drawn.
// `scratch` is taken as const because bands that may run at the same time all pass the same one.
void sprite_turned_square(const gfx::Texture& texture, const gfx::Texture& scratch,
                          std::int16_t angle, std::int16_t size, std::int16_t pivot,
                          std::int16_t offset, int x, int y, gfx::ScreenBuffer& target,
                          std::uint16_t zoom_x, std::uint16_t zoom_y, std::int16_t centre_x,
                          std::int16_t centre_y, fx::ScreenBand band) {
    fx::RotationParams rotation = square_rotation(angle, size, pivot, offset);
    fx::SpriteParams params = keyed_copy(zoom_x, zoom_y, centre_x, centre_y);
    fx::draw_turned_sprite(texture, scratch, x, y, rotation, target, params, band);
}

// Calls draw(band) for bands of screen rows that cover the screen, spread over the threads: two
// bands a thread, as the pictures seldom fill every row alike.
template <class Draw>
void in_bands(const gfx::Strips& strips, const Draw& draw) {
    // A single thread gets the whole screen as one band; four threads get eight. Bands may run at
    // the same time, so `draw` must write only to rows of the band it is given.
    const int count = strips.threads() == 1 ? 1 : 2 * strips.threads();
    strips.run(count, [&](int k) {
        const gfx::Share rows = gfx::share(kScreenHeight, count, k);
        draw(fx::ScreenBand{rows.begin, rows.end});
    });
}

}  // namespace

// Pixel 128 of a 256 square shows texel 128, so the whole texture turns about its middle.
void sprite_turned_full(const gfx::Texture& texture, const gfx::Texture& scratch,
                        std::int16_t angle, gfx::ScreenBuffer& target, std::uint16_t zoom_x,
                        std::uint16_t zoom_y, std::int16_t centre_x, std::int16_t centre_y,
                        const gfx::Strips& strips) {
    in_bands(strips, [&](fx::ScreenBand band) {
        sprite_turned_square(texture, scratch, angle, 256, 128, 0, 0, 0, target, zoom_x, zoom_y,
                             centre_x, centre_y, band);
    });
}

// A 128 square placed at (64, 64) whose pixel 64 shows texel 64 + 64 = 128: the same turning point
// as sprite_turned_full, but only the middle of the picture is turned and drawn.
void sprite_turned_centre(const gfx::Texture& texture, const gfx::Texture& scratch,
                          std::int16_t angle, gfx::ScreenBuffer& target, std::uint16_t zoom_x,
                          std::uint16_t zoom_y, std::int16_t centre_x, std::int16_t centre_y,
                          const gfx::Strips& strips) {
    in_bands(strips, [&](fx::ScreenBand band) {
        sprite_turned_square(texture, scratch, angle, 128, 64, 64, 64, 64, target, zoom_x, zoom_y,
                             centre_x, centre_y, band);
    });
}

// Drawn in one call on the calling thread, without bands. The key colour is black whatever `op`
// is, and `op` decides what becomes of the other texels.
void sprite(const gfx::Texture& texture, gfx::ScreenBuffer& target, std::uint16_t zoom_x,
            std::uint16_t zoom_y, std::int16_t centre_x, std::int16_t centre_y, fx::PixelOp op) {
    fx::SpriteParams params;
    params.zoom_x = zoom_x;
    params.zoom_y = zoom_y;
    params.centre_x = centre_x;
    params.centre_y = centre_y;
    params.key_colour = 0x000000;
    params.pixel_op = op;
    fx::draw_scaled_sprite(texture, target, params);
}

// The same square as sprite_turned_full, but left in `destination` for the caller instead of being
// drawn to a screen.
void rotate_full(const gfx::Texture& texture, gfx::Texture& destination, std::int16_t angle) {
    rotate_square(texture, destination, angle, 256, 128, 0, 0, 0);
}

// The same square as sprite_turned_centre; the pixels of `destination` outside 64 to 191 on either
// axis are not part of it.
void rotate_centre(const gfx::Texture& texture, gfx::Texture& destination, std::int16_t angle) {
    rotate_square(texture, destination, angle, 128, 64, 64, 64, 64);
}

// The pivot 32 lies one past the last pixel of the 32 square, so the tile turns about its corner
// and not about its middle.
void rotate_small(const gfx::Texture& texture, gfx::Texture& destination, std::int16_t angle) {
    rotate_square(texture, destination, angle, 32, 32, 32, 0, 0);
}

void kaleidoscope_layer(const gfx::Texture& tile, gfx::Texture& scratch_a,
                        gfx::ScreenBuffer& target, std::uint16_t t) {
    // The angle moves one step every four ticks. The turned tile must be in scratch_a before
    // mirror_tile spreads it over the screen.
    rotate_small(tile, scratch_a, std::int16_t(t >> 2));
    // The tile is 32 x 32, but its rows are 256 pixels apart because it sits in a corner of a
    // whole texture.
    gfx::mirror_tile(scratch_a.bytes.data(), target.bytes.data(), 32, 32, 256, kScreenWidth,
                     kScreenHeight);
}

// Added to what `target` already holds, so the layers beneath it have to be drawn first.
void glow_layer(const gfx::Texture& light, gfx::ScreenBuffer& target) {
    sprite(light, target, 305, 305, 288, 103, fx::PixelOp::kAddKeyed);
}

void logo_layer(const gfx::Texture& logo, const gfx::Texture& scratch_a, gfx::ScreenBuffer& target,
                std::uint16_t t, const gfx::Strips& strips) {
    // The zooms read the table at twice the speed of the angle: they repeat every 128 ticks, the
    // angle every 256. The vertical zoom reads 64 entries, a quarter period, ahead of the
    // horizontal one, so the logo stretches one way and then the other. A table value of 100 gives
    // a zoom of 50 + 190 = 240.
    const unsigned t2 = unsigned(t) * 2;
    sprite_turned_full(logo, scratch_a, std::int16_t(s8(t) >> 3), target,
                       std::uint16_t((s8(t2) >> 1) + 190), std::uint16_t((s8(t2, 64) >> 1) + 190),
                       160, 100, strips);
}

// Each of the six pointers is dereferenced here, so the assets must be loaded before this is
// called.
WallPictures wall_pictures(const core::Assets& a) {
    return {*a.tex_forestmo, *a.tex_forestru, *a.tex_forestti, *a.img_mog, *a.img_rud, *a.img_tib};
}

// True for eight ticks out of every sixteen: 8 to 15, 24 to 31 and so on. Within such a run the
// ring turns at each tick it is asked about.
bool echo_ring_turns(std::uint16_t t) {
    return (t & 8) != 0;
}

// The front goes to the back and the rest move up: 4, 5, 6, 7 becomes 5, 6, 7, 4. The screen drawn
// last is then ring[3], and the one left alone longest comes to the front to be drawn over.
void turn_echo_ring(EchoRing& ring) {
    std::rotate(ring.begin(), ring.begin() + 1, ring.end());
}

void photo_wall(const WallPictures& pictures, EchoRing& ring, const WorkScreens& work_screen,
                const gfx::Texture& scratch_a, std::uint16_t t, bool draw,
                const gfx::Strips& strips) {
    // The ring turns even when the frame is not drawn, so that skipped frames leave it where drawn
    // ones would.
    if (echo_ring_turns(t)) turn_echo_ring(ring);
    if (!draw) return;
    gfx::ScreenBuffer& target = *work_screen[ring[0]];

    struct Photo {
        const gfx::Texture& picture;
        int angle, zoom_x, zoom_y;
        std::int16_t centre_x, centre_y;
    };
    // `v` runs through the table twice as fast as `u`: at t = 200, u is 200 and v is 400 - 256 =
    // 144. The lower row takes its angle and both zooms from `u`, with the vertical zoom 64
    // entries ahead, so those pictures change shape. The upper row zooms by `v` alike on both axes
    // and keeps its proportions.
    const unsigned u = t & 0xFF;
    const unsigned v = (unsigned(t) * 2) & 0xFF;
    // The lower row reads S8[u + 96] and S8[u + 128], which would pass the table's 320 entries
    // for u from 224 and 192: the periodic entry S8[(u + offset) mod 256] is read instead, the
    // same value wherever the index stays inside the table.
    const Photo photos[] = {
        {pictures.forestmo, s8(u) >> 4, (s8(u) >> 3) + 300, (s8(u, 64) >> 3) + 300, 60, 170},
        {pictures.forestru, s8(u, 32) >> 4, (s8(u, 32) >> 3) + 300, (s8(u + 96) >> 3) + 300, 160,
         170},
        {pictures.forestti, s8(u, 64) >> 4, (s8(u, 64) >> 3) + 300, (s8(u + 128) >> 3) + 300, 260,
         170},
        {pictures.mog, s8(t + 128u) >> 4, (s8(v + 128) >> 2) + 400, (s8(v + 128) >> 2) + 400, 60,
         90},
        {pictures.rud, s8(t + 32u) >> 4, (s8(v + 32) >> 2) + 400, (s8(v + 32) >> 2) + 400, 160, 90},
        {pictures.tib, s8(t + 64u) >> 4, (s8(v + 64) >> 2) + 400, (s8(v + 64) >> 2) + 400, 260, 90},
    };
    // Each band of rows cleared and then given the six pictures in their order: as a stack, so
    // that what a later picture covers is not fetched from an earlier one.
    in_bands(strips, [&](fx::ScreenBand band) {
        // Only the band's own rows are cleared, in one stretch, since rows follow each other
        // kPitch bytes apart. Clearing more could wipe what another band has already drawn.
        std::memset(target.row(band.top), 0,
                    std::size_t(band.bottom - band.top) * gfx::ScreenBuffer::kPitch);
        // Built anew in each band, so no two threads share it. The sources are pointers to the
        // pictures, which must stay in place until the drawing is done.
        std::array<fx::TurnedSprite, sizeof(photos) / sizeof(photos[0])> stack;
        for (std::size_t i = 0; i < stack.size(); ++i) {
            const Photo& photo = photos[i];
            stack[i].source = &photo.picture;
            stack[i].rotation = square_rotation(std::int16_t(photo.angle), 256, 128, 0);
            stack[i].params = keyed_copy(std::uint16_t(photo.zoom_x), std::uint16_t(photo.zoom_y),
                                         photo.centre_x, photo.centre_y);
        }
        fx::draw_turned_sprite_stack(stack, scratch_a, target, band);
    });
}

// The biases follow the place in the ring, not the age of the picture. When each turn is followed
// by a drawing, ring[0] is the newest, ring[3] the one before it and ring[1] the oldest, so the
// most recent echo gets bias 30 and the oldest 10.
void echo_combine(const EchoRing& ring, const WorkScreens& work_screen, gfx::ScreenBuffer& target) {
    // An add is an add above bias 0; the four in one pass.
    const fx::BiasedScreen echoes[] = {{work_screen[ring[0]], 0},
                                       {work_screen[ring[1]], 10},
                                       {work_screen[ring[2]], 20},
                                       {work_screen[ring[3]], 30}};
    // kDestination adds onto what `target` holds, so the target must already contain the picture
    // the echoes go over.
    fx::add_screens_above_biases(echoes, 4, target, fx::AddOnto::kDestination);
}

// Each call reads one byte in every 64 of one thirty-second of each block, so 32 ticks in a row go
// over all of it at a small cost per frame. For a block of 262144 bytes that is a slice of 8192
// bytes and 128 reads.
void keep_at_hand(std::initializer_list<std::span<const std::uint8_t>> blocks, std::uint16_t t) {
    constexpr std::size_t kSlices = 32, kLine = 64;
    const std::size_t slice = t % kSlices;
    unsigned sum = 0;
    for (std::span<const std::uint8_t> block : blocks) {
        const std::size_t from = block.size() * slice / kSlices;
        // The same formula as `from` with the next slice, so neighbouring slices meet without a
        // gap even when the size is no multiple of 32. An empty block gives an empty range.
        const std::size_t to = block.size() * (slice + 1) / kSlices;
        for (std::size_t i = from; i < to; i += kLine) sum += block[i];
    }
    at_hand_sum = sum;
}

void keep_photo_wall_at_hand(const core::Buffers& b, const core::Assets& a, std::uint16_t t) {
    const WallPictures w = wall_pictures(a);
    keep_at_hand({w.forestmo.bytes, w.forestru.bytes, w.forestti.bytes, w.mog.bytes, w.rud.bytes,
                  w.tib.bytes, b.work_screen[4]->bytes, b.work_screen[5]->bytes,
                  b.work_screen[6]->bytes, b.work_screen[7]->bytes, b.gen_texture[2]->bytes},
                 t);
}

// Each corner of the grid gets the sum of three polar fields, each seen from its own moving
// centre: entry[0] sums the depths, entry[1] the angles. reference::distortion_grid states the
// same sums one corner at a time, so a change to the offsets or the sums belongs in both.
void distortion_grid(fx::UVGrid& grid, std::uint16_t t, std::int16_t depth_constant) {
    // The three centres' offsets are the same for every corner. t is shifted logically; -t is
    // the 16-bit negation, whose value mod 512 is that of the negated 32-bit value.
    const unsigned slow = (t >> 2) & 0x1FF;
    // The three indices go round the 512 entries in 2048, 1024 and 512 ticks, the last one
    // backwards. At t = 1026 they are 256, 1 and 510.
    const unsigned mid = (t >> 1) & 0x1FF;
    const unsigned back = (0u - t) & 0x1FF;
    const int x1 = s16(slow) >> 12, y1 = s16(slow, 128) >> 11;
    const int x2 = s16(mid) >> 11, y2 = s16(mid, 128) >> 10;
    const int x3 = s16(back) >> 10, y3 = s16(back, 128) >> 11;
    // Moves every corner's first coordinate on by one every two ticks, on top of the fields.
    const unsigned u_base = t >> 1;
    constexpr int kColumns = fx::UVGrid::kColumns;
    const int offset_x[3] = {x1, x2, x3}, offset_y[3] = {y1, y2, y3};
    // The three fields a row of corners at a time.
    std::int16_t xs[3][kColumns];
    // A corner's x does not depend on its row, so the three lists are made once. Corners are 8
    // apart with 0 at column 14: column 0 stands at 112, before the centre's offset is added.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < kColumns; ++i) xs[k][i] = std::int16_t(8 * (14 - i) + offset_x[k]);
    for (int j = 0; j < fx::UVGrid::kRows; ++j) {
        const int y = 8 * (20 - j);
        fx::PolarBytes p[3][kColumns];
        for (int k = 0; k < 3; ++k)
            fx::polar_row_bytes(xs[k], std::int16_t(y + offset_y[k]), depth_constant, p[k]);
        for (int i = 0; i < kColumns; ++i) {
            std::uint8_t* entry = grid.entry(i, j);
            // The sum is kept modulo 256, so a coordinate that passes the end comes round again: a
            // base of 10 with depths 100, 90 and 80 makes 280, stored as 24.
            entry[0] =
                std::uint8_t(u_base + unsigned(p[0][i].depth + p[1][i].depth + p[2][i].depth));
            entry[1] = std::uint8_t(p[0][i].angle + p[1][i].angle + p[2][i].angle);
        }
    }
}

// The 128 lifts the signed table value to 0 or more: -128 gives 0, 0 gives 512 and 127 gives 1020.
std::int16_t pulsing_depth(std::uint16_t t) {
    return std::int16_t((s8(t) + 128) * 4);
}

// A view of the caller's bytes, not a copy: they must be large enough for a whole UVGrid and
// outlive the reference. The assertion holds the type to an alignment of 1, without which not
// every byte address would do.
fx::UVGrid& as_uv_grid(std::uint8_t* distortion_grid) {
    static_assert(alignof(fx::UVGrid) == 1);
    return *reinterpret_cast<fx::UVGrid*>(distortion_grid);
}

// The map names, for each pixel of one tile, the texel it shows. The tile is built in scratch_b
// and then mirrored over the whole screen, so scratch_b's earlier content is lost.
void small_tunnel(const fx::SmallPolarMap& map, const gfx::Texture& texture,
                  gfx::Texture& scratch_b, gfx::ScreenBuffer& target, std::uint16_t t) {
    constexpr int kWidth = fx::SmallPolarMap::kWidth, kHeight = fx::SmallPolarMap::kHeight;
    const unsigned advance = unsigned(t) * 2;
    const std::uint8_t* entry = map.bytes.data();
    std::uint8_t* out = scratch_b.bytes.data();
    for (int i = 0; i < kWidth * kHeight; ++i, entry += 2, out += 4) {
        const std::uint8_t column = entry[0];
        // The texture runs by two rows a tick and wraps at 256 through the byte: an entry of 250
        // at t = 5 reads row 260 - 256 = 4.
        const std::uint8_t row = std::uint8_t(entry[1] + advance);
        std::memcpy(out, texture.at(column, row), 4);
    }
    // scratch_b was filled without gaps, so its rows are kWidth pixels apart, not 256 as in
    // kaleidoscope_layer.
    gfx::mirror_tile(scratch_b.bytes.data(), target.bytes.data(), kWidth, kHeight, kWidth,
                     kScreenWidth, kScreenHeight);
}

void lens_layer(const fx::LensMap& map, const gfx::Texture& texture, gfx::Texture& scratch_b,
                gfx::ScreenBuffer& target, std::uint16_t t) {
    constexpr int kWidth = fx::LensMap::kWidth, kHeight = fx::LensMap::kHeight;
    const std::uint8_t* entry = map.bytes.data();
    std::uint8_t* out = scratch_b.bytes.data();
    for (int i = 0; i < kWidth * kHeight; ++i, entry += 2, out += 4) {
        // Both coordinates lose `t`, so the texture slides diagonally by one texel a tick,
        // wrapping at 256: an entry of 3 at t = 5 reads column 254.
        const std::uint8_t column = std::uint8_t(entry[0] - t);
        const std::uint8_t row = std::uint8_t(entry[1] - t);
        std::memcpy(out, texture.at(column, row), 4);
    }
    gfx::mirror_tile(scratch_b.bytes.data(), target.bytes.data(), kWidth, kHeight, kWidth,
                     kScreenWidth, kScreenHeight);
}

// The weight is twice the distance plus this bias, held to 0 to 255, as reference::dissolve_mask
// spells out. At elapsed 0 even distance 255 gives 510 - 512, so all weights are 0; at 192 the
// bias alone is 256, so all are 255.
void dissolve_mask(const std::uint8_t* distance_map, gfx::ScreenBuffer& target,
                   std::int16_t elapsed, DissolveFrom from) {
    fx::distance_weights(distance_map, target, 4 * elapsed - 512, from == DissolveFrom::kCentre);
}

void wavy_wipe_mask(gfx::ScreenBuffer& target, std::int16_t wipe_edge, std::uint16_t t) {
    for (int r = 0; r < kScreenHeight; ++r) {
        const unsigned k = unsigned(kScreenHeight - r);
        // Two waves down the screen, the second four times as dense, both moving with `t`. Their
        // sum divided by 4 shifts the edge in this row: 100 and 60 shift it by 40 columns.
        const int w = (s8(k + t) + s8(4 * k + t)) >> 2;
        // The ramp lies strictly between `left` and `right`. With w = 10 and wipe_edge = 100 they
        // are 46 and 173: columns up to 47 get 0, column 48 gets 2, and from column 173 on the
        // weight stays at 126 x 2 = 252.
        const std::int16_t left = std::int16_t(w - 64 + wipe_edge);
        const std::int16_t right = std::int16_t(w + 63 + wipe_edge);
        std::uint8_t a = 0;
        // The ramp began before the first column, so it starts part of the way up: left = -20
        // gives 40.
        if (left <= 0) a = std::uint8_t(-left * 2);
        // Must come after the test of `left`, which also holds here: the whole ramp is past the
        // left edge and the row is fully weighted. Otherwise left is above -127, so the doubled
        // value fits the byte.
        if (right <= 0) a = 255;
        // Column c gets a raised by 2 for each column c' < c with left < c' < right: the columns
        // from max(left + 1, 0) up to min(c, right) - 1.
        fx::ramp_weights(target.row(r), kScreenWidth, a, std::max(left + 1, 0), right);
    }
}

// Returns true while the change is under way, also when this frame is not drawn, so the caller
// takes the same path either way. After 192 ticks, when the weights are all 255, it returns false
// and draws nothing.
bool dissolve_into(Stage& stage, std::uint16_t t, gfx::ScreenBuffer& incoming,
                   const gfx::ScreenBuffer& outgoing, DissolveFrom from) {
    // Narrowed to 16 bits so that a tick count that has wrapped still gives the distance: t = 5
    // after a sync at 65530 is 11.
    const std::int16_t elapsed = std::int16_t(t - stage.sync_tick.load());
    if (elapsed > 192) return false;
    if (stage.draws) {
        // Writes the weights into the fourth bytes of `incoming`, where mask_blend reads them, so
        // the mask must come first and `incoming` is changed by the call.
        dissolve_mask(stage.buffers.distance_map, incoming, elapsed, from);
        fx::mask_blend(incoming, outgoing, stage.frame, 0, 0);
    }
    return true;
}

void clear_tile_screens(Stage& stage) {
    stage.buffers.work_screen[1]->bytes.fill(0);
    stage.buffers.work_screen[2]->bytes.fill(0);
}

namespace reference {

// The plain form of show::distortion_grid: the same offsets and sums, with polar_point called for
// each corner and centre instead of a row at a time.
void distortion_grid(fx::UVGrid& grid, std::uint16_t t, std::int16_t depth_constant) {
    const unsigned slow = (t >> 2) & 0x1FF;
    const unsigned mid = (t >> 1) & 0x1FF;
    const unsigned back = (0u - t) & 0x1FF;
    const int x1 = s16(slow) >> 12, y1 = s16(slow, 128) >> 11;
    const int x2 = s16(mid) >> 11, y2 = s16(mid, 128) >> 10;
    const int x3 = s16(back) >> 10, y3 = s16(back, 128) >> 11;
    const unsigned u_base = t >> 1;
    for (int j = 0; j < fx::UVGrid::kRows; ++j) {
        const int y = 8 * (20 - j);
        for (int i = 0; i < fx::UVGrid::kColumns; ++i) {
            const int x = 8 * (14 - i);
            const fx::PolarPoint p1 =
                fx::polar_point(std::int16_t(x + x1), std::int16_t(y + y1), depth_constant);
            const fx::PolarPoint p2 =
                fx::polar_point(std::int16_t(x + x2), std::int16_t(y + y2), depth_constant);
            const fx::PolarPoint p3 =
                fx::polar_point(std::int16_t(x + x3), std::int16_t(y + y3), depth_constant);
            std::uint8_t* entry = grid.entry(i, j);
            entry[0] = std::uint8_t(u_base + unsigned(p1.depth + p2.depth + p3.depth));
            entry[1] = std::uint8_t(p1.angle + p2.angle + p3.angle);
        }
    }
}

void dissolve_mask(const std::uint8_t* distance_map, gfx::ScreenBuffer& target,
                   std::int16_t elapsed, DissolveFrom from) {
    // A distance is one byte, so the 256 possible weights are worked out once and looked up for
    // each pixel.
    std::array<std::uint8_t, 256> weight;
    for (int m = 0; m < 256; ++m) {
        // From the centre the distance is turned round, 56 becoming 200, while 0 stays 0. At
        // elapsed 64 that 200 gives 400 + 256 - 512 = 144.
        const int distance = from == DissolveFrom::kCentre ? (256 - m) & 0xFF : m;
        const int value = 2 * distance + 4 * elapsed - 512;
        weight[m] = std::uint8_t(std::clamp(value, 0, 255));
    }
    // Only the fourth byte of each pixel is written; its colours stay as they were.
    std::uint8_t* fourth = target.bytes.data() + 3;
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kPixels; ++i)
        fourth[4 * i] = weight[distance_map[i]];
}

void wavy_wipe_mask(gfx::ScreenBuffer& target, std::int16_t wipe_edge, std::uint16_t t) {
    for (int r = 0; r < kScreenHeight; ++r) {
        const unsigned k = unsigned(kScreenHeight - r);
        const int w = (s8(k + t) + s8(4 * k + t)) >> 2;
        const std::int16_t left = std::int16_t(w - 64 + wipe_edge);
        const std::int16_t right = std::int16_t(w + 63 + wipe_edge);
        std::uint8_t a = 0;
        if (left <= 0) a = std::uint8_t(-left * 2);
        if (right <= 0) a = 255;
        std::uint8_t* fourth = target.row(r) + 3;
        for (int c = 0; c < kScreenWidth; ++c) {
            // Stored before it is raised, so a column's weight counts only the columns to its
            // left.
            fourth[4 * c] = a;
            if (left < c && c < right) a = std::uint8_t(a + 2);
        }
    }
}

}  // namespace reference

// The difference is cut to 16 bits before the table is read, so a wrapped tick count does no harm.
// A table value of -128 gives 16, 0 gives 32 and 127 gives 47.
std::uint8_t pulse_bias(std::uint16_t t, std::uint16_t origin) {
    return std::uint8_t((s8(unsigned(std::uint16_t(t - origin))) >> 3) + 32);
}

void pulse_picture(const gfx::ScreenBuffer& picture, gfx::ScreenBuffer& target, std::uint16_t t,
                   std::uint16_t origin) {
    // The copy and the add in one pass.
    const fx::BiasedScreen twice[] = {{&picture, 0}, {&picture, pulse_bias(t, origin)}};
    // kFromFirst starts from the picture itself, so whatever `target` held is replaced, unlike in
    // echo_combine.
    fx::add_screens_above_biases(twice, 2, target, fx::AddOnto::kFromFirst);
}

// The centre moves two pixels every three ticks, starting at -64: it is at 0 after 96 ticks and at
// 96 after 240.
int slide_centre_x(std::uint16_t elapsed) {
    // In 32 bits: the 16-bit product elapsed * 100 would wrap after 655 ticks and put the
    // picture back at the left edge while it is still on screen.
    return int(std::uint32_t(elapsed) * 100 / 150) - 64;
}

// `gone` belongs to the caller and is only ever set here, so the caller must clear it before the
// picture can slide again. It is worked out even when `draw` is false, so skipped frames do not
// delay it.
void sliding_picture(const gfx::Texture& picture, gfx::ScreenBuffer& target, std::uint16_t t,
                     std::uint16_t mark_a, bool& gone, bool draw) {
    if (gone) return;
    const int centre_x = slide_centre_x(std::uint16_t(t - mark_a));
    // Its left edge past the last column: from here on it stays gone, however long the elapsed
    // count (which wraps at 16 bits) goes on.
    if (centre_x - kSlideHalfWidth >= kScreenWidth) {
        gone = true;
        return;
    }
    // The test above keeps centre_x below kScreenWidth + kSlideHalfWidth, so large values never
    // reach the cast to 16 bits.
    if (draw) sprite(picture, target, kSlideZoom, kSlideZoom, std::int16_t(centre_x), 137);
}

// The three angles advance by two, one and a half step a tick: 100 ticks after the mark they are
// 200, 100 and 50.
gfx::RotationAngles tumbling_angles(std::uint16_t t, std::uint16_t mark_a) {
    const std::uint16_t d = std::uint16_t(2 * std::uint16_t(t - mark_a));
    return {d, std::uint16_t(d >> 1), std::uint16_t(d >> 2)};
}

// Both values start at 8 and rise together by one a tick, wrapping at 256: s = 250 gives 2.
TileSpin spin_apart(std::uint16_t s) {
    const std::uint8_t angle_and_zoom = std::uint8_t(s + 8);
    return {angle_and_zoom, angle_and_zoom};
}

// The first value comes to 0 exactly at s = kSpinEnd; one tick earlier it is -1, held as 255. The
// second falls by one a tick from 64 and is 0 at s = 64.
TileSpin spin_in(std::uint16_t s) {
    return {std::uint8_t(s - kSpinEnd), std::uint8_t(64 - s)};
}

std::uint8_t spin_weight(std::uint16_t elapsed) {
    // Rises by two a tick and stays at 255 from tick 128 on; without the limit the cast would turn
    // 256 into 0 there.
    return std::uint8_t(std::min(255u, 2u * elapsed));
}

}  // namespace show
