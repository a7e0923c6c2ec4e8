// The serializer extension for the per-character text tween records of message layers, which travel through the
// serializer as type-erased values.
#pragma once

#include "file/SerializerExtension.h"

#include <memory>

namespace velmora {

// Nested in the save data as CSaveData::CTweenInfoSerializer.
// Record: key 10 format marker (1), 5 target, 8 entire flag, 4 easing, 3 difference (float), 7 time, 6 delay,
// 9 random-delay flag, 2 reserved, 1 outgoing flag. Without the marker (older files) the difference is an int32:
// alpha in 0..255, scales in 16.16 fixed point, others as they are.
class CTweenInfoSerializer : public ISerializerExtension {
public:
    // Accepts a std::any holding a CTextLayer::CTweenInfo.
    bool Write(CSerializer& serializer, const std::any& value) override;
    bool Read(CSerializer& serializer, std::any& value) override;

    // The one instance, registered in the process-wide list when first asked for.
    static const std::shared_ptr<CTweenInfoSerializer>& Registered();
};

} // namespace velmora
