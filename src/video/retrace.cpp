// A display-less retrace: waits for the next 70 Hz frame boundary of the host clock.
#include "video/retrace.h"

#include "host/clock.h"

namespace video {

void wait_retrace() {
    host::Clock& clock = host::clock();
    const std::uint64_t next = (clock.now() / host::kTickPeriod + 1) * host::kTickPeriod;
    clock.wait_until(next);
}

// Nothing to show until the video engine draws into a window.
void video_present() {}

}  // namespace video
