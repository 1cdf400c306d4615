// Frame dumps and the scene log, with every write checked.
#include "record/frame_files.h"

#include <cstdio>
#include <vector>

#include "base/escape.h"
#include "host/native/png_file.h"

namespace record {

namespace {

// The log's buffer is written out once it holds this many bytes; it passes the mark by less than
// one line.
constexpr std::size_t kLogBuffer = 1 << 16;

// Throws instead of returning, so callers go on as if their step had succeeded. `what` is escaped
// here, `why` is printed as given.
[[noreturn]] void refuse(const std::string& what, const std::string& why) {
    throw platform::Exit{
        1, "sunrise: cannot write " + base::escaped(what) + (why.empty() ? "" : ": " + why)};
}

}  // namespace

// The length test asks for at least 6 + 6 + 4 = 16 characters, which also keeps prefix and suffix
// from overlapping. More digits are accepted because %06u grows from frame 1000000 on:
// frame_000123.png and frame_1000000.png pass, frame_12345.png does not.
bool is_frame_file_name(const std::string& name) {
    constexpr std::string_view prefix = "frame_", suffix = ".png";
    if (name.size() < prefix.size() + 6 + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return false;
    for (std::size_t i = prefix.size(); i < name.size() - suffix.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// An `every` of 0 becomes 1, since presented divides by it. `inputs` is kept by reference and must
// outlive the dump.
FrameDump::FrameDump(std::string directory, std::uint32_t every, const host::InputFiles& inputs)
    : directory_(std::move(directory)), every_(every == 0 ? 1 : every), inputs_(inputs) {
    if (const std::string why = host::make_folder(directory_); !why.empty())
        refuse("frames to " + directory_, why);
    // Frames of an earlier run would stay beside this run's (past its last number) or be
    // replaced one by one: the folder must hold none.
    std::vector<std::string> names;
    // The names are looked at before the listing's own error, so a frame among them is the reason
    // given even when the listing failed.
    const std::string why = host::folder_names(directory_, names);
    for (const std::string& name : names)
        if (is_frame_file_name(name))
            refuse("frames to " + directory_,
                   "it holds frames already (" + name + "); empty it or choose another folder");
    if (!why.empty()) refuse("frames to " + directory_, why);
}

void FrameDump::presented(std::uint32_t number, const show::PresentedFrame& frame) {
    // Frame 0 is kept whatever the step; with `every` 25 the files are 0, 25, 50 and so on.
    if (number % every_ != 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06u.png", unsigned(number));
    const std::string path = directory_ + name;
    std::string why;
    if (!host::write_png(path, frame.frame.bytes.data(), gfx::ScreenBuffer::kWidth,
                         gfx::ScreenBuffer::kHeight, gfx::ScreenBuffer::kPitch,
                         host::PngSource::kBgrx, host::PngExisting::kReplace, &why, &inputs_))
        refuse(path, why);
}

SceneLog::SceneLog(const std::string& path, platform::MusicPlayer& music,
                   const host::InputFiles& inputs, host::Outputs& outputs)
    : path_(path), music_(music) {
    if (const std::string why = file_.open(path, inputs, &outputs); !why.empty())
        refuse(path_, why);
    // Buffered like any line, so a run that presents no frame still gets its heading from finish.
    buffer_ = "frame,tick,scene,sync_count,sync_tick,order,row\n";
}

void SceneLog::write_out() {
    if (!file_.write(buffer_.data(), buffer_.size())) refuse(path_, file_.error());
    buffer_.clear();
}

void SceneLog::presented(std::uint32_t number, const show::PresentedFrame& frame) {
    const platform::SongPosition at = music_.position();
    // Four unsigned numbers of 10 digits, three signed ones of 11 characters, six commas and the
    // line feed make 80 at most, so nothing is cut and `n` is the length really stored.
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%u,%u,%d,%u,%u,%d,%d\n", unsigned(number),
                                unsigned(frame.tick), frame.scene, unsigned(frame.sync_count),
                                unsigned(frame.sync_tick), at.order, at.row);
    buffer_.append(line, std::size_t(n));
    if (buffer_.size() >= kLogBuffer) write_out();
}

// Needed at the end of a good run: no destructor writes the lines still in the buffer. The file is
// closed, not committed, as its name comes from the Outputs it was opened with.
void SceneLog::finish() {
    write_out();
    if (const std::string why = file_.close(); !why.empty()) refuse(path_, why);
}

}  // namespace record
