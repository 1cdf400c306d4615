// Writes pictures as PNG files (dumps, frames and screenshots); the demo's own pixels are blue,
// green, red, fourth byte.
#pragma once

#include <cstdint>
#include <string>

#include "host/machine/input_files.h"

namespace host {

enum class PngSource {
    kBgrx,  // four bytes a pixel: blue, green, red, ignored fourth byte
    kGrey,  // one byte a pixel
};

enum class PngExisting {
    kReplace,  // a file of that name is replaced (dumps, written anew each time)
    kKeep,     // a file of that name stays as it is and nothing is written (screenshots)
};

// Writes a width x height picture whose rows lie `pitch` bytes apart, as an output file (see
// OutputFile): nothing half-written under the name, and a file of `inputs` never replaced.
// Returns false (with the reason in `why` when given) when the file cannot be written, or
// exists and is kept.
bool write_png(const std::string& path, const std::uint8_t* pixels, int width, int height,
               std::size_t pitch, PngSource source, PngExisting existing = PngExisting::kReplace,
               std::string* why = nullptr, const InputFiles* inputs = nullptr);

}  // namespace host
