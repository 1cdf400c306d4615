// The vertical retrace wait and the frame presentation as the frame loop calls them.
#pragma once

namespace video {

// Returns at the end of a vertical retrace of the display (bit 3 of port 0x3DA set, then
// clear): at the end of the current retrace, or of the next one during the display period.
void wait_retrace();
// Shows the work buffer once.
void video_present();

}  // namespace video
