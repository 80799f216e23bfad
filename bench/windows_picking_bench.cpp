// Picking in tintora.exe's own main loop under Windows (here: Wine on Xvfb,
// started by the tests' wine_runner): samples per second and CPU share of
// one core while picking with the pointer resting and moving, and the cost of one screen read by
// GetPixel and by a one-pixel BitBlt with CAPTUREBLT.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
