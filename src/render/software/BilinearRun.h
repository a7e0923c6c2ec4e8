// The bilinear interior of a transformed copy's row, the part where every sample's four neighbours lie in the
// source: wider forms of it for processors that have them.
#pragma once

#include <cstdint>

#include "render/software/BlendLoops.h"
#include "render/software/TransformSampler.h"

namespace velmora {

#if VELMORA_BLEND_AVX2
// Eight pixels a register; `count` is a multiple of 8. The source has no mask, its positions fit 32 bits and its
// pitch is below 32768 (as for the SSE2 form).
void FilterRunAvx2(const TSampleSource& source, std::int64_t u, std::int64_t v, std::int64_t dudx, std::int64_t dvdx,
                   std::uint8_t* out, int count);
#endif

} // namespace velmora
