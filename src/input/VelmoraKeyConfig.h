// The engine's key configuration: the default roles, saved and restored with the game through the serializer.
#pragma once

#include "file/Serializable.h"
#include "input/KeyConfig.h"

namespace velmora {

// Nested in the engine class as CVelmora::CVelmoraKeyConfig once that exists.
// Saved form: key 1, the list of roles, each in its own scope with key 1 the role number (int32), key 2 its keys
// (set of int32), key 3 the wheel-up flag and key 4 the wheel-down flag (booleans).
class CVelmoraKeyConfig : public CKeyConfig, public ISerializable {
public:
    CVelmoraKeyConfig() { SetDefaultRoles(); }

    void Serialize(CSerializer& serializer) const override;
    // A saved role list replaces every role; without one the roles keep their current keys.
    void Deserialize(CSerializer& serializer) override;
};

} // namespace velmora
