// The Lua host's view of input, images, glyph caches and the clock.
#include "app/LuaDeviceAdapter.h"

#include "app/EngineInput.h"
#include "render/SurfaceManager.h"
#include "text/GlyphCache.h"

namespace velmora {

// Releases every image Lua code still holds back to the surface cache before the adapter goes
// away.
CLuaDeviceAdapter::~CLuaDeviceAdapter() {
    ReleaseBound();
}

// Bindings belong to the manager that loaded them, so a different manager (or null) first releases
// them all to the old one; setting the same pointer again keeps them.
void CLuaDeviceAdapter::SetSurfaces(CSurfaceManager* surfaces) {
    if (surfaces != m_surfaces)
        ReleaseBound();
    m_surfaces = surfaces;
}

// With no manager the entries are just dropped, which lets go of the shared pointers without a
// Release call; either way the map ends empty.
void CLuaDeviceAdapter::ReleaseBound() {
    if (m_surfaces) {
        for (const auto& [name, surface] : m_bound)
            m_surfaces->Release(surface);
    }
    m_bound.clear();
}

// Without input every query answers false; a query value outside the five cases also falls through
// to false.
bool CLuaDeviceAdapter::KeyState(EKeyQuery query, int key) {
    if (!m_input)
        return false;
    CVelmoraInput& input = m_input->Input();
    switch (query) {
    case kPush:
        return input.IsPush(key);
    case kDown:
        return input.IsDown(key);
    case kDownEdge:
        return input.IsDownEdge(key);
    case kUpEdge:
        return input.IsUpEdge(key);
    case kDecide:
        return input.IsDecide(key);
    }
    return false;
}

CLuaPoint CLuaDeviceAdapter::MousePoint() {
    if (!m_input)
        return {};
    const TInputPoint<float> point = m_input->Input().GetMousePoint();
    return {point.x, point.y};
}

int CLuaDeviceAdapter::TouchCount() {
    return m_input ? m_input->Touch().GetTouchCount() : 0;
}

// Keyed by touch id, so the map comes back ordered by id; each touch gives its current position
// widened to double.
std::map<std::int32_t, CLuaPoint> CLuaDeviceAdapter::Touches() {
    std::map<std::int32_t, CLuaPoint> points;
    if (!m_input)
        return points;
    for (const auto& [id, touch] : m_input->Touch().GetTouches())
        points.emplace(id, CLuaPoint{static_cast<double>(touch.current.x), static_cast<double>(touch.current.y)});
    return points;
}

CLuaInputGeometry CLuaDeviceAdapter::Geometry() {
    if (!m_input)
        return {};
    const CVelmoraInput& input = m_input->Input();
    return {input.GetOffsetX(), input.GetOffsetY(), input.GetScale()};
}

void CLuaDeviceAdapter::SetTouchLimit(int limit) {
    if (m_input)
        m_input->Touch().SetTouchLimit(limit);
}

void CLuaDeviceAdapter::SetFlickSensitivity(int sensitivity) {
    if (m_input)
        m_input->Touch().SetFlickSensitivity(sensitivity);
}

void CLuaDeviceAdapter::OverrideKey(int key, int status) {
    // The host checked the key; an index the input has no entry for changes nothing.
    if (m_input)
        (void)m_input->Input().SetOverride(key, status);
}

// A name already bound is left alone, so binding twice loads once and one unbind frees it; a
// failed load binds nothing.
void CLuaDeviceAdapter::BindSurface(const std::string& name) {
    if (!m_surfaces || m_bound.count(name))
        return;
    if (std::shared_ptr<ISurface> surface = m_surfaces->Load(name))
        m_bound.emplace(name, std::move(surface));
}

// An unknown name changes nothing; a bound one is released to the manager, if any, and then
// forgotten.
void CLuaDeviceAdapter::UnbindSurface(const std::string& name) {
    const auto it = m_bound.find(name);
    if (it == m_bound.end())
        return;
    if (m_surfaces)
        m_surfaces->Release(it->second);
    m_bound.erase(it);
}

void CLuaDeviceAdapter::RestoreFontCache(const std::string& prefix) {
    // A missing or damaged cache leaves glyphs to be drawn as they are needed.
    (void)CGlyphCache::Instance().Load(prefix);
}

} // namespace velmora
