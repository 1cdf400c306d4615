// make_assets: writes the demo's pictures and font as BMP files into a data folder, and on
// request a contact sheet of them all as a PNG.
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "command_line/command_line.h"
#include "font.h"
#include "pictures.h"

namespace make_assets {
namespace {

// Draws pictures in memory, checks each against a table of expected size and depth, encodes it and
// writes it into the output folder. The finished pictures are kept in table order, because the
// optional contact sheet pairs picture k with row k for its file name and takes row 0 to be the
// font. Icons do not depend on the table and are drawn first, so they can be asked for alone. A
// failed write ends the run with a message, and files already written stay on disk.
struct Asset {
    const char* file;
    int width, height, bits;
    BmpPicture (*make)();
};

BmpPicture font() {
    return font_strip();
}

// Sizes and depths the demo's start-up relies on; the depths spread over every decoder.
constexpr Asset kAssets[] = {
    {"fnt_a.bmp", 10, 230, 1, font},
    {"gandzia.bmp", 128, 128, 1, picture_gandzia},
    {"gandzia2.bmp", 64, 64, 4, picture_gandzia2},
    {"plamy.bmp", 256, 256, 8, picture_plamy},
    {"palma.bmp", 128, 128, 4, picture_palma},
    {"slonko2.bmp", 128, 128, 24, picture_slonko2},
    {"ve'nor.bmp", 128, 64, 8, picture_venor},
    {"p3.bmp", 64, 256, 4, picture_p3},
    {"p1.bmp", 256, 256, 24, picture_p1},
    {"forestmo.bmp", 128, 128, 1, picture_forestmo},
    {"forestti.bmp", 128, 128, 1, picture_forestti},
    {"forestru.bmp", 128, 128, 1, picture_forestru},
    {"mog.bmp", 256, 256, 24, picture_mog},
    {"rud.bmp", 256, 256, 8, picture_rud},
    {"tib.bmp", 256, 256, 8, picture_tib},
    {"wmogr.bmp", 320, 200, 24, picture_wmogr},
    {"UFOflow.bmp", 320, 200, 8, picture_ufoflow},
};

// The picture as the demo's loader shows it: the palettes of the 1-bit files hold the very
// colours the loader substitutes for their bits.
std::vector<std::uint32_t> shown(const BmpPicture& p) {
    std::vector<std::uint32_t> out(std::size_t(p.width) * p.height);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Rgb c = p.bits == 24 ? p.rgb[i] : p.palette[p.index[i]];
        // Packs to Cairo's RGB24 layout, a native 32-bit word with red in bits 16 to 23, so (16,
        // 128, 16) becomes 0xFF108010.
        out[i] = 0xFF000000u | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
    }
    return out;
}

// Draws `text` the way the demo writes its titles: each glyph pixel a block of sx by sy.
void draw_sample_text(cairo_t* cr, const BmpPicture& font, const char* text, double x, double y,
                      int sx, int sy) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Characters outside the alphabet, such as the space, draw nothing, but n still advances,
    // which leaves a gap one glyph wide.
    for (int n = 0; text[n]; ++n) {
        const char* at = std::strchr(kFontAlphabet, text[n]);
        if (!at || text[n] == 0) continue;
        // The glyph's position in the alphabet selects its ten rows of the strip: 'd' is k = 3, so
        // its row j = 2 is strip row 32 and starts at index 320.
        const int k = int(at - kFontAlphabet);
        for (int j = 0; j < kGlyphSize; ++j)
            for (int i = 0; i < kGlyphSize; ++i)
                if (font.index[std::size_t(k * kGlyphSize + j) * kGlyphSize + i] == 0)
                    cairo_rectangle(cr, x + (n * kGlyphSize + i) * sx, y + j * sy, sx, sy);
    }
    // The rectangles of all glyphs gather in one path, filled once here.
    cairo_fill(cr);
}

bool write_contact_sheet(const std::string& path, const std::vector<BmpPicture>& pictures) {
    constexpr int kColumns = 5, kCellW = 340, kCellH = 292, kMargin = 10;
    // Rounds up so that a part-filled last row still gets space: 17 pictures in 5 columns need 4
    // rows.
    const int rows = int((pictures.size() + kColumns - 1) / kColumns);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kColumns * kCellW,
                                                        rows * kCellH + 2 * kMargin);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.42, 0.42, 0.45);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 14);
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        const BmpPicture& p = pictures[k];
        // Cells fill row by row: k = 7 lands in column 2, row 1, at cx = 680 and cy = 302.
        const int cx = int(k % kColumns) * kCellW, cy = int(k / kColumns) * kCellH + kMargin;
        std::vector<std::uint32_t> px = shown(p);
        // Cairo draws straight from px without copying it, so px must outlive img. The stride of
        // width * 4 bytes matches the tightly packed words.
        cairo_surface_t* img =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(px.data()),
                                                CAIRO_FORMAT_RGB24, p.width, p.height, p.width * 4);
        // Small pictures are doubled so their pixels can be judged.
        const int scale = p.width <= 128 && p.height <= 128 ? 2 : 1;
        // Centres the picture across the cell and stands its lower edge on cy + 256, so a row
        // shares one base line. A 128 x 64 picture, doubled to 256 x 128, starts at cx + 42, cy +
        // 128.
        double x = cx + (kCellW - p.width * scale) / 2.0, y = cy + 256 - p.height * scale;
        if (k == 0) {
            // The font beside its two texts, written as the demo writes them, doubled.
            x = cx + 20;
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_rectangle(cr, cx + 44, cy + 40, 276, 170);
            cairo_fill(cr);
            // Eleven characters at 20 units each span 220, from cx + 62 to cx + 282, inside the
            // black box that ends at cx + 320.
            draw_sample_text(cr, p, "jamajka sun", cx + 62, cy + 60, 2, 8);
            draw_sample_text(cr, p, "dupa blada", cx + 62, cy + 170, 2, 2);
        }
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, img, 0, 0);
        // The filter belongs to the pattern that setting the source has just created, so it must
        // be set after that call. Nearest keeps the doubled pixels hard-edged instead of blended.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        // Also puts back the earlier source, which drops the context's hold on img before px goes
        // away.
        cairo_restore(cr);
        cairo_surface_destroy(img);
        char label[128];
        std::snprintf(label, sizeof label, "%s  %dx%d  %d-bit%s", kAssets[k].file, p.width,
                      p.height, p.bits, scale > 1 ? "  (x2)" : "");
        cairo_text_extents_t ext;
        cairo_text_extents(cr, label, &ext);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, cx + (kCellW - ext.width) / 2, cy + 276);
        cairo_show_text(cr, label);
    }
    cairo_destroy(cr);
    // A sheet that could not be created also shows up here, since Cairo hands back a surface in an
    // error state and the write reports it.
    const bool ok = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok;
}

// The sizes of the program's icon, as the desktop's icon theme keeps them.
constexpr int kIconSizes[] = {48, 64, 128, 256};

// DIR/sunrise-N.png for each size.
bool write_icons(const std::string& dir) {
    for (int size : kIconSizes) {
        // A new ARGB32 surface starts fully transparent, so the corners outside the icon's rounded
        // square stay clear.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(surface);
        draw_icon(cr, size);
        cairo_destroy(cr);
        const std::string path = dir + "/sunrise-" + std::to_string(size) + ".png";
        // The result is kept so that the surface is released on success and failure alike.
        const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        if (!ok) {
            std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

int run(int argc, char** argv) {
    const command_line::Tool tool{
        "make_assets",
        "draws the demo's pictures and font into DATA_DIR, a contact sheet of them and the "
        "program's icons on request",
        {"DATA_DIR"},
        0,
        {{"--contact-sheet", "FILE.png", "also draw every picture onto one sheet"},
         {"--icons", "DIR",
          "draw the program's icon as DIR/sunrise-N.png, N 48 to 256 (DATA_DIR "
          "may be left out)"}}};
    const command_line::Parsed args = command_line::parse(tool, argc, argv);
    if (const auto code = command_line::finish_early(tool, args)) return *code;
    const auto icons = args.values.find("--icons");
    // Runs before the operand check, so icons are written even when DATA_DIR is absent; that case
    // then ends with 0.
    if (icons != args.values.end() && !write_icons(icons->second)) return 1;
    if (args.operands.empty()) {
        if (icons != args.values.end()) return 0;
        std::fprintf(stderr, "make_assets: DATA_DIR missing (try --help)\n");
        // A missing operand exits with 2, while failures during the work exit with 1.
        return 2;
    }
    const std::string& out_dir = args.operands[0];
    const auto sheet_option = args.values.find("--contact-sheet");
    const std::string sheet = sheet_option == args.values.end() ? "" : sheet_option->second;
    std::vector<BmpPicture> made;
    for (const Asset& a : kAssets) {
        BmpPicture p = a.make();
        // Checked before writing, so a picture that breaks the table's promise never reaches the
        // disk.
        if (p.width != a.width || p.height != a.height || p.bits != a.bits) {
            std::fprintf(stderr, "make_assets: %s came out %dx%d at %d bits\n", a.file, p.width,
                         p.height, p.bits);
            return 1;
        }
        const std::string path = out_dir + "/" + a.file;
        if (!write_file(path, encode_bmp(p))) {
            std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
            return 1;
        }
        // Moved only after encoding, as p is not used again; appending in loop order keeps made in
        // step with kAssets.
        made.push_back(std::move(p));
    }
    if (!sheet.empty() && !write_contact_sheet(sheet, made)) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", sheet.c_str());
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace make_assets

int main(int argc, char** argv) {
    // Turns standard exceptions from anywhere in the run into a message and exit code 1.
    try {
        return make_assets::run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_assets: %s\n", e.what());
        return 1;
    }
}
