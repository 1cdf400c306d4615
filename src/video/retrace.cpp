// The vertical retrace wait of the frame end, on the process's PC.
#include "video/retrace.h"

#include "host/pc.h"
#include "video/video.h"

namespace video {

void wait_retrace() {
    wait_retrace(host::pc());
}

}  // namespace video
