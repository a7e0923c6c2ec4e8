// The engine's key configuration: the default roles, saved and restored with the game through the serializer.
#include "input/VelmoraKeyConfig.h"

#include "file/Serializer.h"
#include "script/KeyIndex.h"

#include <cstdint>
#include <vector>

namespace velmora {
namespace {

// The field numbers are scoped. kFieldRoles is a top-level field, and the role fields live inside
// each record's own scope, so the two fields numbered 1 are kept apart.
constexpr std::int32_t kFieldRoles = 1;
constexpr std::int32_t kFieldRoleNumber = 1;
constexpr std::int32_t kFieldRoleKeys = 2;
constexpr std::int32_t kFieldRoleWheelUp = 3;
constexpr std::int32_t kFieldRoleWheelDown = 4;

class CRoleRecord : public ISerializable {
public:
    std::int32_t number = 0;
    CKeyConfig::CRole role;

    void Serialize(CSerializer& serializer) const override {
        serializer.Put(kFieldRoleNumber, number);
        // The keys are copied into a sorted std::set of int32, the type the serializer writes for
        // this field.
        const std::set<std::int32_t> keys(role.keys.begin(), role.keys.end());
        serializer.Put(kFieldRoleKeys, keys);
        serializer.Put(kFieldRoleWheelUp, role.wheelUp);
        serializer.Put(kFieldRoleWheelDown, role.wheelDown);
    }

    void Deserialize(CSerializer& serializer) override {
        serializer.Get(kFieldRoleNumber, number);
        // The wheel flags are read before the keys, so a wheel key in the saved set can turn its
        // flag on afterwards without being overwritten.
        serializer.Get(kFieldRoleWheelUp, role.wheelUp);
        serializer.Get(kFieldRoleWheelDown, role.wheelDown);
        std::set<std::int32_t> keys;
        serializer.Get(kFieldRoleKeys, keys);
        role.keys.clear();
        for (const std::int32_t key : keys) {
            // The wheel keys live in the flags; a stray one in the set would never answer there.
            if (key == kKeyWheelUp)
                role.wheelUp = true;
            else if (key == kKeyWheelDown)
                role.wheelDown = true;
            else
                role.keys.insert(key);
        }
    }
};

} // namespace

void CVelmoraKeyConfig::Serialize(CSerializer& serializer) const {
    // One record goes out per role, in the order GetRoles iterates them.
    std::vector<CRoleRecord> records;
    for (const auto& [number, role] : GetRoles()) {
        CRoleRecord record;
        record.number = number;
        record.role = role;
        records.push_back(record);
    }
    serializer.Put(kFieldRoles, records);
}

void CVelmoraKeyConfig::Deserialize(CSerializer& serializer) {
    std::vector<CRoleRecord> records;
    // A true result from either call ends the method here, before the roles are cleared, so the
    // current roles stay.
    if (serializer.SeekField(kFieldRoles) || ReadValue(serializer, records))
        return;
    auto& roles = MutableRoles();
    roles.clear();
    for (const CRoleRecord& record : records)
        roles[record.number] = record.role;
}

} // namespace velmora
