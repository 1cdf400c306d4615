// The keys pressed in the window as the BIOS reports them: the scan code and the character a
// program reading the keyboard gets.
#include "host/native/key_table.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(KeyTable, ScanCodesAndCharactersAsTheBiosReportsThem) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        Uint16 mod;
        std::optional<platform::Key> expected;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, platform::Key{0x1E, 'a'}},
        {SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, platform::Key{0x1E, 'A'}},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, platform::Key{0x39, ' '}},
        // Enter and Esc carry their control characters, as the BIOS gives them.
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, platform::Key{0x1C, 13}},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, platform::Key{0x1C, 13}},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, platform::Key{0x01, 27}},
        // Keys without a character: the scan code alone.
        {SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, platform::Key{0x48, 0}},
        {SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, platform::Key{0x3B, 0}},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, platform::Key{0x53, 0}},
        // A key no PC keyboard of the BIOS's has.
        {SDL_SCANCODE_F13, SDLK_F13, KMOD_NONE, std::nullopt},
    };
    for (const Case& c : cases) {
        SDL_Keysym sym{};
        sym.scancode = c.scancode;
        sym.sym = c.sym;
        sym.mod = c.mod;
        const std::optional<platform::Key> key = host::bios_key(sym);
        ASSERT_EQ(key.has_value(), c.expected.has_value()) << SDL_GetScancodeName(c.scancode);
        if (!key) continue;
        EXPECT_EQ(key->scan, c.expected->scan) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(key->character, c.expected->character) << SDL_GetScancodeName(c.scancode);
    }
}

}  // namespace
