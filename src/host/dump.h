// Writes the prepared buffers to a folder: each one's bytes, and a PNG preview of pictures.
#pragma once

#include <span>
#include <string>

#include "core/assets.h"

namespace host {

// Makes the folder if needed. Returns an empty string, or a line saying what could not be
// written.
std::string write_dump(const std::string& directory, std::span<const core::DumpItem> items);

}  // namespace host
