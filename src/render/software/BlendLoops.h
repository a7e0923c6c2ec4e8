// The software renderer's per-row blend loops: one loop per target format, layer mode, source kind and opacity case,
// each bit-identical to its integer formula.
#pragma once

#include <cstdint>
#include <vector>

// GCC on x86-64 also builds AVX2 and AVX-512 forms of the loops and picks them at run time.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VELMORA_BLEND_AVX2 1
#define VELMORA_BLEND_AVX512 1
#else
#define VELMORA_BLEND_AVX2 0
#define VELMORA_BLEND_AVX512 0
#endif

namespace velmora {

// Blends `count` pixels of `source` (4 bytes each, B G R A) into `destination`. `opacity` is the layer's
// opacity byte h (0..255); `colorKey` the 0xRRGGBB key of colour-key mode (ignored by the other modes).
using BlendRowFunction = void (*)(std::uint8_t* destination, const std::uint8_t* source, int count, int opacity,
                                  std::uint32_t colorKey);

// The loop for a target of format 1 or 2, a layer mode 0..4, an alpha source (a surface of format 2, or any surface
// drawn through a mask) or an opaque one, and an opacity byte (255 selects the full-opacity loops). Null for a target
// format or mode that draws nothing.
BlendRowFunction SelectBlendLoop(int targetFormat, int mode, bool alphaSource, int opacity);

// True when, under the loop SelectBlendLoop gives for these arguments, a source pixel whose four bytes are all 0
// leaves the target pixel exactly as it was, at every opacity. Only targets of format 1: the "over" form into a
// target with alpha changes a partly transparent target even so.
bool ClearSourceKeepsTarget(int targetFormat, int mode, bool alphaSource);

// The 18 loops of each target format, indexed [mode][source kind: 0 opaque, 1 alpha][opacity: 0 partial, 1 full].
// Colour-key mode ignores the source alpha, so both of its source kinds hold the opaque loops.
BlendRowFunction BlendLoopFormat1(int mode, int alphaSource, int fullOpacity);
BlendRowFunction BlendLoopFormat2(int mode, int alphaSource, int fullOpacity);
// The loops of the baseline instruction set (SSE2 on x86-64), whatever the processor offers; the loops
// above may be wider forms of the same arithmetic.
BlendRowFunction BlendLoopFormat1Baseline(int mode, int alphaSource, int fullOpacity);
BlendRowFunction BlendLoopFormat2Baseline(int mode, int alphaSource, int fullOpacity);
// Every form of one format-2 loop this processor can run, the widest (the one BlendLoopFormat2 picks) first and the
// baseline last.
std::vector<BlendRowFunction> BlendLoopFormat2Forms(int mode, int alphaSource, int fullOpacity);

} // namespace velmora
