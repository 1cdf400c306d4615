// compose_music: writes the soundtrack "tortilla.xm" and prints where its sync commands fall.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "arrangement.h"
#include "xm_writer/xm_writer.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: compose_music OUTPUT.xm [PLAN.txt]\n");
        return 2;
    }
    const compose::Song song = compose::compose_song();
    std::string error;
    if (!compose::check_sync_plan(song, error)) {
        std::fprintf(stderr, "compose_music: %s\n", error.c_str());
        return 1;
    }
    if (!xm_writer::write_xm_file(song.module, argv[1], error)) {
        std::fprintf(stderr, "compose_music: %s\n", error.c_str());
        return 1;
    }
    const std::string plan = compose::sync_plan_text(song);
    std::fputs(plan.c_str(), stdout);
    if (argc == 3) {
        std::FILE* f = std::fopen(argv[2], "w");
        if (!f || std::fputs(plan.c_str(), f) < 0 || std::fclose(f) != 0) {
            std::fprintf(stderr, "compose_music: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
