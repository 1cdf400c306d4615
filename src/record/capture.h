// A capture of the show: every presented frame as the card shows it, scaled with crisp pixels,
// and the music as it plays on the virtual clock, into a video file through ffmpeg.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/machine/pc.h"
#include "host/native/module_player.h"
#include "record/encoder.h"
#include "show/demo_show.h"

namespace record {

struct CaptureSettings {
    std::string path;  // .mp4 or .mkv (see VideoForm)
    // Each pixel `scale` columns wide and 6 x scale / 5 lines high (the 4:3 picture), or
    // `scale` lines with square pixels; 0 takes the smallest scale that reaches 1080 lines.
    int scale = 0;
    bool square_pixels = false;
    // Output frames a second: 70 is one a tick (the display's own 70.002 Hz); fewer show, at
    // each output frame's time, the frame of the latest tick that time has reached.
    std::uint32_t fps = 70;
};

// The scale that gives at least 1080 lines.
int default_capture_scale(bool square_pixels);

// Picture sizes at a scale: 320 x 200 becomes 320 x scale by 240 x scale (or 200 x scale).
struct ScaledSize {
    int width = 0, height = 0;
};
ScaledSize capture_size(int scale, bool square_pixels);

// A picture scaled with crisp pixels, kept as each source row once (widened) and, for each
// line of the result, the row it shows: the lines of a row are the same bytes, written out by
// the pipe rather than copied here.
struct ScaledPicture {
    ScaledSize size;
    std::vector<std::uint8_t> rows;  // the source rows, size.width x 4 bytes each
    std::vector<int> row_of_line;    // size.height entries; -1: black
    const std::uint8_t* line(int y) const;
};
// `picture` (320 x 200 or any size) scaled to `size`: every column `scale` times over, every row
// on the lines whose centres fall in it, so that rows get the whole or the next whole number of
// lines, spread evenly. What the picture does not reach is black.
void scale_picture(const host::Picture& picture, int scale, ScaledSize size, ScaledPicture& out);
namespace reference {
// The plain loop the vector one is checked against.
void scale_picture(const host::Picture& picture, int scale, ScaledSize size, ScaledPicture& out);
}  // namespace reference
// The whole result, line after line (for tests and screenshots).
std::vector<std::uint8_t> expand(const ScaledPicture& scaled);

// Which tick of a capture (counted from its first) output frame j shows at `fps` frames a
// second: the latest one whose time has come (70 is one a tick). A capture writes frame j once
// that tick has been presented.
std::uint64_t tick_of_output_frame(std::uint64_t j, std::uint32_t fps);

// The observer of a headless run that records it. The capture's time begins with the tick of the
// first frame it is shown: output frame 0 is that frame, the sound begins at that tick and each
// tick that follows adds its samples, so picture and sound keep to the ticks of the show.
class Capture final : public show::FrameObserver, public host::SampleSink {
  public:
    // Starts ffmpeg (platform::Exit when it cannot), and takes the music's samples from now on.
    // The file is one of `outputs` (see Encoder).
    Capture(const CaptureSettings& settings, host::Pc& pc, host::ModulePlayer& music,
            const host::InputFiles& inputs, host::Outputs& outputs);
    ~Capture() override;  // unfinished: nothing kept

    void presented(std::uint32_t number, const show::PresentedFrame& frame) override;
    void played(std::uint64_t first_frame, std::span<const std::int16_t> samples) override;

    // The file complete, still under its temporary name until the run's outputs are committed
    // (platform::Exit when ffmpeg failed).
    void finish();
    // Nothing kept: ffmpeg stopped, its file removed.
    void abandon();

    std::uint64_t ticks() const { return ticks_; }

  private:
    void write_sound_until(std::int64_t end_frame);

    CaptureSettings settings_;
    host::Pc& pc_;
    host::ModulePlayer& music_;
    ScaledSize size_;
    std::unique_ptr<Encoder> encoder_;
    host::Picture picture_;
    ScaledPicture scaled_;
    std::vector<const std::uint8_t*> lines_;
    std::uint64_t ticks_ = 0;        // frames shown to the capture
    std::uint64_t frames_out_ = 0;   // output frames written
    std::uint64_t first_count_ = 0;  // the clock when the first frame was shown
    // Samples played and not yet written, from sample frame buffer_first_ on.
    std::vector<std::int16_t> buffer_;
    std::int64_t buffer_first_ = 0;
    std::optional<std::int64_t> written_until_;  // the next sample frame the file takes
    std::vector<std::int16_t> silence_;
};

}  // namespace record
