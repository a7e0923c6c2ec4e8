// The 2-D affine matrix's composition steps.
#include "render/Geometry.h"

#include <initializer_list>

namespace velmora {

namespace {
// Values within the float epsilon of zero become exactly 0.
float Snap(float value) {
    return std::fabs(value) < kFloatEpsilon ? 0.0f : value;
}
bool Near(float x, float y) {
    return std::fabs(x - y) < kFloatEpsilon;
}
} // namespace

// Snaps all six entries, the translations included.
void CMatrix2D::Flush() {
    for (float* entry : {&a, &b, &tx, &c, &d, &ty})
        *entry = Snap(*entry);
}

// The offset passes through the linear part first, so it moves in the matrix's own coordinates.
// Example: after Scale(2, 2), Translate(3, 0) adds 6 to tx.
void CMatrix2D::Translate(float x, float y) {
    tx += a * x + b * y;
    ty += c * x + d * y;
    Flush();
}

// Right-multiplies by a rotation, so points turn before the existing transform. Example: from
// identity, a quarter turn leaves cos near -4.4e-8, which Flush snaps, giving a=0, b=-1, c=1, d=0.
void CMatrix2D::Rotate(float radians) {
    const float cs = std::cos(radians);
    const float sn = std::sin(radians);
    const float na = a * cs + b * sn;
    const float nb = b * cs - a * sn;
    const float nc = c * cs + d * sn;
    const float nd = d * cs - c * sn;
    a = na;
    b = nb;
    c = nc;
    d = nd;
    Flush();
}

// sx scales the x column (a, c) and sy the y column (b, d); translations are untouched.
void CMatrix2D::Scale(float sx, float sy) {
    a *= sx;
    c *= sx;
    b *= sy;
    d *= sy;
    Flush();
}

void CMatrix2D::NegateX() {
    a = -a;
    c = -c;
    Flush();
}

void CMatrix2D::NegateY() {
    b = -b;
    d = -d;
    Flush();
}

void CMatrix2D::Multiply(const CMatrix2D& o) {
    CMatrix2D r;
    r.a = a * o.a + b * o.c;
    r.b = a * o.b + b * o.d;
    r.tx = a * o.tx + b * o.ty + tx;
    r.c = c * o.a + d * o.c;
    r.d = c * o.b + d * o.d;
    r.ty = c * o.tx + d * o.ty + ty;
    *this = r;
    Flush();
}

// True, with outInverse untouched, when the determinant is zero or not finite; otherwise false.
bool CMatrix2D::Invert(CMatrix2D& outInverse) const {
    const float det = a * d - b * c;
    if (det == 0 || !std::isfinite(det))
        return true;
    CMatrix2D r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The inverse's translation is minus its linear part applied to the old tx, ty.
    r.tx = -(r.a * tx + r.b * ty);
    r.ty = -(r.c * tx + r.d * ty);
    r.Flush();
    outInverse = r;
    return false;
}

bool CMatrix2D::Differs(const CMatrix2D& o) const {
    return !Near(a, o.a) || !Near(b, o.b) || !Near(tx, o.tx) || !Near(c, o.c) || !Near(d, o.d) || !Near(ty, o.ty);
}

// True only when the linear parts match within the epsilon and at least one translation does not.
bool CMatrix2D::DiffersOnlyInTranslation(const CMatrix2D& o) const {
    return Near(a, o.a) && Near(b, o.b) && Near(c, o.c) && Near(d, o.d) && (!Near(tx, o.tx) || !Near(ty, o.ty));
}

} // namespace velmora
