/*
 * Reads the arguments left to right into one Reading, which read_option fills option by option.
 * Long options may carry "=value", and short options may be bundled. Each step reports how many
 * arguments it used, and the first 0 ends reading with the message in `why`. Once every argument
 * is read, --pick turns window mode into pick mode. --copy or --format without --pick is refused,
 * but only in window mode. --help wins over --version in either order.
 */
#include "app/command_line.h"

namespace {

// The state one reading builds up. `why` holds the message of the error that stopped it, and
// `pick_only` keeps the first of --copy or --format that was seen, so the refusal can name it.
struct Reading {
    CommandLine line;
    bool picked = false;    // --pick was given
    std::string pick_only;  // the first option that needs --pick
    std::string why;
};

// On a bad value, a value with no brace gets the list of format names, each followed by ", ", so
// the message reads "...plain, or a template such as ...". A value holding "{" or "}" is taken as
// a template and gets the placeholders instead.
bool read_format(Reading& reading, const std::string& value) {
    std::string bad;
    const auto format = read_color_format(text_from_utf8(value), bad);
    if (!format) {
        std::string names;
        for (const char* name : color_format_names)
            names += std::string(name) + ", ";
        reading.why = "--format: " + bad +
                      (value.find_first_of("{}") == std::string::npos
                           ? "; it takes " + names + "or a template such as '{r},{g},{b}'"
                           : std::string("; a template takes ") + template_placeholders);
        return false;
    }
    reading.line.format = *format;
    if (reading.pick_only.empty()) reading.pick_only = "--format";
    return true;
}

// One option with its value, if it takes one; `next` is the argument after
// it, or null. Returns how many arguments were used, 0 on an error.
int read_option(Reading& reading, const std::string& name, const std::string* inline_value,
                const std::string* next) {
    // Help outranks version whatever their order: "--version --help" ends in MODE_HELP, and
    // "--help --version" stays there because of the check below.
    if (name == "--help" || name == "-h") {
        reading.line.mode = MODE_HELP;
    } else if (name == "--version") {
        if (reading.line.mode != MODE_HELP) reading.line.mode = MODE_VERSION;
    } else if (name == "--pick" || name == "-p") {
        reading.picked = true;
    } else if (name == "--copy" || name == "-c") {
        reading.line.copy = true;
        if (reading.pick_only.empty()) reading.pick_only = "--copy";
    } else if (name == "--format" || name == "-f") {
        // "--format=rgb" uses one argument and "--format rgb" two. The next argument is taken as
        // the format even when it starts with a dash, so "-f --copy" tries "--copy" as a format.
        if (inline_value) return read_format(reading, *inline_value) ? 1 : 0;
        if (!next) {
            reading.why = name + " needs a format: hex, rgb, hsl, ... or a template";
            return 0;
        }
        return read_format(reading, *next) ? 2 : 0;
    } else {
        reading.why = "unknown option \"" + name + "\"";
        return 0;
    }
    // Only options that take no value reach here, so "--pick=yes" is refused while "--pick" alone
    // uses one argument.
    if (inline_value) {
        reading.why = "option \"" + name + "\" takes no value";
        return 0;
    }
    return 1;
}

}  // namespace

std::optional<CommandLine> read_command_line(const std::vector<std::string>& arguments,
                                             std::string& why) {
    Reading reading;
    for (std::size_t at = 0; at < arguments.size();) {
        const std::string& argument = arguments[at];
        const std::string* next = at + 1 < arguments.size() ? &arguments[at + 1] : nullptr;
        int used = 0;
        // A bare "--" fails the size test and ends up as an unexpected argument. The name is cut
        // at the first '=', so "--format=" passes an empty but non-null value.
        if (argument.rfind("--", 0) == 0 && argument.size() > 2) {
            const std::size_t equals = argument.find('=');
            const std::string value =
                equals == std::string::npos ? std::string() : argument.substr(equals + 1);
            used = read_option(reading, argument.substr(0, equals),
                               equals == std::string::npos ? nullptr : &value, next);
        } else if (argument.size() > 1 && argument[0] == '-' && argument[1] != '-') {
            // Short options may be bundled (-pc); -f takes the rest of the
            // bundle, or else the next argument, as its value.
            used = 1;
            // The bundle is read until an option fails. For example, "-pc" reads -p and then -c,
            // and `used` stays 1.
            for (std::size_t letter = 1; letter < argument.size() && used; ++letter) {
                const std::string name = std::string("-") + argument[letter];
                // -f ends the bundle, since the letters after it are its value. "-frgb" uses 1
                // argument, and "-pf rgb" uses 2 because the empty rest makes -f take the next
                // argument.
                if (name == "-f") {
                    const std::string rest = argument.substr(letter + 1);
                    used = rest.empty() ? read_option(reading, name, nullptr, next)
                                        : (read_format(reading, rest) ? 1 : 0);
                    break;
                }
                used = read_option(reading, name, nullptr, nullptr) ? 1 : 0;
            }
        } else {
            // A lone "-" and any argument without a leading dash land here, with `used` left at 0.
            reading.why = "unexpected argument \"" + argument + "\"";
        }
        if (used == 0) {
            why = reading.why + " (tintora --help lists the options)";
            return std::nullopt;
        }
        at += static_cast<std::size_t>(used);
    }
    // Help and version modes ignore both --pick and the pick-only options, so "--help --copy"
    // succeeds.
    if (reading.line.mode == MODE_WINDOW && reading.picked) reading.line.mode = MODE_PICK;
    if (reading.line.mode == MODE_WINDOW && !reading.pick_only.empty()) {
        why = reading.pick_only + " is for a pick: add --pick (tintora --help lists the options)";
        return std::nullopt;
    }
    return reading.line;
}

// The exit statuses listed in the text are the values of exit_taken, exit_cancelled and
// exit_failed.
std::string usage_text() {
    return R"(Usage: tintora [--pick [--format FORMAT] [--copy]]

With no options, Tintora opens its window.

  -p, --pick           pick one pixel of the screen and print its color:
                       click or press Enter or Space to take the pixel under
                       the pointer, Escape or the secondary button to cancel;
                       the arrow keys move the pointer by a pixel (Shift: ten)
  -f, --format FORMAT  how to print the color (default: hex):
                         hex        #1A2B3C
                         hex-lower  #1a2b3c
                         rgb        rgb(26, 43, 60)
                         hsl        hsl(210, 40%, 17%)
                         hsv        hsv(210, 57%, 24%)
                         cmyk       cmyk(57%, 28%, 0%, 76%)
                         plain      26 43 60
                       or a template: {r} {g} {b} decimal, {RR} {GG} {BB} and
                       {rr} {gg} {bb} hex, {hex} the hex form, {{ and }} braces;
                       for example '{r},{g},{b}' or '0x{RR}{GG}{BB}'
  -c, --copy           also leave the color on the clipboard
  -h, --help           print this help and end
      --version        print Tintora's version and end

Exit status: 0 when a color was picked and printed, 1 when the pick was
cancelled (nothing printed), 2 when Tintora could not pick (one line on
standard error says why).
)";
}
