// The mixer: voices played once, looped and streamed, gains, clipping, hand-over of voices and no allocation.
#include "sound/Mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// Counting allocations replaces the global operator new, which the address and thread sanitizers own; under them
// the count is not taken (the plain build takes it).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORA_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// This branch covers compilers that report the sanitizers only through __has_feature.
#define VELMORA_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef VELMORA_COUNT_ALLOCATIONS
// When neither check finds a sanitizer, allocations are counted.
#define VELMORA_COUNT_ALLOCATIONS 1
#endif

namespace {
// Allocations made by the thread that set this to count them.
thread_local bool t_countAllocations = false;
// Being thread_local keeps other threads' allocations, such as the test framework's, out of the
// count.
thread_local int t_allocations = 0;
} // namespace

#if VELMORA_COUNT_ALLOCATIONS
// The replacements pair malloc with free, which is what they are for; GCC cannot see that.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// This replaces the global operator new for the whole test binary, but it counts only when the
// calling thread has set the flag; every replaced delete frees, to match the malloc here.
void* operator new(std::size_t size) {
    if (t_countAllocations)
        ++t_allocations;
    // A zero-byte new must still return a distinct non-null pointer, so at least one byte is
    // requested.
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // Forwarding to the plain form means array allocations are counted too.
    return operator new(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
// Sized deletes are replaced as well, since the compiler may call them in place of the unsized
// ones, and they must free malloc memory too.
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
#endif

namespace velmora {
namespace {

std::vector<std::int16_t> Ramp(std::size_t frames, int start = 1) {
    // Samples are interleaved stereo: Ramp(3) is 1..6, and frame n holds start+2n and start+2n+1.
    std::vector<std::int16_t> out(frames * 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(start + int(i));
    return out;
}

std::vector<std::int16_t> Render(CMixer& mixer, std::size_t frames) {
    // The buffer is filled with 12345, so expected zeros show the mixer wrote silence rather than
    // leaving the buffer untouched.
    std::vector<std::int16_t> out(frames * 2, 12345);
    mixer.Render(out.data(), frames);
    return out;
}

TEST(Mixer, OnceVoicePlaysItsFramesThenEnds) {
    CMixer mixer;
    const int voice = mixer.Acquire();
    ASSERT_GE(voice, 0);
    mixer.Start(voice, Ramp(5), CMixer::kOnce, 0, {});
    auto out = Render(mixer, 3);
    EXPECT_EQ(out, Ramp(3));
    EXPECT_FALSE(mixer.Ended(voice));
    out = Render(mixer, 4);
    // Ramp(5) holds 10 samples; after 3 frames, samples 7..10 are two frames, then two silent
    // frames follow. Consumed counts the 5 frames played.
    EXPECT_EQ(out, (std::vector<std::int16_t>{7, 8, 9, 10, 0, 0, 0, 0}));
    EXPECT_TRUE(mixer.Ended(voice));
    EXPECT_EQ(mixer.Consumed(voice), 5u);
}

TEST(Mixer, LoopVoiceWrapsAround) {
    CMixer mixer;
    const int voice = mixer.Acquire();
    mixer.Start(voice, Ramp(3), CMixer::kLoop, 0, {});
    // Three frames are six samples, so 7 rendered frames (14 samples) wrap twice and stop at 2.
    EXPECT_EQ(Render(mixer, 7), (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2}));
    EXPECT_FALSE(mixer.Ended(voice));
}

TEST(Mixer, StreamPlaysOnlyWhatHasBeenWrittenAndWaitsForMore) {
    CMixer mixer;
    const int voice = mixer.Acquire();
    // A ring of four frames of which two are written.
    mixer.Start(voice, Ramp(4), CMixer::kStream, 2, {});
    // Only two of the four frames are written, so the third rendered frame is silence and Consumed
    // stays at 2.
    EXPECT_EQ(Render(mixer, 3), (std::vector<std::int16_t>{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(mixer.Consumed(voice), 2u);
    std::int16_t* ring = mixer.Samples(voice);
    ring[0] = 100; // behind the output: the next lap
    // SetWritten takes a running total: going from 2 to 5 plays frames 2 and 3, then frame 4 wraps
    // to ring slot 0, whose left is now 100 and right still 2; the fourth rendered frame is
    // silence.
    mixer.SetWritten(voice, 5);
    EXPECT_EQ(Render(mixer, 4), (std::vector<std::int16_t>{5, 6, 7, 8, 100, 2, 0, 0}));
    EXPECT_EQ(mixer.Consumed(voice), 5u);
}

TEST(Mixer, GainsScaleEachChannelAndSumsClip) {
    CMixer mixer;
    const int a = mixer.Acquire();
    const int b = mixer.Acquire();
    mixer.Start(a, {1000, 1000, 30000, -30000, -3, 7}, CMixer::kOnce, 0, {kUnityGain / 2, kUnityGain});
    // Gains are left then right. a's left is halved, so frame one is 500, 1000; frame two sums
    // 15000 + 30000 and -30000 + -30000, which clip to 32767 and -32768.
    mixer.Start(b, {0, 0, 30000, -30000, 0, 0}, CMixer::kOnce, 0, {kUnityGain, kUnityGain});
    // Each product is floored by the shift: -3 * 0.5 gives -2.
    EXPECT_EQ(Render(mixer, 3), (std::vector<std::int16_t>{500, 1000, 32767, -32768, -2, 7}));
    mixer.SetGains(a, {0, 0});
}

TEST(Mixer, RetiredVoiceIsSilentAndItsSlotComesBackAfterARender) {
    CMixer mixer;
    std::vector<int> voices;
    for (int i = 0; i < CMixer::kVoices; ++i)
        voices.push_back(mixer.Acquire());
    // With every slot reserved, Acquire returns -1.
    EXPECT_EQ(mixer.Acquire(), -1);
    for (int voice : voices)
        mixer.Start(voice, Ramp(8), CMixer::kLoop, 0, {1, 1});
    EXPECT_EQ(mixer.ActiveVoices(), CMixer::kVoices);
    mixer.Retire(voices[7]);
    // The output may still be reading the retired voice until its next render.
    EXPECT_EQ(mixer.Acquire(), -1);
    Render(mixer, 1);
    // The render frees the retired slot and Acquire returns that same index; it is reserved but
    // not started, so one fewer voice is active.
    EXPECT_EQ(mixer.Acquire(), voices[7]);
    EXPECT_EQ(mixer.ActiveVoices(), CMixer::kVoices - 1);
}

TEST(Mixer, ReservedVoiceThatNeverStartedIsFreedAtOnce) {
    CMixer mixer;
    const int voice = mixer.Acquire();
    mixer.Retire(voice);
    // A slot that was never started is freed by Retire itself, with no render needed.
    EXPECT_EQ(mixer.Acquire(), voice);
}

TEST(Mixer, RenderingAllocatesNothing) {
    if (!VELMORA_COUNT_ALLOCATIONS)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    CMixer mixer;
    for (int i = 0; i < 40; ++i) {
        const int voice = mixer.Acquire();
        // Every third voice is a stream with 300 of its 500 frames written; the rest loop.
        mixer.Start(voice, Ramp(500), i % 3 == 0 ? CMixer::kStream : CMixer::kLoop, 300, {kUnityGain, 100});
    }
    std::vector<std::int16_t> out(5000 * 2);
    t_allocations = 0;
    // The flag is on only around Render, so building the voices and the output buffer is not
    // counted.
    t_countAllocations = true;
    mixer.Render(out.data(), 5000);
    t_countAllocations = false;
    EXPECT_EQ(t_allocations, 0);
}

TEST(Mixer, OutputThreadMixesWhileTheEngineHandsVoicesOver) {
    CMixer mixer;
    std::atomic<bool> stop{false};
    std::thread output([&] {
        std::vector<std::int16_t> out(256 * 2);
        while (!stop.load())
            mixer.Render(out.data(), 256);
    });
    // The engine thread acquires, starts and retires voices while the output thread renders; when
    // every slot is taken, Acquire returns -1 and the round only retires.
    for (int round = 0; round < 2000; ++round) {
        const int voice = mixer.Acquire();
        if (voice >= 0) {
            mixer.Start(voice, Ramp(64), CMixer::kStream, 32, {kUnityGain, kUnityGain});
            mixer.SetWritten(voice, 64);
        }
        if (round % 3 == 0)
            for (int i = 0; i < CMixer::kVoices; ++i)
                mixer.Retire(i);
    }
    stop = true;
    output.join();
    for (int i = 0; i < CMixer::kVoices; ++i)
        mixer.Retire(i);
    std::vector<std::int16_t> out(2);
    // After one render takes in the final retirements and Collect runs, no voice is active and the
    // rendered frame is silence.
    mixer.Render(out.data(), 1);
    mixer.Collect();
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 0}));
}

} // namespace
} // namespace velmora
