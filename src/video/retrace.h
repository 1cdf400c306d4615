// The vertical retrace wait and the frame presentation as the frame loop calls them.
#pragma once

namespace video {

// Returns at the end of the next retrace of the 70 Hz display: the next multiple of one tick
// period on the host clock (in virtual time, exactly one tick period per call).
void wait_retrace();
// Shows the work buffer once.
void video_present();

}  // namespace video
