// The key configuration's saved form: written and read back through the keyed serializer.
#include "input/VelmoraKeyConfig.h"
#include "file/Serializer.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Writes the object under key 7 and returns the finished bytes, so a reader must ask for the same
// key with Get.
CMemory Save(const ISerializable& object) {
    CSerializer writer;
    writer.Put(7, object);
    return writer.Finish();
}

// A new CVelmoraKeyConfig holds the same roles as a CKeyConfig after SetDefaultRoles.
TEST(VelmoraKeyConfig, StartsWithTheDefaultRoles) {
    CVelmoraKeyConfig config;
    CKeyConfig defaults;
    defaults.SetDefaultRoles();
    EXPECT_EQ(config.GetRoles(), defaults.GetRoles());
}

TEST(VelmoraKeyConfig, SavedRolesReplaceTheDefaultsOnLoad) {
    CVelmoraKeyConfig saved;
    // The wheel flags read back through FindRole come from this key list: wheelUp ends up set and
    // wheelDown clear.
    saved.SetRole(kRoleAdvance, {13, 136, 300});
    // An empty key list is still a role and must survive the round trip.
    saved.SetRole(kRoleBackLogOpen, {});
    saved.SetRole(42, {1, 137});
    const CMemory data = Save(saved);

    CVelmoraKeyConfig loaded;
    loaded.SetRole(99, {5}); // not in the save: gone after loading
    CSerializer reader;
    // Attach returns false on success.
    ASSERT_FALSE(reader.Attach(data, CSerializer::kModeKeyed));
    reader.Get(7, loaded);
    EXPECT_EQ(loaded.GetRoles(), saved.GetRoles());
    ASSERT_NE(loaded.FindRole(kRoleAdvance), nullptr);
    EXPECT_TRUE(loaded.FindRole(kRoleAdvance)->wheelUp);
    EXPECT_FALSE(loaded.FindRole(kRoleAdvance)->wheelDown);
    EXPECT_EQ(loaded.FindRole(99), nullptr);
}

TEST(VelmoraKeyConfig, MissingOrDamagedSaveKeepsTheCurrentRoles) {
    CVelmoraKeyConfig config;
    config.SetRole(kRoleHide, {65});
    const auto before = config.GetRoles();

    CSerializer otherKey;
    otherKey.Put(3, std::int32_t{5});
    const CMemory withoutRoles = otherKey.Finish();
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(withoutRoles, CSerializer::kModeKeyed));
    // Data with no entry under key 1, where the role list is read, leaves the roles as they were
    // rather than clearing them.
    config.Deserialize(reader);
    EXPECT_EQ(config.GetRoles(), before);

    // A role list whose count claims more records than the data holds.
    CSerializer liar;
    // Only the count is written, so reading the records runs out of data, and Deserialize must
    // then keep the roles unchanged.
    liar.Put(1, std::int32_t{1000000});
    const CMemory damaged = liar.Finish();
    CSerializer damagedReader;
    ASSERT_FALSE(damagedReader.Attach(damaged, CSerializer::kModeKeyed));
    config.Deserialize(damagedReader);
    EXPECT_EQ(config.GetRoles(), before);
}

} // namespace
} // namespace velmora
