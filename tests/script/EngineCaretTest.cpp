// The caret's saved form: which status a saved caret resumes in, and the position and pending queue it keeps.
#include "file/Serializer.h"
#include "script/Caret.h"

#include <gtest/gtest.h>

namespace velmora::test {

namespace {

// Writes the caret into one serializer and reads it back through a second one attached in keyed
// mode, as a save followed by a load.
CCaret RoundTrip(const CCaret& caret) {
    CSerializer writer;
    caret.Serialize(writer);
    CSerializer reader;
    CCaret copy;
    // A true result from Attach counts as failure; the default caret is then returned, so the
    // field checks fail as well.
    if (reader.Attach(writer.Finish(), CSerializer::kModeKeyed))
        ADD_FAILURE() << "the saved caret cannot be read";
    else
        copy.Deserialize(reader);
    return copy;
}

// status and previous are set before saving; resumeStatus and resumePrevious are what the loaded
// caret must hold.
struct CResumeCase {
    std::int32_t status;
    std::int32_t previous;
    bool timed;
    std::int32_t resumeStatus;
    std::int32_t resumePrevious;
};

class CaretResume : public ::testing::TestWithParam<CResumeCase> {};

TEST_P(CaretResume, SavedCaretResumesInTheStatusItsWaitAllows) {
    CCaret caret("main.iet", 12);
    caret.m_status = GetParam().status;
    caret.m_previousStatus = GetParam().previous;
    caret.m_timed = GetParam().timed;
    // Only timed waits get a deadline; after loading, the deadline must be 0 and no wait condition
    // may remain in any case.
    caret.m_deadline = GetParam().timed ? 500 : 0;
    const CCaret copy = RoundTrip(caret);
    EXPECT_EQ(copy.m_status, GetParam().resumeStatus);
    EXPECT_EQ(copy.m_previousStatus, GetParam().resumePrevious);
    EXPECT_FALSE(copy.HasWaitCondition());
    EXPECT_EQ(copy.m_deadline, 0u);
}

// A timed own wait resumes running, with own wait as its previous status; a click wait and a stop
// are kept; a hidden caret resumes in the click wait it hid.
INSTANTIATE_TEST_SUITE_P(
    Statuses, CaretResume,
    ::testing::Values(CResumeCase{kStatusOwnWait, kStatusRunning, true, kStatusRunning, kStatusOwnWait},
                      CResumeCase{kStatusClickWait, kStatusRunning, false, kStatusClickWait, kStatusRunning},
                      CResumeCase{kStatusHidden, kStatusClickWait, false, kStatusClickWait, kStatusClickWait},
                      CResumeCase{kStatusStopped, kStatusRunning, false, kStatusStopped, kStatusRunning}));

TEST(Caret, SavedFormKeepsPositionPendingQueueAndSavedBlock) {
    CCaret caret("scene.iet", 42);
    caret.m_pending.emplace_back("debugprint", CScriptBlock::CParams{{"data", "x"}}, 3);
    caret.m_pending.emplace_back("wait", CScriptBlock::CParams{{"time", "5"}}, 0);
    caret.m_savedBlock = CScriptBlock("print", {{"data", "text"}}, 9);
    const CCaret copy = RoundTrip(caret);
    EXPECT_EQ(copy.m_script, "scene.iet");
    EXPECT_EQ(copy.m_index, 42);
    ASSERT_EQ(copy.m_pending.size(), 2u);
    EXPECT_EQ(copy.m_pending[0], caret.m_pending[0]);
    EXPECT_EQ(copy.m_pending[1], caret.m_pending[1]);
    EXPECT_EQ(copy.m_savedBlock, caret.m_savedBlock);
}

} // namespace

} // namespace velmora::test
