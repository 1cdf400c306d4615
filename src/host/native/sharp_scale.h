// The window's sharp scaling: the picture enlarged by the whole factor that reaches its shown
// size, with hard pixel edges, then sampled linearly at each shown pixel's centre.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace host {

// One shown pixel along an axis: the source pixel it shows, blended with the one after it
// where two enlarged pixels meet.
struct AxisStep {
    int index = 0;      // the source pixel
    unsigned next = 0;  // weight of the pixel after it, 0..256
};
std::vector<AxisStep> sharp_axis(int source, int shown);

// Scales pictures of one size to one shown size, keeping its tables and its row buffer between
// calls. The source is blue, green, red, fourth byte per pixel, rows of width x 4 bytes; the
// result is the same layout with the fourth byte 0xFF (opaque), written row by row at `pitch`
// bytes apart, past the caches (it is for another reader).
class SharpScaler {
  public:
    // Builds the tables when the sizes differ from the last call's.
    void prepare(int source_width, int source_height, int shown_width, int shown_height);
    void scale(const std::uint8_t* source, std::uint8_t* out, std::size_t pitch);
    // The same, where only the source rows marked in `changed` (one byte a row, non-zero:
    // changed) differ from the picture scaled into `out` before: the shown rows made of none of
    // them are left as they are. The shown rows written, as runs [first, end), go to `written`.
    struct Rows {
        int first = 0, end = 0;
    };
    void scale_changed(const std::uint8_t* source, const std::uint8_t* changed, std::uint8_t* out,
                       std::size_t pitch, std::vector<Rows>& written);

  private:
    void make_row(const std::uint8_t* source, AxisStep v);
    int source_w_ = 0, source_h_ = 0, shown_w_ = 0, shown_h_ = 0;
    int factor_ = 0;  // the shown width over the source width when it is whole, else 0
    std::vector<AxisStep> across_, down_;
    std::vector<std::uint8_t> blended_;  // one source row, two rows mixed
    std::vector<std::uint8_t> row_;      // one shown row, put as often as it repeats
    std::optional<AxisStep> row_is_;     // the step row_ was made for
    std::vector<Rows> written_;
};

namespace reference {
// The plain loop: every shown pixel from its two axis steps.
void sharp_scale(const std::uint8_t* source, int source_width, int source_height, int shown_width,
                 int shown_height, std::uint8_t* out, std::size_t pitch);
}  // namespace reference

}  // namespace host
