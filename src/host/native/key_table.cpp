// The keys pressed in the window as the PC's BIOS reports them.
#include "host/native/key_table.h"

#include <cstdint>

namespace host {

namespace {

// Turns one SDL key press into a scan code and character pair by a linear search of a constant
// table. The physical key picks the scan code, while the character comes from SDL's keycode, which
// follows the user's layout. The lookup keeps no state between calls, and a key missing from the
// table gives no result.
struct ScanCode {
    SDL_Scancode sdl;
    std::uint8_t bios;
};

// The PC keyboard's scan codes (set 1) for the keys a BIOS reports.
constexpr ScanCode kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_HOME, 0x47},
    {SDL_SCANCODE_UP, 0x48},
    {SDL_SCANCODE_PAGEUP, 0x49},
    {SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_RIGHT, 0x4D},
    {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_DOWN, 0x50},
    {SDL_SCANCODE_PAGEDOWN, 0x51},
    {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_DELETE, 0x53},
    {SDL_SCANCODE_KP_ENTER, 0x1C},
};

}  // namespace

// On a German layout the key at the US Y position yields scan code 0x15 with the character 'z',
// because the two halves come from different fields of `sym`.
std::optional<platform::Key> bios_key(const SDL_Keysym& sym) {
    for (const ScanCode& s : kScanCodes) {
        if (s.sdl != sym.scancode) continue;
        // The character stays 0 for arrows, function keys and other keys without an ASCII keycode,
        // so callers must tell those apart by scan code.
        platform::Key key{s.bios, 0};
        const SDL_Keycode code = sym.sym;
        // Keypad Enter needs naming here: its SDL keycode lies far above 0x7F, so the range test
        // below would leave its character 0.
        if (code == SDLK_RETURN || code == SDLK_KP_ENTER)
            key.character = 13;
        else if (code == SDLK_ESCAPE)
            key.character = 27;
        else if (code >= 0x08 && code < 0x7F && code != SDLK_DELETE)
            key.character = std::uint8_t(code);
        // SDL keycodes ignore Shift, so letters are raised here: 'a' (97) becomes 'A' (65).
        // Shifted digits and punctuation keep their plain character, and Caps Lock has no effect.
        if ((sym.mod & KMOD_SHIFT) && key.character >= 'a' && key.character <= 'z')
            key.character = std::uint8_t(key.character - 32);
        return key;
    }
    // Modifiers pressed alone, F11, F12 and the keypad digits end up here.
    return std::nullopt;
}

}  // namespace host
