// The interface of every object the keyed serializer writes and reads.
#pragma once

namespace velmora {

class CSerializer;

class ISerializable {
public:
    virtual ~ISerializable() = default;
    // Writes the object's members, each behind its own key.
    virtual void Serialize(CSerializer& serializer) const = 0;
    // Reads the members back; a member whose key is absent keeps its current value.
    virtual void Deserialize(CSerializer& serializer) = 0;
};

} // namespace velmora
