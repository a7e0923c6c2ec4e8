// A 1280 x 720, 30 fps Theora stream: libtheora's bare decode of every frame beside the layer decoder playing it on
// a real-time 60 Hz clock (the engine thread's cost per Update and per shown frame, and the share of one core the
// whole process uses), plus the colour conversion that the worker does per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include "render/Surface.h"
#include "sound/video/MemoryFile.h"
#include "sound/video/Theora.h"
#include "sound/video/TheoraWriter.h"

using namespace velmora;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFps = 30;
// 90 frames at 30 fps make 3 s of video.
constexpr int kFrames = 90;

// Moving gradients, a drifting checker and two travelling discs: motion everywhere, as in an animated background.
void Paint(int frame, std::vector<std::uint8_t>& out) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Four bytes per pixel with no row padding: pixel (x, y) starts at (y * 1280 + x) * 4.
            std::uint8_t* p = out.data() + (std::size_t(y) * kWidth + x) * 4;
            // 40-pixel checker squares that shift 3 pixels a frame horizontally and 1 vertically.
            const int checker = ((x + 3 * frame) / 40 + (y + frame) / 40) % 2;
            // The first disc's centre moves 9 pixels a frame to the right, from x = 200 to x =
            // 1001 at frame 89; the second moves 5 pixels a frame down.
            const double d1 = std::hypot(x - (200 + 9.0 * frame), y - 360.0);
            const double d2 = std::hypot(x - 900.0, y - (100 + 5.0 * frame));
            const bool disc = d1 < 90 || d2 < 120;
            p[0] = std::uint8_t(disc ? 230 : (x + 4 * frame) * 255 / (kWidth + 400) + 30 * checker);
            p[1] = std::uint8_t(disc ? 200 : y * 200 / kHeight + 20 * checker);
            // The sine term keeps this channel between 28 and 228, moving with the frame number.
            p[2] = std::uint8_t(disc ? 60 : 128 + 100 * std::sin((x + y + 8 * frame) / 90.0));
            p[3] = 255;
        }
    }
}

// Encoded once, on the first call, and reused. Any writer failure yields an empty stream.
const std::vector<std::uint8_t>& Stream() {
    static const std::vector<std::uint8_t> bytes = [] {
        CTheoraWriter::CSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.fpsNumerator = kFps;
        settings.quality = 40;
        CTheoraWriter writer(settings);
        std::vector<std::uint8_t> picture(std::size_t(kWidth) * kHeight * 4);
        if (writer.Start())
            return std::vector<std::uint8_t>();
        for (int frame = 0; frame < kFrames; ++frame) {
            Paint(frame, picture);
            // Source row stride in bytes: 1280 * 4 = 5120.
            if (writer.AddFrame(picture.data(), std::size_t(kWidth) * 4))
                return std::vector<std::uint8_t>();
        }
        // Bytes are read only after a successful Finish.
        return writer.Finish() ? std::vector<std::uint8_t>() : writer.Bytes();
    }();
    return bytes;
}

// Converts the given clock to seconds as a double. It is called with the thread CPU clock and the
// process CPU clock.
double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// libtheora alone: every packet decoded and its planes fetched, nothing converted.
void LibtheoraBareDecode(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = Stream();
    int frames = 0;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        // Thread CPU and wall time are taken around the whole iteration and summed apart from the
        // library's own timing.
        const double cpuStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto wallStart = std::chrono::steady_clock::now();
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        // The whole stream is copied into the sync buffer at once, so pageout yields every page
        // with no further input.
        char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), buffer);
        ogg_sync_wrote(&sync, long(bytes.size()));
        th_info info;
        th_comment comment;
        th_info_init(&info);
        th_comment_init(&comment);
        th_setup_info* setup = nullptr;
        th_dec_ctx* decoder = nullptr;
        ogg_stream_state stream;
        bool started = false;
        ogg_page page;
        ogg_packet packet;
        while (ogg_sync_pageout(&sync, &page) == 1) {
            if (!started) {
                // The logical stream takes the serial number of the first page; this stream has
                // only one.
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                started = true;
            }
            ogg_stream_pagein(&stream, &page);
            while (ogg_stream_packetout(&stream, &packet) == 1) {
                if (!decoder) {
                    // A positive result means a header packet was taken. The first data packet
                    // returns 0, ends header parsing and falls through.
                    if (th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                        continue;
                    // The decoder is made from the collected info and setup. The same packet then
                    // goes on to packetin, so the first frame is not lost.
                    decoder = th_decode_alloc(&info, setup);
                }
                // 0 means a new frame was decoded. Positive results such as duplicate frames are
                // not counted.
                if (th_decode_packetin(decoder, &packet, nullptr) == 0) {
                    th_ycbcr_buffer planes;
                    th_decode_ycbcr_out(decoder, planes);
                    benchmark::DoNotOptimize(planes[0].data);
                    ++frames;
                }
            }
        }
        // The decoder is freed before the setup it was allocated from.
        th_decode_free(decoder);
        th_setup_free(setup);
        ogg_stream_clear(&stream);
        th_comment_clear(&comment);
        th_info_clear(&info);
        ogg_sync_clear(&sync);
        cpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    // cpu, wall and frames add up over all iterations, so these are averages per decoded frame.
    // For example, 90 frames in 0.3 s of CPU give 3.33 ms.
    state.counters["cpu_ms_per_frame"] = 1000 * cpu / frames;
    state.counters["wall_ms_per_frame"] = 1000 * wall / frames;
    // The share of one core that decoding 30 frames a second takes.
    state.counters["core_share_at_30fps"] = cpu / frames * kFps;
}
BENCHMARK(LibtheoraBareDecode)->Unit(benchmark::kMillisecond);

// The worker's conversion of one decoded frame into B, G, R, A.
void ConvertFrame(benchmark::State& state) {
    // 4:2:0 layout: each chroma plane is a quarter of the luma size (640 x 360). One buffer is
    // passed as both Cb and Cr.
    std::vector<std::uint8_t> luma(std::size_t(kWidth) * kHeight, 100), chroma(std::size_t(kWidth) * kHeight / 4, 90);
    // i * 7 truncated to a byte gives varying luma rather than a flat value.
    for (std::size_t i = 0; i < luma.size(); ++i)
        luma[i] = std::uint8_t(i * 7);
    CYCbCrPicture picture;
    picture.planes = {luma.data(), chroma.data(), chroma.data()};
    // Strides in bytes: 1280 for luma and 640 for each chroma plane.
    picture.strides = {kWidth, kWidth / 2, kWidth / 2};
    picture.width = kWidth;
    picture.height = kHeight;
    std::vector<std::uint8_t> out(std::size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        // Output stride of 1280 * 4 bytes, four bytes per pixel.
        ConvertToBgra(picture, out.data(), std::size_t(kWidth) * 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(ConvertFrame)->Unit(benchmark::kMillisecond);

// The layer decoder on a real-time 60 Hz engine clock for the whole stream (3 s per iteration).
void TheoraLayerRealTime(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = Stream();
    // Totals across all iterations, turned into averages after the loop.
    double engineCpu = 0, engineWall = 0, worstWall = 0, processCpu = 0, elapsed = 0;
    std::int64_t updates = 0, shown = 0;
    int worstTick = 0;
    for (auto _ : state) {
        auto surface = std::make_shared<CSurface>();
        // The stream is served from memory, so no disk reads enter the timings.
        auto file = std::make_shared<CMemoryFile>("bench.ogv", CMemory::FromBytes(bytes.data(), bytes.size()));
        // Process CPU includes every thread, the worker among them, and starts before Open so
        // opening cost counts.
        const double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const auto start = std::chrono::steady_clock::now();
        CTheora theora;
        if (theora.Open(surface, file, false)) {
            state.SkipWithError("the stream does not open");
            return;
        }
        std::int64_t lastShown = -1;
        // Runs until playback ends. Tick n is due n * 16667 us after start, for example tick 60 at
        // about 1.0 s. A late tick does not sleep, and ticks are not skipped.
        for (int tick = 0; theora.IsPlaying(); ++tick) {
            const auto due = start + std::chrono::microseconds(16667 * tick);
            std::this_thread::sleep_until(due);
            const double cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            const auto wall = std::chrono::steady_clock::now();
            // Engine time in milliseconds, truncated: tick 3 passes 50.
            theora.Update(std::uint64_t(16.667 * tick));
            const double spent =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
            engineWall += spent;
            // Compared with the previous worst before worstWall is raised, so worstTick names the
            // tick that set the new maximum.
            if (spent > worstWall)
                worstTick = tick;
            worstWall = std::max(worstWall, spent);
            engineCpu += 1000 * (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu);
            ++updates;
            // Counts ticks on which the shown frame index changed. Starting from -1 makes the
            // first valid frame count too.
            shown += theora.GetShownFrame() != lastShown;
            lastShown = theora.GetShownFrame();
        }
        // Total wall time of playback, used below as the denominator for the process core share.
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        processCpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
    }
    state.counters["engine_cpu_ms_per_update"] = engineCpu / double(updates);
    state.counters["engine_cpu_ms_per_shown_frame"] = engineCpu / double(shown);
    state.counters["engine_wall_ms_per_update"] = engineWall / double(updates);
    state.counters["engine_wall_ms_worst_update"] = worstWall;
    state.counters["engine_wall_ms_per_shown_frame"] = engineWall / double(shown);
    state.counters["worst_update_tick"] = worstTick;
    // Average frames shown per iteration; 90 would mean every frame reached the screen.
    state.counters["frames_shown"] = double(shown) / double(state.iterations());
    // Process CPU over elapsed wall time, for example 1.5 s over 3 s gives 0.5. With several busy
    // threads it can exceed 1.
    state.counters["process_core_share"] = processCpu / elapsed;
}
// Fixed at 3 iterations because each takes about 3 s of real time. Real time is reported because
// the loop mostly sleeps.
BENCHMARK(TheoraLayerRealTime)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
