// The toolkit-free part of the test fixture.
#include <algorithm>

#include "support/app_fixture.h"

#include "app/application.h"
#include "color/color_state.h"
#include "picking/picking.h"
#include "ui/control_ops.h"
#include "ui/events.h"

// Prints an event as KIND(source, detail), naming the source when it is one of the listed
// controls, so that failed assertions show readable events.
void PrintTo(const Event& event, std::ostream* out) {
    // Both tables are indexed directly by the event's kind and detail, so their order has to
    // follow the values of those enums.
    static const char* const kinds[] = {"NONE", "CONTROL", "MENU", "CLOSE"};
    static const char* const details[] = {"-", "text", "gained", "lost", "scrolled", "clicked"};
    *out << kinds[event.kind] << "(";
    const std::pair<Control, const char*> names[] = {
        {main_window, "main_window"}, {preview_canvas, "preview_canvas"},
        {red_slider, "red_slider"},   {green_slider, "green_slider"},
        {blue_slider, "blue_slider"}, {red_field, "red_field"},
        {green_field, "green_field"}, {blue_field, "blue_field"},
        {hex_field, "hex_field"},     {palette_button, "palette_button"},
        {pick_button, "pick_button"}, {red_label, "red_label"},
    };
    const char* name = nullptr;
    // Only control and close events look up a name. For any other kind, or a source that matches
    // no listed control, the raw source value is printed. Since the loop does not stop at a match,
    // the last matching control in the list wins.
    if (event.kind == EVENT_CONTROL || event.kind == EVENT_CLOSE) {
        for (const auto& [control, known] : names) {
            if (source_of(control) == event.source) name = known;
        }
    }
    if (name) {
        *out << name;
    } else {
        *out << event.source;
    }
    *out << ", " << details[event.detail] << ")";
}

void run_passes(int count) {
    for (int i = 0; i < count; ++i)
        run_pass(1);
}

void run_passes_until_idle(int limit) {
    int quiet = 0;
    // quiet counts passes in a row that handed out nothing, and any event sets it back to zero.
    // With limit 100 and an event on every pass, all 100 passes run; two empty passes at the start
    // end it after two.
    for (int i = 0; i < limit && quiet < 2; ++i) {
        quiet = run_pass(1).kind == EVENT_NONE ? quiet + 1 : 0;
    }
}

std::vector<Event> drain() {
    std::vector<Event> events;
    // The loop has no upper bound: it keeps waiting for as long as events keep coming, and one
    // event after two empty waits starts the count of three again.
    for (int quiet = 0; quiet < 3;) {
        const Event event = wait_event(1);
        if (event.kind == EVENT_NONE) {
            ++quiet;
        } else {
            quiet = 0;
            events.push_back(event);
        }
    }
    return events;
}

bool has_event(const std::vector<Event>& events, EventKind kind, EventSource source) {
    return std::any_of(events.begin(), events.end(),
                       [&](const Event& e) { return e.kind == kind && e.source == source; });
}

std::string text_of(Control control) {
    return text_to_utf8(get_control_text(control));
}

void type_slowly(Control field, const std::string& text) {
    for (char c : text) {
        post_text(field, std::string(1, c));
        run_passes_until_idle();
    }
}

Snapshot snapshot() {
    // The fields follow Snapshot's member order: the model's color, each field's text, each
    // slider's position, the picking flag, and the swatch pixel at (70, 50). The defaulted == then
    // compares all of them at once.
    return Snapshot{
        red,
        green,
        blue,
        {text_of(red_field), text_of(green_field), text_of(blue_field), text_of(hex_field)},
        {get_slider_position(red_slider), get_slider_position(green_slider),
         get_slider_position(blue_slider)},
        picking_active,
        swatch_pixel(70, 50)};
}

void PrintTo(const Snapshot& s, std::ostream* out) {
    *out << "color " << s.red << "," << s.green << "," << s.blue << " fields \"" << s.fields[0]
         << "\" \"" << s.fields[1] << "\" \"" << s.fields[2] << "\" \"" << s.fields[3]
         << "\" sliders " << s.sliders[0] << "," << s.sliders[1] << "," << s.sliders[2]
         << " picking " << s.picking << " swatch " << s.swatch;
}
