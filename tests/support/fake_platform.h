// A platform for tests: a console that records, data files from a folder, scripted keys, a timer
// fired by hand, the virtual PC and a player that plays nothing.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/machine/pc.h"
#include "platform/platform.h"

namespace testing_support {

// Keeps every byte written, exactly.
class RecordingConsole final : public platform::Console {
  public:
    void write(std::string_view bytes) override { text_.append(bytes); }
    void flush() override { ++flushes_; }
    // What was written since the last take.
    std::string take() { return std::exchange(text_, {}); }
    const std::string& text() const { return text_; }
    int flushes() const { return flushes_; }

  private:
    std::string text_;
    int flushes_ = 0;
};

// Data files from one folder, found as the program finds them (whatever their case).
class FolderFiles final : public platform::Files {
  public:
    explicit FolderFiles(std::filesystem::path folder = {}) : folder_(std::move(folder)) {}
    void set_folder(std::filesystem::path folder) { folder_ = std::move(folder); }
    platform::FileRead read_data_file(std::string_view name, std::uint64_t max_bytes) override;
    void report_missing_data_folder() override { ++missing_reports; }
    platform::FileRead read_user_file(const std::string& path, std::uint64_t max_bytes) override;
    int missing_reports = 0;

  private:
    std::filesystem::path folder_;
};

// Keys given in advance; once they are used up the input has ended.
class ScriptedKeyboard final : public platform::Keyboard {
  public:
    void push(platform::Key key) { keys.push_back(key); }
    void type(std::string_view text);  // digits, letters and Enter as the terminal gives them
    std::optional<platform::Key> peek_key() override;
    platform::Key wait_key() override;
    void flush_keys() override { keys.clear(); }
    bool input_ended() override { return keys.empty(); }
    void set_show_running(bool running) override { show_running = running; }
    std::deque<platform::Key> keys;
    bool show_running = false;
};

// Callbacks that run only when a test calls fire.
class ManualTimer final : public platform::Timer {
  public:
    bool add_callback(platform::TimerCallback callback, std::uint32_t period) override;
    void remove_callback(platform::TimerCallback callback) override;
    // Calls every registered callback `times` times.
    void fire(int times = 1);
    std::vector<std::pair<platform::TimerCallback, std::uint32_t>> callbacks;
    bool refuse = false;  // the next add_callback fails
};

// Loads nothing and plays nothing; says what it was asked.
class SilentMusic final : public platform::MusicPlayer {
  public:
    std::string version() override { return "silence 1.0"; }
    Output open() override { return {"No sound", failure}; }
    bool load(std::span<const std::uint8_t> module, std::string*) override;
    std::uint32_t sync_commands() override { return syncs; }
    Contents contents() override { return module_contents; }
    bool start(std::atomic<std::uint32_t>&) override { return playing = start_works; }
    void stop() override { playing = false; }
    std::string output_failure() override { return stop_failure; }
    platform::SongPosition position() override { return {}; }
    std::vector<std::uint8_t> loaded;
    std::uint32_t syncs = 14;
    Contents module_contents;
    bool load_works = true, start_works = true, playing = false;
    std::string failure;
    std::string stop_failure;
};

// All of the above as one platform, on a PC with the default card and the process's clock.
struct FakePlatform {
    explicit FakePlatform(std::filesystem::path data_folder = {});
    RecordingConsole console;
    FolderFiles files;
    ScriptedKeyboard keyboard;
    ManualTimer timer;
    host::Pc machine;
    SilentMusic music;
    platform::Platform platform{console, files, keyboard, timer, machine, music};
};

}  // namespace testing_support
