// The volume and pan laws and the gains the mixer derives from them.
#include "sound/SoundLaws.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

// Volume 1000 maps to 0, and anything above it clamps there. Each halving costs 602 hundredths
// (500 gives -602, 250 gives -1204) and a tenth costs 2000. Zero or negative volume pins at the
// -10000 floor.
TEST(SoundLaws, VolumeBecomesHundredthsOfADecibel) {
    const struct {
        int volume, attenuation;
    } cases[] = {
        {1000, 0},    {10000, 0},   {1001, 0},  {999, -1},   {500, -602},
        {250, -1204}, {100, -2000}, {1, -6000}, {0, -10000}, {-1000, -10000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

// The result takes the pan's sign, and its size is what the volume law gives for 1000 minus the
// pan's magnitude. Pan 500 leaves 500, hence 602; pan 999 leaves 1, hence 6000; from ±1000 on it
// saturates at ±10000.
TEST(SoundLaws, PanBecomesHundredthsOfADecibelTowardsOneSide) {
    const struct {
        int pan, attenuation;
    } cases[] = {
        {0, 0},       {1000, 10000}, {10000, 10000}, {-1000, -10000}, {-10000, -10000}, {500, 602},
        {-500, -602}, {999, 6000},   {-999, -6000},  {1, 1},          {-1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanToAttenuation(c.pan), c.attenuation) << c.pan;
}

// Positive attenuations clamp to unity and -10000 or below is silence. -9999, one step above that
// floor, must still give the smallest non-zero gain of 1.
TEST(SoundLaws, AttenuationBecomesAFixedPointGain) {
    EXPECT_EQ(AttenuationToGain(0), kUnityGain);
    EXPECT_EQ(AttenuationToGain(300), kUnityGain);
    EXPECT_EQ(AttenuationToGain(-10000), 0);
    EXPECT_EQ(AttenuationToGain(-12000), 0);
    // 20 dB down is a tenth; 6.02 dB down is a half.
    EXPECT_EQ(AttenuationToGain(-2000), 6554);
    EXPECT_EQ(AttenuationToGain(-602), 32770);
    EXPECT_EQ(AttenuationToGain(-9999), 1);
}

// Positive pan lowers only the left channel and negative pan only the right, and the lowered side
// adds both attenuations. Volume -602 with pan 602 puts the left at -1204; volume -6000 with pan
// 6000 reaches -12000 on the left, which is silence.
TEST(SoundLaws, PanLowersOnlyTheOppositeChannel) {
    const struct {
        int volume, pan;
        CChannelGains gains;
    } cases[] = {
        {0, 0, {kUnityGain, kUnityGain}},
        {0, 10000, {0, kUnityGain}},
        {0, -10000, {kUnityGain, 0}},
        {-10000, 0, {0, 0}},
        {0, 602, {32770, kUnityGain}},
        {-602, 602, {AttenuationToGain(-1204), 32770}},
        {-602, -602, {32770, AttenuationToGain(-1204)}},
        {-6000, 6000, {0, AttenuationToGain(-6000)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan);
        EXPECT_EQ(ChannelGains(c.volume, c.pan), c.gains);
    }
}

} // namespace
} // namespace velmora
