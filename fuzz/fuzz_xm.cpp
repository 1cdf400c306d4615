// libFuzzer entry for the module path: the sync scan, then the player loading, starting and
// playing what the scan accepted. Any byte string must be refused or played, never misread.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>
#include <string>

#include "formats/xm_sync.h"
#include "host/native/sequencer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string why;
    if (const auto scan = formats::scan_xm(bytes, &why)) {
        // What a scan accepts has the shape the player's users rely on.
        const formats::XmSyncMap& map = scan->map;
        if (scan->playable.size() != size || map.orders.empty() || map.orders.size() > 256 ||
            map.channels == 0 || map.channels > 64 || map.sync_rows.size() > 256)
            std::abort();
        for (const auto& rows : map.sync_rows)
            if (rows.empty() || rows.size() > 256) std::abort();
        const formats::XmContents& c = scan->contents;
        if (c.instruments_whole > c.instruments_declared || c.samples_whole > c.samples_declared)
            std::abort();
    } else if (why.empty()) {
        std::abort();  // a refusal always says why
    }

    // One player for the whole run, as the program keeps one: each load replaces the last.
    static host::TickSequencer sequencer;
    try {
        if (sequencer.load(bytes) && sequencer.start()) {
            for (int i = 0; i < 8; ++i)
                if (sequencer.next_tick().samples.size() % 2 != 0) std::abort();
            sequencer.end();
        }
    } catch (const std::bad_alloc&) {
        // The program ends with its allocation line here.
    }
    return 0;
}
