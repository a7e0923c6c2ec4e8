// The frame step and the script machine: timed waits on the fixed clock, exec, event handlers, the frame guard,
// already-read tracking, statuses.
#include "EngineTestFixture.h"

namespace velmora::test {

namespace {

using FrameStep = EngineTest;

TEST_F(FrameStep, TimedWaitEndsInTheFirstFrameAfterItsDeadline) {
    // Frame k runs at 1 + k * 1000 / 60: the deadline 1 + 100 lies before the time of frame 7 (117), not frame 6.
    Boot("main.iet", "[wait time=100]\n[debugprint data=done]\n");
    // Seven frames are frames 0 to 6; frame 6 runs at 101, equal to the deadline but not after it,
    // so the wait still holds.
    RunFrames(7);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Engine().Status(), kStatusOwnWait);
    // Frame 7, at 117, is past 101: the wait ends and the debugprint runs in that same frame.
    RunFrames(1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"main.iet(2): done"});
}

TEST_F(FrameStep, ClickableWaitIsAClickWaitThatItsDeadlineStillEnds) {
    // The wait starts in frame 0 at time 1, so its deadline is 51; frame 3 lands on 51, and frame
    // 4 at about 67 is the first past it, which is the fifth frame run.
    Boot("main.iet", "[wait time=50 input=1]\n[debugprint data=done]\n");
    RunFrames(1);
    EXPECT_EQ(Engine().Status(), kStatusClickWait);
    RunFrames(4);
    EXPECT_EQ(Lines(), std::vector<std::string>{"main.iet(2): done"});
}

TEST_F(FrameStep, SkippedInputTwoWaitDoesNothingWhileSkipping) {
    Boot("main.iet", "[exec command=skip]\n[wait time=1000 input=2]\n[debugprint data=\"at once\"]\n");
    Engine().AllowUnreadSkip(true); // unread text would switch the skip off again
    RunFrames(1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"main.iet(3): at once"});
}

TEST_F(FrameStep, ExecSkipTogglesCommandSkipAndUnreadBlocksSwitchItOff) {
    // Each exec command=skip flips the switch, so the two prints read on and then off.
    Boot("main.iet", "[exec command=skip]\n[debugprint data=$s.status.commandskip]\n[exec command=skip]\n"
                     "[debugprint data=$s.status.commandskip]\n");
    Engine().AllowUnreadSkip(true);
    RunFrames(1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"main.iet(2): 1", "main.iet(4): 0"}));

    ClearLines();
    Engine().AllowUnreadSkip(false);
    Boot("other.iet", "[exec command=skip mode=1]\n[debugprint data=$s.status.commandskip]\n");
    RunFrames(1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"other.iet(2): 0"});
}

TEST_F(FrameStep, ExecRequestWaitsUntilTheNextFrame) {
    Boot("main.iet", "[exec command=backlog]\n[debugprint data=next]\n");
    RunFrames(1);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Engine().Status(), kStatusOwnWait);
    RunFrames(1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"main.iet(2): next"});
}

TEST_F(FrameStep, FrameGuardEndsAFrameThatNeverWaitsAndGoesOnNextFrame) {
    // The loop never waits, so nothing but this limit ends the first frame; after 1000 blocks the
    // engine logs the message with that count.
    Engine().SetFrameBlockLimit(1000);
    Boot("main.iet", "[var name=n data=0]\n*top\n[var name=n data=$n+1]\n[jump label=top]\n");
    RunFrames(1);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], "1フレームで 1000 個のブロックを待機なしで実行したため、このフレームを終了します。");
    // n counts the loop passes of the first frame; the bounds say 1000 blocks allow between 400
    // and 500 of them.
    const std::int32_t afterOne = Engine().Variables().GetInteger("n");
    EXPECT_GT(afterOne, 400);
    EXPECT_LE(afterOne, 500);
    RunFrames(1);
    // The next frame resumes the loop where it stopped, and the status stays running rather than
    // any wait.
    EXPECT_GT(Engine().Variables().GetInteger("n"), afterOne);
    EXPECT_EQ(Engine().Status(), kStatusRunning);
}

TEST_F(FrameStep, HandlerOnlyEventRunsItsTagAndResumesTheSameWait) {
    Boot("main.iet", "[wait time=100000 input=1]\n[debugprint data=after]\n");
    RunFrames(1);
    ASSERT_EQ(Engine().Status(), kStatusClickWait);
    // The handler attribute names a tag to run with the block's other attributes, with no jump or
    // call.
    const CScriptBlock handler("setonclick", {{"handler", "debugprint"}, {"data", "from handler"}}, 0);
    EXPECT_FALSE(Engine().RunEventHandler(handler));
    RunFrames(1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"  (0): from handler"});
    EXPECT_EQ(Engine().Status(), kStatusClickWait);
    EXPECT_EQ(Engine().Caret().m_script, "main.iet");
    EXPECT_EQ(Engine().Caret().m_index, 1);
    EXPECT_EQ(Engine().CallDepth(), 0u);
}

TEST_F(FrameStep, WaitGivenBackByAHandlerOnlyEventIsPolledInTheSameFrame) {
    Boot("main.iet", "[wait time=100000 input=1]\n[debugprint data=after]\n");
    Engine().AllowUnreadSkip(true);
    RunFrames(1);
    ASSERT_EQ(Engine().Status(), kStatusClickWait);
    Engine().SetEventHandler(kEventCommandSkipIn,
                             CScriptBlock("setoncommandskipin", {{"handler", "debugprint"}, {"data", "skip on"}}, 0));
    Engine().SetCommandSkip(true, false); // what the skip key does during the click wait
    RunFrames(1);
    // The handler's tag runs, the click wait comes back and the skip ends it at once.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"  (0): skip on", "main.iet(2): after"}));
}

TEST_F(FrameStep, UnreadBlockThatEndsCommandSkipRunsOnceAfterTheSkipOutHandler) {
    // events.iet holds an *off label that returns and an *away label that does not.
    AddScript("events.iet", "*off\n[debugprint data=off]\n[return]\n*away\n[debugprint data=away]\n");
    struct CCase {
        const char* title;
        CScriptBlock handler;
        std::vector<std::string> lines; // MAIN stands for the case's script
        std::int32_t runs;              // how often the block that stopped the skip ran
    };
    // The three cases run the skip-out handler as a bare tag, as a call into events.iet and as a
    // jump there.
    const CCase cases[] = {
        {"handler only",
         CScriptBlock("h", {{"handler", "debugprint"}, {"data", "off"}}, 0),
         {"  (0): off", "MAIN(3): 1"},
         1},
        {"call",
         CScriptBlock("h", {{"file", "events.iet"}, {"label", "off"}, {"call", "1"}}, 0),
         {"  events.iet(2): off", "MAIN(3): 1"},
         1},
        // A jump leaves the script, so the block that stopped the skip never runs.
        {"jump", CScriptBlock("h", {{"file", "events.iet"}, {"label", "away"}}, 0), {"events.iet(5): away"}, 0},
    };
    int run = 0;
    for (const CCase& c : cases) {
        ClearLines();
        // A script of its own per case, so no block has been read before.
        const std::string script = "case" + std::to_string(run++) + ".iet";
        // n is reset, so each case counts the runs of its own var block from zero.
        Engine().Variables().SetInteger("n", 0);
        Engine().SetEventHandler(kEventCommandSkipOut, c.handler);
        Boot(script, "[exec command=skip]\n[var name=n data=$n+1]\n[debugprint data=$n]\n");
        RunFrames(1);
        std::vector<std::string> expected = c.lines;
        for (std::string& line : expected) {
            // rfind from position 0 matches MAIN only at the start of a line, and that placeholder
            // is swapped for this case's script name.
            if (line.rfind("MAIN", 0) == 0)
                line.replace(0, 4, script);
        }
        EXPECT_EQ(Lines(), expected) << c.title;
        EXPECT_EQ(Engine().Variables().GetInteger("n"), c.runs) << c.title;
        // Whichever way the handler ran, each case ends with the skip off and no call frame left.
        EXPECT_FALSE(Engine().IsSkipping()) << c.title;
        EXPECT_EQ(Engine().CallDepth(), 0u) << c.title;
    }
}

TEST_F(FrameStep, EventHandlerThatCallsRunsTheLabelAndReturns) {
    AddScript("events.iet", "*onclick\n[debugprint data=clicked]\n[return]\n");
    Boot("main.iet", "[wait time=100000 input=1]\n");
    RunFrames(1);
    // call=1 makes the handler call *onclick in events.iet instead of jumping there, so its return
    // comes back to the click wait.
    const CScriptBlock handler("setonclick", {{"file", "events.iet"}, {"label", "onclick"}, {"call", "1"}}, 0);
    EXPECT_FALSE(Engine().RunEventHandler(handler));
    RunFrames(1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"  events.iet(2): clicked"});
    EXPECT_EQ(Engine().Status(), kStatusClickWait);
    // true reports that no handler ran: for an empty block here, and for a label that events.iet
    // lacks on the next line.
    EXPECT_TRUE(Engine().RunEventHandler(CScriptBlock()));
    EXPECT_TRUE(Engine().RunEventHandler(CScriptBlock("h", {{"file", "events.iet"}, {"label", "none"}}, 0)));
}

TEST_F(FrameStep, LayerEventsWaitWhileTheStatusForbidsThemAndRunNewestFirst) {
    Boot("main.iet", "[wait time=100000 input=1]\n");
    RunFrames(1);
    // The backlog status holds back layer events, so both deliveries for layer 2 wait and the next
    // frame logs nothing.
    Engine().EnterWait(kStatusBacklog);
    Engine().DeliverLayerEvent(2, false, CScriptBlock("e", {{"handler", "debugprint"}, {"data", "old"}}, 0));
    Engine().DeliverLayerEvent(2, false, CScriptBlock("e", {{"handler", "debugprint"}, {"data", "new"}}, 0));
    RunFrames(1);
    EXPECT_TRUE(Lines().empty());
    // Restoring the click wait lets both held events run in the following frame.
    Engine().RestoreStatus();
    RunFrames(1);
    // The newest runs first and so ends up below the older one, whose tag therefore runs first.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"    (0): old", "  (0): new"}));
}

TEST_F(FrameStep, OnlyTheFirstNonPenetratingClickOfAFrameIsTaken) {
    Boot("main.iet", "[wait time=100000 input=1]\n");
    RunFrames(1);
    const CScriptBlock first("e", {{"handler", "debugprint"}, {"data", "first"}}, 0);
    const CScriptBlock second("e", {{"handler", "debugprint"}, {"data", "second"}}, 0);
    // Of the two non-penetrating clicks on layer 0, only the first is kept; the third delivery is
    // penetrating and is taken as well, so "second" still runs, nested as in the layer test above.
    Engine().DeliverLayerEvent(0, false, first);
    Engine().DeliverLayerEvent(0, false, second);
    Engine().DeliverLayerEvent(0, true, second);
    RunFrames(1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"    (0): second", "  (0): first"}));
}

TEST_F(FrameStep, AlreadyReadFollowsTheBlocksExecutedBefore) {
    Boot("main.iet", "[debugprint data=$s.status.alreadyread]\n[jump label=again cond=1]\n*again\n"
                     "[debugprint data=$s.status.alreadyread]\n");
    RunFrames(1);
    // Jumping to main.iet again repeats the same blocks, and now both read 1.
    ASSERT_FALSE(Engine().Jump("main.iet", ""));
    RunFrames(1);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"main.iet(1): 0", "main.iet(4): 0", "main.iet(1): 1", "main.iet(4): 1"}));
}

TEST_F(FrameStep, SetStatusKeepsTheLoadingStatusFrozen) {
    // Once loading is set, neither SetStatus nor EnterWait replaces it.
    Engine().SetStatus(kStatusLoading);
    Engine().SetStatus(kStatusRunning);
    Engine().EnterWait(kStatusOwnWait);
    EXPECT_EQ(Engine().Status(), kStatusLoading);
}

TEST_F(FrameStep, WindowButtonIsHandledOnlyByAScriptHandler) {
    Boot("main.iet", "[wait time=100000 input=1]\n");
    RunFrames(1);
    // false without a handler: the engine does not act on the window button by itself.
    EXPECT_FALSE(Engine().WindowButtonRequest(0));
    Engine().SetEventHandler(
        kEventWindowButton,
        CScriptBlock("setonwindowbutton", {{"handler", "debugprint"}, {"data", "$s.status.windowbutton"}}, 0));
    // The handler's data is read when it runs, so $s.status.windowbutton shows the button number 2
    // passed here.
    EXPECT_TRUE(Engine().WindowButtonRequest(2));
    RunFrames(1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"  (0): 2"});
}

TEST_F(FrameStep, WaitsOnMissingSubsystemsAreReportedInsteadOfHanging) {
    // Nothing is set up behind the scenario, se and video waits; each logs one line, the script
    // goes on, and it then ends in the exit status.
    Boot("main.iet", "[wait scenario=1]\n[wait se=voice]\n[wait video=movie]\n[debugprint data=\"went on\"]\n");
    RunFrames(1);
    ASSERT_EQ(Lines().size(), 4u);
    EXPECT_EQ(Lines()[3], "main.iet(4): went on");
    EXPECT_EQ(Engine().Status(), kStatusExit);
}

} // namespace

} // namespace velmora::test
