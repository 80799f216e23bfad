// Picking in tintora.exe's own main loop under Windows (here: Wine on Xvfb,
// started by the tests' wine_runner): samples per second and CPU share of
// one core while picking with the pointer resting and moving, and the cost of one screen read by
// GetPixel and by a one-pixel BitBlt with CAPTUREBLT. Also what each pass's GetCursorPos costs,
// beside what a low-level mouse hook (the only way to be told of motion outside the program's
// windows) costs for each move of the mouse.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/application.h"
#include "picking/picking.h"
#include "picking/screen.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds() {
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    const auto seconds = [](FILETIME time) {
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime) /
               1e7;
    };
    return seconds(kernel) + seconds(user);
}

template <typename Read>
double median_microseconds(Read read) {
    std::vector<double> micros;
    for (int i = 0; i < 2000; ++i) {
        const auto before = Clock::now();
        read();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
    }
    std::sort(micros.begin(), micros.end());
    return micros[micros.size() / 2];
}

std::atomic<int> hooked{0};

LRESULT CALLBACK count_move(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && message == WM_MOUSEMOVE) ++hooked;
    return CallNextHookEx(nullptr, code, message, data);
}

// CPU time of this thread for each of `moves` mouse moves made by another
// thread with SendInput, while this thread waits for messages, with or
// without a low-level mouse hook of its own (which runs on this thread).
double cpu_per_move_us(bool hook, int moves) {
    HHOOK installed =
        hook ? SetWindowsHookExW(WH_MOUSE_LL, count_move, GetModuleHandleW(nullptr), 0) : nullptr;
    hooked = 0;
    std::atomic<bool> done{false};
    const DWORD waiter = GetCurrentThreadId();
    const auto thread_cpu = [] {
        FILETIME created, ended, kernel, user;
        GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
        const auto seconds = [](FILETIME time) {
            return static_cast<double>(
                       (static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                       time.dwLowDateTime) /
                   1e7;
        };
        return seconds(kernel) + seconds(user);
    };
    const double before = thread_cpu();
    std::thread hand([&] {
        for (int i = 0; i < moves; ++i) {
            INPUT input{};
            input.type = INPUT_MOUSE;
            input.mi.dx = i % 2 == 0 ? 1 : -1;
            input.mi.dwFlags = MOUSEEVENTF_MOVE;
            SendInput(1, &input, sizeof input);
            Sleep(1);
        }
        done = true;
        PostThreadMessageW(waiter, WM_NULL, 0, 0);
    });
    MSG message;
    while (!done && GetMessageW(&message, nullptr, 0, 0)) {
        DispatchMessageW(&message);
    }
    hand.join();
    const double spent = thread_cpu() - before;
    if (installed) UnhookWindowsHookEx(installed);
    return spent / moves * 1e6;
}

}  // namespace

int main() {
    start_application();
    SetCursorPos(5, 5);
    start_picking();
    for (int i = 0; i < 20; ++i)
        run_pass(pass_wait_ms());
    // Five seconds of passes, with the pointer resting, then moving a pixel
    // each pass, to and fro, as a hand moves it.
    const auto measure = [](const char* pointer, bool moving) {
        const double cpu_before = cpu_seconds();
        const auto start = Clock::now();
        int samples = 0;
        while (Clock::now() - start < std::chrono::seconds(5)) {
            if (moving) SetCursorPos(5 + (samples % 40 < 20 ? samples % 20 : 20 - samples % 20), 5);
            run_pass(pass_wait_ms());
            ++samples;  // every pass takes one sample while picking
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf(
            "gdi reader under this system, pointer %s: %.1f samples/s while picking, CPU %.2f "
            "%% of one core\n",
            pointer, samples / seconds, 100.0 * (cpu_seconds() - cpu_before) / seconds);
    };
    measure("resting", false);
    measure("moving", true);
    std::printf("one sample (cursor, pixel, swatch repaint) median %.1f us\n",
                median_microseconds(sample_desktop_pixel));

    std::printf("GetCursorPos: median %.2f us\n", median_microseconds([] {
                    POINT at;
                    GetCursorPos(&at);
                }));
    const double without = cpu_per_move_us(false, 3000);
    const double with = cpu_per_move_us(true, 3000);
    std::printf(
        "a mouse move made by SendInput elsewhere: %.1f us of the waiting thread's CPU without a "
        "low-level hook, %.1f us with one (%d of 3000 moves reached it)\n",
        without, with, hooked.load());

    HDC screen = GetDC(nullptr);
    std::printf("GetPixel of the screen: median %.1f us\n",
                median_microseconds([&] { GetPixel(screen, 5, 5); }));
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, 1, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP pixel = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC copy = CreateCompatibleDC(screen);
    HGDIOBJ replaced = SelectObject(copy, pixel);
    std::printf("BitBlt of one pixel with CAPTUREBLT: median %.1f us\n", median_microseconds([&] {
                    BitBlt(copy, 0, 0, 1, 1, screen, 5, 5, SRCCOPY | CAPTUREBLT);
                    GdiFlush();
                }));
    SelectObject(copy, replaced);
    DeleteDC(copy);
    DeleteObject(pixel);
    ReleaseDC(nullptr, screen);
    release_application();
    return 0;
}
