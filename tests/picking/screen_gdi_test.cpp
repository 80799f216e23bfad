// The Windows screen reader on a real screen: the cursor and the exact pixel
// under it, and no pixel where no monitor is.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "picking/screen.h"

namespace {

// A window of its own on top of everything, each pixel a color of its own.
class Pattern {
  public:
    // Screen position and side of the pattern window in pixels; tests add left and top to pattern
    // coordinates to find screen pixels.
    static constexpr int left = 100, top = 120, size = 64;

    Pattern() {
        WNDCLASSW kind{};
        kind.lpfnWndProc = paint;
        kind.lpszClassName = L"TintoraPattern";
        RegisterClassW(&kind);
        // WS_EX_TOPMOST keeps the window above others, so the pixels read at its place are its
        // own.
        window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"TintoraPattern", L"",
                                  WS_POPUP | WS_VISIBLE, left, top, size, size, nullptr, nullptr,
                                  nullptr, nullptr);
        // UpdateWindow sends WM_PAINT at once if the window has anything to paint.
        UpdateWindow(window_);
    }
    ~Pattern() {
        DestroyWindow(window_);
        // Unregistering lets the next test's Pattern register the same class name again.
        UnregisterClassW(L"TintoraPattern", nullptr);
    }

    static std::uint32_t color(int x, int y) {
        // Red is x*4 and green y*4, so below 64 each fits a byte and every pixel differs; blue is
        // fixed at 0x80. For example (31,17) gives 0x80447C, red in the low byte as screen_pixel
        // returns it.
        return static_cast<std::uint32_t>((x * 4) | ((y * 4) << 8) | (0x80 << 16));
    }

  private:
    static LRESULT CALLBACK paint(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        // Only WM_PAINT is handled here; every other message goes to the default procedure.
        if (message != WM_PAINT) return DefWindowProcW(window, message, wparam, lparam);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // Pixels are drawn row by row from the top left, so (63,63) is the last one drawn.
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                SetPixel(dc, x, y, color(x, y));
        }
        EndPaint(window, &paint);
        return 0;
    }

    HWND window_ = nullptr;
};

// Lets the window system show what was drawn, until `done` or a deadline.
bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        MSG message;
        // Dispatching pending messages lets the pattern window receive and handle its WM_PAINT
        // between checks.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

class ScreenGdi : public ::testing::Test {
  protected:
    void SetUp() override {
        // Per-monitor DPI awareness keeps coordinates in physical pixels, so SetCursorPos, the
        // pattern window and screen_pixel all use the same grid.
        SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        screen = screen_open();
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override { screen_close(screen); }
    ScreenDc* screen = nullptr;
};

TEST_F(ScreenGdi, IsTheGdiReader) {
    EXPECT_STREQ(screen_reader(screen), "gdi");
}

TEST_F(ScreenGdi, ReadsTheExactPixelOfEveryPointOfAPattern) {
    const Pattern pattern;
    const auto pixel = [&](int x, int y) {
        return screen_pixel(screen, Pattern::left + x, Pattern::top + y);
    };
    // Waits for the last pixel drawn before checking the others.
    ASSERT_TRUE(eventually([&] { return pixel(63, 63) == Pattern::color(63, 63); }))
        << "the pattern's last pixel never showed";
    // Neighbouring pairs such as (31,17) and (32,17) show that the reader is off by neither one
    // row nor one column.
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {31, 17}, {32, 17}, {63, 0}}) {
        EXPECT_EQ(pixel(x, y), Pattern::color(x, y)) << x << "," << y;
    }
}

TEST_F(ScreenGdi, TheCursorIsWhereThePointerIs) {
    ASSERT_TRUE(SetCursorPos(321, 234));
    ASSERT_TRUE(eventually([&] {
        const auto cursor = screen_cursor(screen);
        return cursor && cursor->x == 321 && cursor->y == 234;
    })) << "the cursor never reached 321,234";
}

TEST_F(ScreenGdi, NoPixelWhereNoMonitorIs) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {width, 10}, {-100000, -100000}}) {
        EXPECT_EQ(screen_pixel(screen, x, y), std::nullopt) << x << "," << y;
    }
    // The primary screen's last column still reads, so the nullopt at width is about the edge and
    // not a failing reader.
    EXPECT_NE(screen_pixel(screen, width - 1, 0), std::nullopt);
}

}  // namespace
