// Backend choice: the headless backend on request, by option or by environment.
#include "platform/PlatformFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace velmora {
namespace {

// Copies a variable's value when built and, when destroyed, puts it back or unsets it if it was
// absent, so a test's environment changes end with that test.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const char* name) : m_name(name) {
        // The value is copied into a string because the pointer getenv returns may not survive a
        // later setenv of the same name.
        if (const char* value = std::getenv(name))
            m_saved = value;
    }
    ~EnvironmentGuard() {
        if (m_saved)
            setenv(m_name, m_saved->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_saved;
};

TEST(PlatformFactory, HeadlessOptionSelectsHeadlessBackend) {
    std::string reason;
    CPlatformOptions options;
    options.headless = true;
    auto platform = CreatePlatform(options, reason);
    ASSERT_NE(platform, nullptr);
    EXPECT_TRUE(platform->IsHeadless());
    EXPECT_STREQ(platform->Name(), "headless");
}

TEST(PlatformFactory, EnvironmentVariableSelectsHeadlessBackend) {
    EnvironmentGuard guard("VELMORA_HEADLESS");
    setenv("VELMORA_HEADLESS", "1", 1);
    EXPECT_TRUE(HeadlessRequestedByEnvironment());
    std::string reason;
    // Default options are passed, so the headless request here comes only from the environment
    // variable.
    auto platform = CreatePlatform({}, reason);
    ASSERT_NE(platform, nullptr);
    EXPECT_TRUE(platform->IsHeadless());
    // The value "0" counts as not requested, so the variable's value matters and not merely its
    // presence.
    setenv("VELMORA_HEADLESS", "0", 1);
    EXPECT_FALSE(HeadlessRequestedByEnvironment());
}

TEST(PlatformFactory, NoDisplayFallsBackOrFails) {
    EnvironmentGuard display("DISPLAY");
    EnvironmentGuard wayland("WAYLAND_DISPLAY");
    EnvironmentGuard headless("VELMORA_HEADLESS");
    EnvironmentGuard driver("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("VELMORA_HEADLESS");
    // With both display variables unset and the video driver pinned, the real backend cannot
    // start, so the default options must take the headless fallback.
    setenv("SDL_VIDEODRIVER", "x11", 1); // no silent dummy driver
    EXPECT_FALSE(DisplayConfigured());

    std::string reason;
    auto fallback = CreatePlatform({}, reason);
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(fallback->IsHeadless());
    // The reason string explains the fallback even though a platform was returned.
    EXPECT_NE(reason.find("headless"), std::string::npos) << reason;

    CPlatformOptions strict;
    // With the fallback turned off, the same situation is a failure with a null result.
    strict.fallbackToHeadless = false;
    EXPECT_EQ(CreatePlatform(strict, reason), nullptr);
    EXPECT_FALSE(reason.empty());
}

} // namespace
} // namespace velmora
