// The small textures the passes look values up in, so that they take the software renderer's single-precision
// results bit for bit wherever a division would otherwise round differently on the GPU.
#pragma once

#include "render/gl/GlFunctions.h"

namespace velmora {

// Texture units of the passes' inputs.
enum EPassUnit : int {
    kUnitFore = 0,
    kUnitMask = 1,
    kUnitBack = 2,
    kUnitDivide = 3,
    kUnitQuotient = 4,
    kUnitRule = 5,
};

class CPassTables {
public:
    // True on failure.
    [[nodiscard]] bool Make(const CGlFunctions& gl);
    void Free(const CGlFunctions& gl);
    // The rule coverage of every rule value at this step and vague edge, filled again only when they change.
    void SetRule(const CGlFunctions& gl, int step, int vague);
    // Binds the tables to their units with the given sampler.
    void Bind(const CGlFunctions& gl, unsigned sampler) const;

private:
    unsigned m_divide = 0, m_quotient = 0, m_rule = 0;
    int m_ruleStep = 0, m_ruleVague = 0;
    bool m_ruleFilled = false;
};

} // namespace velmora
