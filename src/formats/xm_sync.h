// Reading an XM module's pattern data for the rows that carry the sync command, and a playable
// copy.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace formats {

// The XM effect numbers of the sync command: effect 32 ('W'), or E with sub-command F (EFx).
inline constexpr std::uint8_t kXmEffectSync = 32;
inline constexpr std::uint8_t kXmEffectExtended = 14;

// Where a module's sync commands sit: per pattern, per row, whether the row carries one.
struct XmSyncMap {
    std::vector<std::uint8_t> orders;  // the song's order list (pattern numbers)
    std::uint16_t restart = 0;         // the order position the song continues at when it ends
    std::uint16_t channels = 0;
    std::vector<std::vector<bool>> sync_rows;  // [pattern][row]

    bool is_sync_row(int pattern, int row) const;
    // Sync rows met in one pass through the order list (each position counts its pattern's rows;
    // jumps, breaks and loops are not followed).
    std::uint32_t syncs_in_order_list() const;
};

// How much of what the module declares its file holds: a file cut short still loads, and plays
// silence where its instruments or their samples are missing.
struct XmContents {
    std::uint32_t instruments_declared = 0;  // the header's count
    std::uint32_t instruments_whole = 0;     // with their header, sample headers and sample data
    std::uint32_t samples_declared = 0;      // named by the instrument headers the file holds
    std::uint32_t samples_whole = 0;         // with their header and all their data
    bool whole() const {
        return instruments_whole == instruments_declared && samples_whole == samples_declared;
    }
};

struct XmScan {
    XmSyncMap map;
    XmContents contents;
    // The module as the player gets it: the same bytes with every effect 32 cleared (type and
    // parameter 0), since the player would otherwise hear Wxy as an arpeggio.
    std::vector<std::uint8_t> playable;
};

// Scans an XM 1.04 module; nullopt (with a reason in *why) for anything that is not a whole,
// well-formed module. Never reads outside `bytes`.
std::optional<XmScan> scan_xm(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

}  // namespace formats
