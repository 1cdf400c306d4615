// Writes the prepared buffers to a folder: each one's bytes, and a PNG preview of pictures.
#pragma once

#include <span>
#include <string>

#include "core/assets.h"
#include "host/machine/input_files.h"

namespace record {

// Makes the folder if needed. Each file is an output file (see OutputFile): whole once it has its
// name, never one of `inputs`. Returns an empty string, or a line saying what could not be
// written.
std::string write_dump(const std::string& directory, std::span<const core::DumpItem> items,
                       const host::InputFiles& inputs);

}  // namespace record
