// The bilinear interior of a transformed copy's row, the part where every sample's four neighbours lie in the
// source: wider forms of it for processors that have them.
#pragma once

#include <cstdint>

#include "render/software/BlendLoops.h"
#include "render/software/TransformSampler.h"

namespace velmora {

// The instruction sets the interior is filtered with, narrowest first; baseline is SSE2 on x86-64 (or plain C++).
enum class EBilinearForm { baseline, avx2, avx512 };

// The widest form this processor runs.
EBilinearForm WidestBilinearForm();

// SampleTransformed with the interior filtered by `form` (and by the narrower forms for what is left of a run); the
// result is the same for every form this processor runs.
void SampleTransformedWith(EBilinearForm form, const TSampleSource& source, const TSampleWalk& walk, bool smooth,
                           std::uint8_t* out, int outPitch, int width, int height, TSpan* content = nullptr);

// The forms below need no mask, positions that fit 32 bits and a pitch below 32768 (as the SSE2 form does).
#if VELMORA_BLEND_AVX2
// Eight pixels a register; `count` is a multiple of 8.
void FilterRunAvx2(const TSampleSource& source, std::int64_t u, std::int64_t v, std::int64_t dudx, std::int64_t dvdx,
                   std::uint8_t* out, int count);
#endif
#if VELMORA_BLEND_AVX512
// Sixteen pixels a register; `count` is a multiple of 16.
void FilterRunAvx512(const TSampleSource& source, std::int64_t u, std::int64_t v, std::int64_t dudx, std::int64_t dvdx,
                     std::uint8_t* out, int count);
#endif

} // namespace velmora
