// The test platform's parts.
#include "fake_platform.h"

#include <algorithm>

#include "host/machine/clock.h"
#include "host/machine/data_folder.h"
#include "host/machine/input_files.h"
#include "host/machine/vesa_card.h"
#include "host/native/keyboard.h"

namespace testing_support {

// Stands in for the machine's files, keyboard, timer and music so that a test decides what the
// program sees. File reads go through the host's own lookup and reader, and typed text through the
// host's key decoder, so tests meet the real rules for both. Keys wait in one queue that typing
// fills and waiting drains. Timer callbacks wait in a list until a test fires them, and music only
// records the module it was handed.
platform::FileRead FolderFiles::read_data_file(std::string_view name, std::uint64_t max_bytes) {
    const auto path = host::find_data_file(folder_, name);
    platform::FileRead missing;
    missing.status = platform::FileRead::Status::kMissing;
    if (!path) return missing;
    return host::read_file(path->string(), max_bytes);
}

platform::FileRead FolderFiles::read_user_file(const std::string& path, std::uint64_t max_bytes) {
    return host::read_file(path, max_bytes);
}

void ScriptedKeyboard::type(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t at = 0;
    while (at < text.size()) {
        platform::Key key;
        // Decodes from the first unused byte on, so one key may take several bytes. A count of
        // zero ends the typing and drops the rest of the text.
        const std::size_t used = host::decode_key({bytes + at, text.size() - at}, false, key);
        if (used == 0) break;
        at += used;
        // Bytes that decode to neither a scan code nor a character are used up without queuing a
        // key.
        if (key.scan != 0 || key.character != 0) keys.push_back(key);
    }
}

std::optional<platform::Key> ScriptedKeyboard::peek_key() {
    if (keys.empty()) return std::nullopt;
    return keys.front();
}

platform::Key ScriptedKeyboard::wait_key() {
    // Returns an empty key at once instead of blocking, since nothing could arrive later to end
    // the wait.
    if (keys.empty()) return {};
    const platform::Key key = keys.front();
    keys.pop_front();
    return key;
}

bool ManualTimer::add_callback(platform::TimerCallback callback, std::uint32_t period) {
    // `refuse` stays in force until the test clears it. A callback already registered is accepted
    // again and then runs twice a round.
    if (refuse || callback == nullptr || period == 0 ||
        callbacks.size() >= std::size_t(platform::kMaxTimerCallbacks))
        return false;
    callbacks.emplace_back(callback, period);
    return true;
}

void ManualTimer::remove_callback(platform::TimerCallback callback) {
    // Drops every registration of the callback, whatever its period.
    std::erase_if(callbacks, [&](const auto& c) { return c.first == callback; });
}

void ManualTimer::fire(int times) {
    // Periods play no part: callbacks A and B fired twice run A, B, A, B. A callback must not add
    // or remove callbacks here, as that would invalidate the loop over the list.
    for (int i = 0; i < times; ++i)
        for (const auto& c : callbacks) c.first();
}

bool SilentMusic::load(std::span<const std::uint8_t> module, std::string*) {
    // The copy is kept even when the load is set to fail, so a test can still see what was passed.
    loaded.assign(module.begin(), module.end());
    return load_works;
}

FakePlatform::FakePlatform(std::filesystem::path data_folder)
    : files(std::move(data_folder)), machine(host::card_profile("vbe2"), host::clock()) {}

}  // namespace testing_support
