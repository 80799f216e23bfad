/*
 * Benchmarks the color text helpers (number parsing, hex forms, packing, splitting a pixel into
 * channels) and the swatch repaint with Google Benchmark. main runs them all inside a started
 * application and releases it once they finish.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/application.h"
#include "color/color_state.h"
#include "color/pack_color.h"
#include "color/preview.h"
#include "color/text_rules.h"

namespace {

void BM_parse_number(benchmark::State& state) {
    const Text text = U"  -$7FFF12ab";
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_number(text));
}
BENCHMARK(BM_parse_number);

void BM_hex_form(benchmark::State& state) {
    // Incremented before each call, so every iteration formats a different value.
    std::int64_t value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hex_form(++value, 128, 300));
}
BENCHMARK(BM_hex_form);

void BM_read_hex_form(benchmark::State& state) {
    const Text text = U"##ff8000##";
    for (auto _ : state)
        benchmark::DoNotOptimize(read_hex_form(text));
}
BENCHMARK(BM_read_hex_form);

void BM_pack_color(benchmark::State& state) {
    std::int64_t value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pack_color(++value, -1, 300));
}
BENCHMARK(BM_pack_color);

// A sample's pixel to the three channels, as picking does it each pass.
void BM_pixel_text_to_channels(benchmark::State& state) {
    // Incremented each pass, so the text and the three parsed channels differ every time.
    std::uint32_t pixel = 0x3C2B1A;
    for (auto _ : state) {
        // Padding to six digits keeps the three two-digit slices aligned for small values.
        const Text digits = pad_left(hex_digits(++pixel, 64), 6, U'0');
        benchmark::DoNotOptimize(parse_number(U"$" + right_part(digits, 2)));
        benchmark::DoNotOptimize(parse_number(U"$" + middle_part(digits, 3, 2)));
        benchmark::DoNotOptimize(parse_number(U"$" + left_part(digits, 2)));
    }
}
BENCHMARK(BM_pixel_text_to_channels);

// Fill and show the 140 x 105 swatch, alternating colors so every call
// repaints every pixel.
void BM_refresh_preview(benchmark::State& state) {
    for (auto _ : state) {
        // Masking with 0xFF wraps red within 0 to 255, so each pass gives a new color.
        red = (red + 1) & 0xFF;
        refresh_preview();
    }
}
BENCHMARK(BM_refresh_preview);

}  // namespace

int main(int argc, char** argv) {
    // Set only when unset, so a platform chosen by the caller stands; it is set before
    // start_application so it is in place when the application starts.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    start_application();
    // Removes Google Benchmark's own flags from argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    release_application();
    return 0;
}
