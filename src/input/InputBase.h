// The key table every input query reads: five-state keys, repeat delay, injected key queues and the mouse point.
#pragma once

#include "input/InputGeometry.h"
#include "script/KeyIndex.h"

#include <array>
#include <cstdint>
#include <deque>

namespace velmora {

class CInputBase {
public:
    static constexpr int kDefaultRepeatDelay = 500;

    CInputBase();
    virtual ~CInputBase();
    CInputBase(const CInputBase&) = delete;
    CInputBase& operator=(const CInputBase&) = delete;

    // Advances every key one frame; now is the engine clock in milliseconds.
    virtual void Update(std::uint32_t now);
    virtual void Reset();

    virtual bool IsPush(int key); // pressed this frame or repeating
    virtual bool IsDown(int key);
    virtual bool IsDownEdge(int key);
    virtual bool IsUpEdge(int key);
    // An injected key decides on its release, a physical one on its press.
    virtual bool IsDecide(int key);

    virtual bool IsMouseInRect(const TInputRect<float>& rect);
    virtual bool IsMouseInClient();
    virtual TInputPoint<float> GetMousePoint();  // game coordinates
    virtual TInputPoint<int> GetMousePointInt(); // client coordinates

    virtual int GetRepeatDelay() const { return m_repeatDelay; }
    virtual float GetScale() const { return m_scale; }
    virtual float GetOffsetX() const { return m_offsetX; }
    virtual float GetOffsetY() const { return m_offsetY; }
    virtual void SetRepeatDelay(int milliseconds);
    virtual void SetScale(float scale) { m_scale = scale; }
    virtual void SetOffset(float x, float y);

    // Injection (touch, automation): keys above 255 are ignored.
    virtual void SetKey(int key, bool down);
    virtual void ClickKey(int key);
    virtual void ResetKey(int key);
    virtual void SetMousePoint(TInputPoint<int> clientPoint);

    // Client pixels to game coordinates with the current offset and scale.
    TInputPoint<float> ClientToGame(TInputPoint<int> clientPoint) const;

    int GetState(int key) const;
    bool HasInjectedStates(int key) const;
    // Every key and button is up and nothing injected waits: no press, hold, repeat or release is in progress.
    bool IsSettled() const;
    bool IsHeldByInjection(int key) const;

    // The first input object constructed; null when there is none.
    static CInputBase* Instance() { return s_instance; }

protected:
    static bool IsVirtualKey(int key) { return key >= 0 && key < kVirtualKeyCount; }
    // One frame of the state machine for a key that is physically down or up.
    static std::uint8_t Step(std::uint8_t state, bool down, std::uint32_t& pressTime, std::uint32_t now,
                             int repeatDelay);
    void SetState(int key, std::uint8_t state) { m_states[key] = state; }
    std::uint32_t& PressTime(int key) { return m_pressTimes[key]; }

    TInputPoint<float> m_mousePoint{-1.0f, -1.0f};
    TInputPoint<int> m_mousePointInt{-1, -1};

private:
    int m_repeatDelay = kDefaultRepeatDelay;
    float m_scale = 1.0f;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    std::array<std::uint8_t, kVirtualKeyCount> m_states{};
    std::array<std::uint32_t, kVirtualKeyCount> m_pressTimes{};
    std::array<std::deque<std::uint8_t>, kVirtualKeyCount> m_injected;
    std::array<bool, kVirtualKeyCount> m_heldByInjection{};

    static CInputBase* s_instance;
};

} // namespace velmora
