#include "app/pick_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/application.h"
#include "color/color_state.h"
#include "picking/picking.h"
#include "picking/screen.h"
#include "ui/clipboard.h"
#include "ui/events.h"
#include "ui/pick_input.h"
#include "ui/toolkit.h"

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "tintora: %s\n", why.c_str());
    std::fflush(stderr);
    std::exit(exit_failed);
}

[[noreturn]] void print_and_exit(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) != 0) fail(std::string("cannot write: ") + std::strerror(errno));
    std::exit(0);
}

enum PickEnd { PICK_ENDED_TAKEN, PICK_ENDED_CANCELLED };

// Passes as the window runs them while picking, each taking its sample,
// until the input takes one or cancels: the toolkit's grab, or the screen
// reader's overlay or desktop picker where the toolkit can take none. As
// "Start Picking" does in the window, the first sample follows at once.
PickEnd run_passes() {
    for (;;) {
        const PickAnswer answer = pick_answer();
        if (answer == PICK_CANCEL) return PICK_ENDED_CANCELLED;
        sample_desktop_pixel();
        // A click or a key takes the pixel under the pointer now: where the
        // loupe had to step aside first, the next pass reads it.
        if (answer == PICK_TAKE && sample_is_current) return PICK_ENDED_TAKEN;
        if (!picking_active) {
            return picking_end == PICKING_STOPPED ? PICK_ENDED_TAKEN : PICK_ENDED_CANCELLED;
        }
        wait_event(pass_wait_ms());  // no window, so no event to dispatch
    }
}

[[noreturn]] void pick(const CommandLine& line) {
    start_failure_code = exit_failed;
    // Before the toolkit starts any thread: a clipboard that outlives the
    // program may need a process of its own.
    if (line.copy) prepare_clipboard();
    if (const auto refused = screen_reader_refused()) fail(*refused);
    start_toolkit();
    // A reader whose frames come on a descriptor is read as they arrive, as
    // in the window.
    screen_descriptor_watch = watch_descriptor;
    acquire_screen_dc(true);
    if (!screen_dc) fail("cannot read the screen of this desktop");
    std::string why;
    switch (begin_pick_input(why)) {
        case PICK_INPUT_REFUSED:
            fail(why);
        case PICK_INPUT_ELSEWHERE:
        case PICK_INPUT_TAKEN:
            break;
    }
    start_picking();
    const PickEnd end = run_passes();
    end_pick_input();
    if (picking_active) stop_picking();  // takes the loupe down
    release_screen_dc();
    stop_toolkit();
    if (end == PICK_ENDED_CANCELLED) std::exit(exit_cancelled);
    const std::string text =
        text_to_utf8(color_text(line.format, static_cast<std::uint8_t>(red),
                                static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue)));
    if (line.copy && !leave_on_clipboard(text, why)) fail("cannot copy the color: " + why);
    print_and_exit(text + "\n");
}

}  // namespace

void run_command(const CommandLine& line) {
    switch (line.mode) {
        case MODE_HELP:
            print_and_exit(usage_text());
        case MODE_VERSION:
            print_and_exit("tintora " TINTORA_VERSION "\n");
        case MODE_PICK:
            pick(line);
        case MODE_WINDOW:
            break;
    }
    run_application();
}
