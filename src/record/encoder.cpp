// The encoder: ffmpeg's arguments for each form, the NUT stream it reads through its one pipe,
// and the watch on it (its end, its stop, its stall, Ctrl-C) while a write waits.
#include "record/encoder.h"

#include <bit>
#include <cctype>
#include <filesystem>
#include <vector>

#include "base/escape.h"
#include "host/native/keyboard.h"
#include "platform/platform.h"
#include "platform/timing.h"

namespace record {

namespace {

namespace fs = std::filesystem;

// The child's descriptor that the stream reaches it on.
constexpr int kStreamDescriptor = 3;

// The last non-empty line of ffmpeg's messages, its control bytes shown, never sent.
std::string last_line(const std::string& text) {
    const std::size_t end = text.find_last_not_of("\r\n ");
    if (end == std::string::npos) return "";
    std::size_t start = text.find_last_of("\r\n", end);
    start = start == std::string::npos ? 0 : start + 1;
    return base::escaped(std::string_view(text).substr(start, end - start + 1));
}

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool video_form_of(const std::string& path, VideoForm& form) {
    const std::string ext = lower(fs::path(path).extension().string());
    if (ext == ".mp4") {
        form = VideoForm::kMp4;
        return true;
    }
    if (ext == ".mkv") {
        form = VideoForm::kLossless;
        return true;
    }
    return false;
}

std::vector<std::string> ffmpeg_arguments(const EncoderSettings& s, const std::string& temporary) {
    // The stream describes both inputs in its header: ffmpeg needs to look no further to start.
    std::vector<std::string> a = {"ffmpeg",
                                  "-hide_banner",
                                  "-nostdin",
                                  "-nostats",
                                  "-loglevel",
                                  "error",
                                  "-probesize",
                                  "32",
                                  "-analyzeduration",
                                  "0",
                                  "-f",
                                  "nut",
                                  "-i",
                                  "pipe:" + std::to_string(kStreamDescriptor),
                                  "-map",
                                  "0:v",
                                  "-map",
                                  "0:a"};
    if (s.form == VideoForm::kMp4) {
        a.insert(a.end(),
                 {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
                  "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4"});
    } else {
        a.insert(a.end(), {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-c:a", "flac", "-f",
                           "matroska"});
    }
    // "file:" so that no part of the name (a colon in a folder's name) reads as a protocol.
    a.insert(a.end(), {"-y", "file:" + temporary});
    return a;
}

Encoder::Encoder(const EncoderSettings& settings, const host::InputFiles& inputs,
                 host::Outputs& outputs)
    : settings_(settings) {
    // The file is made here, so an unwritable folder shows before anything runs; ffmpeg writes
    // over it.
    if (const std::string why = file_.open(settings_.output, inputs, &outputs); !why.empty())
        throw platform::Exit{
            1, "sunrise: cannot record to " + base::escaped(settings_.output) + ": " + why};

    std::string why;
    switch (child_.start(ffmpeg_arguments(settings_, file_.temporary()), kStreamDescriptor, &why)) {
        case host::ChildProcess::Start::kRunning:
            break;
        case host::ChildProcess::Start::kNoPipe:
            throw platform::Exit{1, "sunrise: cannot record: " + why};
        case host::ChildProcess::Start::kNotOnPath:
            throw platform::Exit{
                1, "sunrise: cannot record: no ffmpeg program on the PATH (Debian package ffmpeg)"};
        case host::ChildProcess::Start::kNotStarted:
            throw platform::Exit{1, "sunrise: cannot start ffmpeg: " + why};
    }

    const formats::nut::VideoStream video{std::uint32_t(settings_.width),
                                          std::uint32_t(settings_.height), settings_.rate_numerator,
                                          settings_.rate_denominator};
    const formats::nut::AudioStream audio{platform::kMixRate, 2};
    const std::vector<std::uint8_t> header = formats::nut::file_header(video, audio);
    const host::ChildProcess::Piece piece{header.data(), header.size()};
    write(std::span<const host::ChildProcess::Piece>(&piece, 1));
}

Encoder::~Encoder() {
    abandon();
}

void Encoder::write_picture(std::span<const std::uint8_t* const> lines) {
    const std::size_t bytes = std::size_t(settings_.width) * 4;
    const formats::nut::FrameHeader header =
        frames_.header(formats::nut::kVideo, pictures_++, bytes * lines.size());
    pieces_.clear();
    pieces_.push_back({header.bytes.data(), header.size});
    for (const std::uint8_t* line : lines) pieces_.push_back({line, bytes});
    write(pieces_);
}

void Encoder::write_samples(std::span<const std::int16_t> samples) {
    if (samples.empty()) return;
    // The samples in the order little-endian bytes give on this machine, as the stream's
    // 16-bit little-endian sound asks.
    static_assert(std::endian::native == std::endian::little);
    const formats::nut::FrameHeader header =
        frames_.header(formats::nut::kAudio, sample_frames_, samples.size_bytes());
    sample_frames_ += samples.size() / 2;
    const host::ChildProcess::Piece pieces[] = {{header.bytes.data(), header.size},
                                                {samples.data(), samples.size_bytes()}};
    write(pieces);
}

void Encoder::write(std::span<const host::ChildProcess::Piece> pieces) {
    if (child_.write_all(pieces, [this] { watch(); })) return;
    // ffmpeg has closed its input: it has ended, or is about to.
    const std::string why = wait_for_end();
    fail(why.empty() ? "ffmpeg ended before its input did" : why);
}

void Encoder::watch() {
    if (host::quit_requested()) interrupted();
    // Whatever it said before it ended is read; its input is closed by wait_for_end.
    if (look_at_child() == host::ChildProcess::State::kEnded) fail(wait_for_end());
    if (child_.stalled() >= kEncoderStallLimit) {
        child_.kill();
        fail("ffmpeg failed (it took no input for " + std::to_string(kEncoderStallLimit.count()) +
             " seconds)");
    }
}

host::ChildProcess::State Encoder::look_at_child() {
    const host::ChildProcess::State state = child_.look();
    if (state != host::ChildProcess::State::kStopped) return state;
    // A stopped encoder may never go on: the capture ends rather than wait for it.
    const std::string how = child_.how_stopped();
    child_.kill();
    child_.read_messages();
    fail("ffmpeg failed (" + how + ")");
}

std::string Encoder::wait_for_end() {
    child_.close_input();
    // The input is closed: ffmpeg finishes the file and ends. It is watched while it does (a
    // stopped one ends the capture; Ctrl-C does too), for as long as it takes.
    host::ChildProcess::State state;
    while ((state = look_at_child()) == host::ChildProcess::State::kRunning) {
        child_.wait_for_messages();
        if (host::quit_requested()) interrupted();
    }
    child_.read_messages();
    child_.close();
    if (state != host::ChildProcess::State::kEnded) return "ffmpeg is not running";
    return reason();
}

std::string Encoder::reason() const {
    if (child_.ended_well()) return "";
    std::string why = "ffmpeg failed";
    if (const std::string how = child_.how_ended(); !how.empty()) why += " (" + how + ")";
    const std::string said = last_line(child_.messages());
    if (!said.empty()) why += ": " + said;
    return why;
}

void Encoder::fail(const std::string& why) {
    abandon();
    throw platform::Exit{
        1, "sunrise: " + why + "; nothing written to " + base::escaped(settings_.output)};
}

void Encoder::interrupted() {
    abandon();
    throw platform::Exit{
        1, "sunrise: capture interrupted; nothing written to " + base::escaped(settings_.output)};
}

void Encoder::finish() {
    const std::string why = wait_for_end();
    if (!why.empty()) fail(why);
}

void Encoder::abandon() {
    child_.kill();
    child_.close();
    file_.discard();
}

}  // namespace record
