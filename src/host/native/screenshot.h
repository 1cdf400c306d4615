// F12's pictures: the card's picture and the window's scaled one, saved side by side under the
// first free number, never over a file that is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/machine/vesa_card.h"

namespace host {

// DIR/sunrise-NNNN for the first NNNN (0001 to 9999) with neither sunrise-NNNN.png nor
// sunrise-NNNN-scaled.png in DIR; empty when every number is taken.
std::string free_screenshot_name(const std::string& dir);

// `picture` as DIR/sunrise-NNNN.png and `scaled` (w x h, blue, green, red, fourth byte, rows
// `pitch` bytes apart) as DIR/sunrise-NNNN-scaled.png: both or neither. The line on stderr says
// which files were written, or that none was.
void save_screenshot(const std::string& dir, const Picture& picture, const std::uint8_t* scaled,
                     int w, int h, std::size_t pitch);

// The line for a screenshot that could not be taken at all.
void screenshot_not_saved(const std::string& dir);

}  // namespace host
