// Turned sprites: a view of a texture turned as the sprite reads it, without the turned copy, and
// stacks of them drawn from the top down.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "fx/sprite.h"
#include "fx/sprite_parts.h"

namespace fx {

namespace {

using namespace sprite_parts;

// A turned view, as draw_rotated_texture writes it: the texel at rectangle row r, column c is
// source texel ((v & 0xFF00) | (u >> 8)) with u = u_start + r du_dy + c du_dx and likewise v, all
// wrapping at 16 bits. Per screen column the c part is kept (u_part, v_part); per row the r part
// is added. A column whose texel lies left of the rectangle's first column belongs to the
// rectangle's row above (the rectangle's rows are 256 apart, so it wraps into the next row), so
// its parts carry one row step less.
struct TurnedColumns {
    alignas(32) std::array<std::uint16_t, kMaxColumns> u_part, v_part;
    std::array<std::uint8_t, kMaxColumns>
        lower;  // 1: the texel's own row; 2: the row above; 0: none
};

// What a rotation call would draw: its rows, width and set-up, and the first texel it writes.
struct TurnedRectangle {
    bool drawn;
    int rows, width, first;
    RotationSetup setup;
};

int count16(std::int16_t n) {
    return n == 0 ? 65536 : std::uint16_t(n);
}

TurnedRectangle turned_rectangle(int x, int y, RotationParams& rotation) {
    const int rows = count16(rotation.height);
    const int width = count16(rotation.width);
    rotation.height = 0;
    if (rotation.stride != 256 || width > 256)
        throw std::invalid_argument(
            "a turned sprite needs rows 256 texels apart, at most 256 wide");
    const int first = (y & 255) * 256 + (x & 255);
    // The same fit as draw_rotated_texture's: the last texel must lie inside the texture.
    const bool drawn = (long long)(rows - 1) * 256 + width <= 65536 - first;
    return {drawn, rows, width, first, rotation_setup(rotation)};
}

// The columns of a turned sprite fall into runs alike: turned on the texel's own row, on the row
// above, or not turned at all (scratch's own texel); a row fetches each run at once.
struct Run {
    int begin, end, part;
};

// Everything a turned sprite's rows need, worked out once per call.
struct TurnedPlan {
    Placement pl;
    OpContext c;
    std::uint16_t zoom_y;
    int x0, y0, rect_rows;
    RotationSetup s;
    const std::uint32_t* words;     // the turned source
    const std::uint32_t* backdrop;  // scratch
    std::array<std::uint8_t, kMaxColumns> column;
    TurnedColumns turned;
    std::array<Run, kMaxColumns> runs;
    int run_count;
};

// Fills `plan` for a rectangle; false when the sprite draws nothing in the band. A rectangle
// that would not be drawn leaves the sprite scratch's own texels: one run that is not turned.
bool plan_turned(const TurnedRectangle& rect, const gfx::Texture& source,
                 const gfx::Texture& scratch, SpriteParams& params, ScreenBand band,
                 TurnedPlan& plan) {
    Placement& pl = plan.pl;
    if (!place(params, pl) || !clip_to_band(pl, params.zoom_y, band)) return false;
    plan.c = context(params);
    plan.zoom_y = params.zoom_y;
    column_texels(pl, params.zoom_x, plan.column.data());
    plan.words = texel_words(source);
    plan.backdrop = texel_words(scratch);
    if (!rect.drawn) {
        plan.x0 = plan.y0 = plan.rect_rows = 0;
        plan.s = {};
        plan.runs[0] = {0, pl.width, 0};
        plan.run_count = 1;
        return true;
    }
    // Texel (tx, ty) of scratch lies (ty - y0) * 256 + (tx - x0) texels past the rectangle's
    // first: in rectangle row ty - y0 + ((tx - x0) >> 8), column (tx - x0) & 255.
    plan.x0 = rect.first & 255, plan.y0 = rect.first >> 8;
    plan.rect_rows = rect.rows;
    plan.s = rect.setup;
    const RotationSetup& s = plan.s;
    int run_count = 0;
    for (int k = 0; k < pl.width; ++k) {
        const int along = plan.column[k] - plan.x0;
        const int c_in = along & 255;
        const bool above = along < 0;
        const std::uint16_t back = above ? std::uint16_t(s.du_dy) : 0;
        const std::uint16_t back_v = above ? std::uint16_t(s.dv_dy) : 0;
        plan.turned.u_part[k] = std::uint16_t(c_in * s.du_dx - back);
        plan.turned.v_part[k] = std::uint16_t(c_in * s.dv_dx - back_v);
        const int part = c_in < rect.width ? (above ? 2 : 1) : 0;
        if (run_count > 0 && plan.runs[run_count - 1].part == part)
            plan.runs[run_count - 1].end = k + 1;
        else
            plan.runs[run_count++] = {k, k + 1, part};
    }
    plan.run_count = run_count;
    return true;
}

// The texels of the placement's columns [begin, end) in the row whose texture coordinate is v,
// into texels[begin, end).
// Where a row of the placement meets the rectangle: the rectangle rows of its columns and the
// texture coordinates of their first column.
struct RowCoords {
    int ty;
    bool own_in, above_in;
    std::uint16_t u_row, v_row;
};

RowCoords row_coords(const TurnedPlan& plan, std::uint16_t v) {
    const int ty = v >> 8;
    const int own = ty - plan.y0;  // the rectangle row of the columns that are not above
    return {ty, own >= 0 && own < plan.rect_rows, own - 1 >= 0 && own - 1 < plan.rect_rows,
            std::uint16_t(plan.s.u_start + own * plan.s.du_dy),
            std::uint16_t(plan.s.v_start + own * plan.s.dv_dy)};
}

bool turned_in(const Run& run, const RowCoords& rc) {
    return (run.part == 1 && rc.own_in) || (run.part == 2 && rc.above_in);
}

// The texels of the placement's columns [begin, end) in the row whose texture coordinate is v,
// into texels[begin, end).
void fetch_planned(const LevelLoops& loops, const TurnedPlan& plan, std::uint16_t v, int begin,
                   int end, std::uint32_t* texels) {
    const RowCoords rc = row_coords(plan, v);
    for (int n = 0; n < plan.run_count; ++n) {
        const Run& run = plan.runs[n];
        const int b = std::max(run.begin, begin), e = std::min(run.end, end);
        if (b >= e) continue;
        if (turned_in(run, rc))
            loops.fetch_turned(plan.words, rc.u_row, rc.v_row, plan.turned.u_part.data() + b,
                               plan.turned.v_part.data() + b, e - b, texels + b);
        else
            loops.fetch_row(plan.backdrop + rc.ty * 256, plan.column.data() + b, e - b, texels + b);
    }
}

void draw_turned(Level level, const gfx::Texture& source, const gfx::Texture& scratch, int x, int y,
                 RotationParams& rotation, gfx::ScreenBuffer& destination, SpriteParams& params,
                 ScreenBand band = {}) {
    const TurnedRectangle rect = turned_rectangle(x, y, rotation);
    if (!rect.drawn) return draw_sprite(level, scratch, destination, params, band);
    TurnedPlan plan;
    if (!plan_turned(rect, source, scratch, params, band, plan)) return;
    const Placement& pl = plan.pl;
    const LevelLoops& loops = loops_of(level);
    const CombineFn combine = loops.combine[std::size_t(params.pixel_op) & 7];
    alignas(32) TexelRow texels;
    std::uint16_t v = pl.v_start;
    if (params.pixel_op == PixelOp::kCopyKeyed && loops.copy_keyed_turned != nullptr) {
        // Turned runs fetched into the registers and copied at once, where the source is not
        // all key; the others as below.
        // Looked for only when the whole texture is turned (the logo, the title): around a
        // smaller view, as the sun's, the scan measured slower than what it skipped.
        const bool whole = rect.rows == 256 && rect.width == 256;
        const KeyBounds bounds = whole ? loops.key_bounds(plan.words, plan.c.key) : KeyBounds{};
        for (int r = 0; r < pl.rows; ++r, v = std::uint16_t(v + params.zoom_y)) {
            std::uint8_t* out = destination.at(pl.left, pl.top + r);
            const RowCoords rc = row_coords(plan, v);
            for (int n = 0; n < plan.run_count; ++n) {
                const Run& run = plan.runs[n];
                const int b = run.begin, count = run.end - run.begin;
                if (turned_in(run, rc)) {
                    loops.copy_keyed_turned(plan.words, rc.u_row, rc.v_row,
                                            plan.turned.u_part.data() + b,
                                            plan.turned.v_part.data() + b, out + b * 4, nullptr,
                                            count, plan.c.key, bounds);
                } else {
                    // From the buffer's start: the combining loops read it aligned.
                    loops.fetch_row(plan.backdrop + rc.ty * 256, plan.column.data() + b, count,
                                    texels.data());
                    combine(texels.data(), out + b * 4, count, plan.c);
                }
            }
        }
        return;
    }
    for (int r = 0; r < pl.rows; ++r, v = std::uint16_t(v + params.zoom_y)) {
        fetch_planned(loops, plan, v, 0, pl.width, texels.data());
        combine(texels.data(), destination.at(pl.left, pl.top + r), pl.width, plan.c);
    }
}

// What a stack's call works with, kept between calls (one set for each thread that draws bands):
// the photo wall asks for it every frame, and fresh buffers cost clearing and fresh pages.
struct Kept {
    std::vector<TurnedRectangle> rects;
    std::vector<TurnedPlan> plans;
    std::vector<const TurnedPlan*> drawn;
    std::vector<std::uint8_t> done;
};

Kept& kept_for_this_thread() {
    thread_local Kept kept;
    return kept;
}

// A stack of keyed copies drawn from the top down, one sprite at a time over the band: `done`
// marks (0xFF) the pixels that a later sprite has already written, and a sprite fetches and
// writes only the others. Whole sprites in turn, not rows, so that what a sprite skips depends on
// the sprites before it alone and never waits for texels still on their way.
void draw_turned_stack(Level level, std::span<TurnedSprite> sprites, const gfx::Texture& scratch,
                       gfx::ScreenBuffer& destination, ScreenBand band) {
    for (const TurnedSprite& sprite : sprites)
        if (sprite.params.pixel_op != PixelOp::kCopyKeyed)
            throw std::invalid_argument("a stack of turned sprites holds keyed copies only");
    Kept& kept = kept_for_this_thread();
    std::vector<TurnedRectangle>& rects = kept.rects;
    std::vector<TurnedPlan>& plans = kept.plans;
    std::vector<const TurnedPlan*>& drawn = kept.drawn;  // top first
    rects.clear();
    drawn.clear();
    for (TurnedSprite& sprite : sprites)
        rects.push_back(turned_rectangle(sprite.x, sprite.y, sprite.rotation));
    plans.assign(sprites.size(), TurnedPlan{});
    for (std::size_t i = sprites.size(); i-- > 0;)
        if (plan_turned(rects[i], *sprites[i].source, scratch, sprites[i].params, band, plans[i]))
            drawn.push_back(&plans[i]);
    if (drawn.empty()) return;
    const LevelLoops& loops = loops_of(level);
    constexpr int kStep = 8;  // pixels that are fetched, or skipped, together
    // The sources' bounds are not looked for: the pictures of a stack cover each other and
    // measured slower with the scan than without.
    const KeyBounds whole;
    // Row-major marks, and room for the last step of the last row.
    std::vector<std::uint8_t>& done = kept.done;
    done.assign(std::size_t(band.bottom - band.top) * kScreenW + kStep, 0);
    alignas(32) TexelRow texels{};
    for (const TurnedPlan* plan : drawn) {
        const Placement& pl = plan->pl;
        std::uint16_t v = pl.v_start;
        for (int y = pl.top; y < pl.top + pl.rows; ++y, v = std::uint16_t(v + plan->zoom_y)) {
            std::uint8_t* row_done = done.data() + std::size_t(y - band.top) * kScreenW + pl.left;
            std::uint8_t* out = destination.at(pl.left, y);
            if (loops.copy_under_turned != nullptr) {
                // Turned runs fetch and write in one pass, skipping what is done lane by lane.
                const RowCoords rc = row_coords(*plan, v);
                for (int n = 0; n < plan->run_count; ++n) {
                    const Run& run = plan->runs[n];
                    const int b = run.begin, count = run.end - run.begin;
                    if (turned_in(run, rc)) {
                        loops.copy_under_turned(plan->words, rc.u_row, rc.v_row,
                                                plan->turned.u_part.data() + b,
                                                plan->turned.v_part.data() + b, out + b * 4,
                                                row_done + b, count, plan->c.key, whole);
                    } else {
                        loops.fetch_row(plan->backdrop + rc.ty * 256, plan->column.data() + b,
                                        count, texels.data() + b);
                        loops.combine_under(texels.data() + b, out + b * 4, row_done + b, count,
                                            plan->c.key);
                    }
                }
                continue;
            }
            // Fetched in spans of steps that hold a pixel still to write.
            int span = -1;
            for (int k = 0; k < pl.width; k += kStep) {
                // A last step shorter than kStep reads marks past the sprite's columns: at worst
                // it fetches texels it will not write.
                std::uint64_t marks;
                std::memcpy(&marks, row_done + k, sizeof marks);
                const bool open = marks != ~std::uint64_t(0);
                if (open && span < 0) span = k;
                if (!open && span >= 0) {
                    fetch_planned(loops, *plan, v, span, k, texels.data());
                    span = -1;
                }
            }
            if (span >= 0) fetch_planned(loops, *plan, v, span, pl.width, texels.data());
            loops.combine_under(texels.data(), out, row_done, pl.width, plan->c.key);
        }
    }
}

}  // namespace

void draw_turned_sprite(const gfx::Texture& source, const gfx::Texture& scratch, int x, int y,
                        RotationParams& rotation, gfx::ScreenBuffer& destination,
                        SpriteParams& params) {
    static const Level level = base::simd::best_level();
    draw_turned(level, source, scratch, x, y, rotation, destination, params);
}

void draw_turned_sprite(const gfx::Texture& source, const gfx::Texture& scratch, int x, int y,
                        RotationParams& rotation, gfx::ScreenBuffer& destination,
                        SpriteParams& params, ScreenBand band) {
    static const Level level = base::simd::best_level();
    draw_turned(level, source, scratch, x, y, rotation, destination, params, band);
}

void draw_turned_sprite_stack(std::span<TurnedSprite> sprites, const gfx::Texture& scratch,
                              gfx::ScreenBuffer& destination, ScreenBand band) {
    static const Level level = base::simd::best_level();
    draw_turned_stack(level, sprites, scratch, destination, band);
}

void prepare_sprite_stack(std::size_t sprites) {
    Kept& kept = kept_for_this_thread();
    kept.rects.reserve(sprites);
    kept.plans.resize(sprites);
    kept.drawn.reserve(sprites);
    kept.done.resize(std::size_t(gfx::ScreenBuffer::kHeight) * kScreenW + 8);
}

namespace detail {
void draw_turned_sprite_stack(Level level, std::span<TurnedSprite> sprites,
                              const gfx::Texture& scratch, gfx::ScreenBuffer& destination,
                              ScreenBand band) {
    draw_turned_stack(std::min(level, base::simd::best_level()), sprites, scratch, destination,
                      band);
}
void draw_turned_sprite(Level level, const gfx::Texture& source, const gfx::Texture& scratch, int x,
                        int y, RotationParams& rotation, gfx::ScreenBuffer& destination,
                        SpriteParams& params) {
    draw_turned(std::min(level, base::simd::best_level()), source, scratch, x, y, rotation,
                destination, params);
}
}  // namespace detail

namespace reference {

void draw_turned_sprite(const gfx::Texture& source, const gfx::Texture& scratch, int x, int y,
                        RotationParams& rotation, gfx::ScreenBuffer& destination,
                        SpriteParams& params) {
    auto copy = std::make_unique<gfx::Texture>(scratch);
    reference::draw_rotated_texture(
        source,
        std::span<std::uint8_t>(copy->bytes).subspan((std::size_t(y & 255) * 256 + (x & 255)) * 4),
        rotation);
    reference::draw_scaled_sprite(*copy, destination, params);
}

void draw_turned_sprite_stack(std::span<TurnedSprite> sprites, const gfx::Texture& scratch,
                              gfx::ScreenBuffer& destination) {
    for (TurnedSprite& sprite : sprites)
        reference::draw_turned_sprite(*sprite.source, scratch, sprite.x, sprite.y, sprite.rotation,
                                      destination, sprite.params);
}

}  // namespace reference

}  // namespace fx
