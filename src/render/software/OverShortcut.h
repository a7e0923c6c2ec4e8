// The runs of a picture with transparency where the "over" form into a surface with alpha has a known result.
// Internal linkage: compiled for more than one instruction set, after that set's vector operations (PixelSimd.h).
#pragma once

#include "render/software/PixelSimd.h"

#if VELMORA_BLEND_SSE2
namespace velmora {
namespace {

// What a register of pixels needs: an opaque source gives the source itself (k = 0, n = 255), a clear source over a
// clear or opaque target leaves it as it is (n < 0.5, or a division by exactly 1), anything else the full form.
enum class EOverRun { compute, storeSource, keepTarget };

template <class V> inline EOverRun KnownOverRun(V targetAlpha, V sourceAlpha) {
    const V opaque = Set32<V>(0xFF), clear = Set32<V>(0);
    if (AllSet(Equal32(sourceAlpha, opaque)))
        return EOverRun::storeSource;
    const V clearOrOpaque = Or(Equal32(targetAlpha, clear), Equal32(targetAlpha, opaque));
    if (AllSet(And(Equal32(sourceAlpha, clear), clearOrOpaque)))
        return EOverRun::keepTarget;
    return EOverRun::compute;
}

} // namespace
} // namespace velmora
#endif
