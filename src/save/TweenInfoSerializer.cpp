// Writing and reading text tween records.
#include "save/TweenInfoSerializer.h"

#include "file/Serializer.h"
#include "text/TextLayer.h"

#include <cmath>

namespace velmora {

namespace {

// These numbers are the keys stored in each record; renumbering one would make records already
// written be read into a different field.
enum : std::int32_t {
    kKeyOutgoing = 1,
    kKeyReserved = 2,
    kKeyDifference = 3,
    kKeyEasing = 4,
    kKeyTarget = 5,
    kKeyDelay = 6,
    kKeyTime = 7,
    kKeyEntire = 8,
    kKeyRandomDelay = 9,
    kKeyFormat = 10,
};
// Stored under kKeyFormat; a record without this value holds the difference in the older integer
// form.
constexpr std::int32_t kFormatFloatDifference = 1;

// Older files kept the difference as an integer in the property's own unit.
float OldDifference(int target, std::int32_t raw) {
    switch (target) {
    case CTextLayer::kTweenAlpha:
        // Alpha in 0..255 becomes a fraction: 51 gives 0.2.
        return static_cast<float>(raw) / 255.0f;
    case CTextLayer::kTweenXScale:
    case CTextLayer::kTweenYScale:
        // A 16.16 fixed-point scale becomes a value truncated to two decimals: 98304 gives 1.5,
        // and 65537 gives 1.0 because 100.0015 truncates to 100.
        return static_cast<float>(std::trunc(static_cast<double>(raw) * 100.0 / 65536.0) / 100.0);
    default:
        return static_cast<float>(raw);
    }
}

} // namespace

bool CTweenInfoSerializer::Write(CSerializer& s, const std::any& value) {
    // Any value that is not a CTweenInfo is refused with false and nothing is written.
    const auto* tween = std::any_cast<CTextLayer::CTweenInfo>(&value);
    if (!tween)
        return false;
    // Every record written carries the marker, so Read takes the float path for it.
    s.Put(kKeyFormat, kFormatFloatDifference);
    s.Put(kKeyTarget, std::int32_t{tween->target});
    s.Put(kKeyEntire, tween->entire);
    s.Put(kKeyEasing, std::int32_t{tween->easing});
    s.Put(kKeyDifference, tween->difference);
    s.Put(kKeyTime, std::int32_t{tween->time});
    s.Put(kKeyDelay, std::int32_t{tween->delay});
    s.Put(kKeyRandomDelay, tween->randomDelay);
    s.Put(kKeyReserved, std::int32_t{tween->reserved});
    s.Put(kKeyOutgoing, tween->outgoing);
    return true;
}

bool CTweenInfoSerializer::Read(CSerializer& s, std::any& value) {
    auto* tween = std::any_cast<CTextLayer::CTweenInfo>(&value);
    if (!tween)
        return false;
    // The int32 fields are read into locals that start from the record's current values, so a
    // missing key keeps what was there; they are assigned back only at the end.
    std::int32_t format = 0, target = tween->target, easing = tween->easing, time = tween->time, delay = tween->delay,
                 reserved = tween->reserved;
    s.Get(kKeyFormat, format);
    // The target has to be known before the difference, since the older integer form is converted
    // according to it.
    s.Get(kKeyTarget, target);
    s.Get(kKeyEntire, tween->entire);
    s.Get(kKeyEasing, easing);
    if (format == kFormatFloatDifference) {
        s.Get(kKeyDifference, tween->difference);
    } else if (std::int32_t raw = 0; !s.SeekField(kKeyDifference) && !s.Read(raw)) {
        tween->difference = OldDifference(target, raw);
    }
    s.Get(kKeyTime, time);
    s.Get(kKeyDelay, delay);
    s.Get(kKeyRandomDelay, tween->randomDelay);
    s.Get(kKeyReserved, reserved);
    s.Get(kKeyOutgoing, tween->outgoing);
    tween->target = target;
    tween->easing = easing;
    tween->time = time;
    tween->delay = delay;
    tween->reserved = reserved;
    return true;
}

// The function-local static makes construction and registration happen once, on the first call,
// even when several threads make that call at the same time.
const std::shared_ptr<CTweenInfoSerializer>& CTweenInfoSerializer::Registered() {
    static const std::shared_ptr<CTweenInfoSerializer> instance = [] {
        auto made = std::make_shared<CTweenInfoSerializer>();
        ISerializerExtension::Register(made);
        return made;
    }();
    return instance;
}

} // namespace velmora
