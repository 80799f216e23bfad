// The clipboard's keeper: a process of Tintora's own that holds a copied
// color after the program has ended, as clipboard tools do. It is forked
// before the toolkit starts any thread, waits for the text (none, when the
// pick was cancelled), and hands it to the keeper of the session's display.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "ui/clipboard.h"
#include "ui/qt/clipboard_keepers.h"

namespace {

int text_pipe = -1;    // the program writes the text, the keeper reads it
int answer_pipe = -1;  // the keeper says whether it holds the clipboard

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

[[noreturn]] void run_keeper(int text_end, int answer_end) {
    // The keeper outlives the program: it must hold none of its standard
    // streams, or `color=$(tintora --pick --copy)` would wait for it.
    const int nothing = open("/dev/null", O_RDWR);
    for (int stream = 0; stream <= 2; ++stream)
        dup2(nothing, stream);
    if (nothing > 2) close(nothing);
    setsid();
    // A reader that goes away mid-copy must not end the keeper.
    std::signal(SIGPIPE, SIG_IGN);
    if (chdir("/") != 0) _exit(0);
    const std::string text = read_all(text_end);
    if (!text.empty() && !keep_on_wayland(text, answer_end)) keep_on_x11(text, answer_end);
    _exit(0);
}

}  // namespace

void say(int fd, const std::string& answer) {
    const ssize_t written = write(fd, answer.data(), answer.size());
    (void)written;
    close(fd);
}

void prepare_clipboard() {
    int text_ends[2], answer_ends[2];
    if (pipe2(text_ends, O_CLOEXEC) != 0) return;
    if (pipe2(answer_ends, O_CLOEXEC) != 0) {
        close(text_ends[0]);
        close(text_ends[1]);
        return;
    }
    const pid_t keeper = fork();
    if (keeper == 0) {
        close(text_ends[1]);
        close(answer_ends[0]);
        run_keeper(text_ends[0], answer_ends[1]);
    }
    close(text_ends[0]);
    close(answer_ends[1]);
    if (keeper < 0) {
        close(text_ends[1]);
        close(answer_ends[0]);
        return;
    }
    text_pipe = text_ends[1];
    answer_pipe = answer_ends[0];
}

bool leave_on_clipboard(const std::string& utf8, std::string& why) {
    if (text_pipe < 0) {
        why = "could not start a process to hold the clipboard";
        return false;
    }
    const bool written =
        write(text_pipe, utf8.data(), utf8.size()) == static_cast<ssize_t>(utf8.size());
    close(text_pipe);
    text_pipe = -1;
    std::string answer;
    pollfd ready{answer_pipe, POLLIN, 0};
    // The keeper answers as soon as it holds the clipboard; a display that
    // takes longer than this is not answering at all.
    if (written && poll(&ready, 1, 10000) > 0) answer = read_all(answer_pipe);
    close(answer_pipe);
    answer_pipe = -1;
    if (answer == "held") return true;
    why = answer.empty() ? "the clipboard's keeper did not answer" : answer;
    return false;
}
