// The present log: buffered lines, every write checked, the file an output of the run's.
#include "host/native/present_log.h"

#include <cinttypes>
#include <cstdio>

#include "base/escape.h"
#include "platform/platform.h"

namespace host {

namespace {

// Checked after a line is appended, so the buffer can pass this size by part of one line before it
// is written out.
constexpr std::size_t kBuffer = 1 << 16;

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw platform::Exit{1, "sunrise: cannot write " + base::escaped(path) + ": " + why};
}

}  // namespace

PresentLog::PresentLog(const std::string& path, const InputFiles& inputs, Outputs& outputs)
    : path_(path) {
    if (const std::string why = file_.open(path, inputs, &outputs); !why.empty())
        refuse(path_, why);
    // The heading is only buffered here; it reaches the file with the first full buffer or in
    // finish().
    buffer_ = "time_us,refresh,frame,tick\n";
}

void PresentLog::shown(std::uint64_t time_us, std::optional<std::uint64_t> refresh,
                       std::optional<std::uint32_t> frame, std::optional<std::uint16_t> tick) {
    std::lock_guard lock(mutex_);
    // After a failed write further lines are dropped, so the buffer kept from that write stops
    // growing.
    if (!file_.is_open() || !file_.error().empty()) return;
    // The longest line is 20+1+20+1+10+1+5+1 = 59 characters, so n stays in bounds unchecked.
    char line[96];
    int n = std::snprintf(line, sizeof line, "%" PRIu64 ",", time_us);
    if (refresh) n += std::snprintf(line + n, sizeof line - std::size_t(n), "%" PRIu64, *refresh);
    // Commas are written even for absent values, keeping four columns: time 1000 and frame 12
    // alone give "1000,,12,".
    line[n++] = ',';
    if (frame) n += std::snprintf(line + n, sizeof line - std::size_t(n), "%u", unsigned(*frame));
    line[n++] = ',';
    if (tick) n += std::snprintf(line + n, sizeof line - std::size_t(n), "%u", unsigned(*tick));
    line[n++] = '\n';
    buffer_.append(line, std::size_t(n));
    // A failed write is kept in the file's error and said at the end.
    if (buffer_.size() >= kBuffer && file_.write(buffer_.data(), buffer_.size())) buffer_.clear();
}

void PresentLog::finish() {
    std::lock_guard lock(mutex_);
    if (!file_.is_open()) return;
    std::string why = file_.error();
    // An earlier error skips this write and the close, so the first reason is the one reported.
    if (why.empty() && !file_.write(buffer_.data(), buffer_.size())) why = file_.error();
    buffer_.clear();
    if (why.empty()) why = file_.close();
    if (!why.empty()) {
        file_.discard();
        refuse(path_, why);
    }
}

}  // namespace host
