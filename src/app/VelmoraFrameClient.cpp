// The engine as the main window drives it each frame.
#include "app/VelmoraFrameClient.h"

#include "app/EngineDisplay.h"
#include "app/EngineInput.h"
#include "app/MainWindow.h"
#include "app/PlatformScriptTarget.h"
#include "app/ScriptWatch.h"
#include "app/StateDump.h"
#include "controls/Controls.h"
#include "display/Stage.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/TextConvert.h"
#include "platform/Platform.h"
#include "platform/PlatformWindow.h"
#include "render/Screenshot.h"
#include "script/KeyIndex.h"
#include "script/Velmora.h"
#include "sound/Mixer.h"
#include "sound/SoundService.h"
#include "sound/SoundSystem.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/resource.h>

namespace velmora {

CVelmoraFrameClient::CVelmoraFrameClient(IPlatform& platform, CRunOptions options)
    : m_platform(platform), m_options(std::move(options)) {}

// The scripted input target posts into the window; it goes before the engine.
CVelmoraFrameClient::~CVelmoraFrameClient() {
    m_scriptTarget.reset();
    m_assembly.reset();
}

CVelmora& CVelmoraFrameClient::Engine() {
    assert(m_assembly);
    return m_assembly->Engine();
}

bool CVelmoraFrameClient::Fail(std::string message) {
    m_failure = std::move(message);
    return true;
}

bool CVelmoraFrameClient::Start(CMainWindow& window) {
    m_window = &window;
    IPlatformWindow* handle = window.Handle();
    if (!handle)
        return true;
    CAssemblyOptions assembly;
    assembly.stage =
        CStageSettings::FromVariables(CDynamicVariables::Instance(), m_options.forceSoftware, m_options.renderer);
    assembly.stage.headless = m_platform.IsHeadless();
    assembly.fixedClock = m_options.fixedClock;
    m_assembly = CEngineAssembly::Create(m_platform, *handle, &window, assembly);
    if (!m_assembly)
        return true;
    if (!m_options.logFile.empty() && Engine().EngineLog().OpenFile(m_options.logFile))
        return Fail("velmora: cannot write the log file " + m_options.logFile);
    std::string error;
    // Recording starts before the first frame, so the file covers the whole run.
    if (!m_options.soundOutFile.empty() && m_platform.AudioOutput().Record(m_options.soundOutFile, error))
        return Fail("velmora: cannot write the sound file " + m_options.soundOutFile + ": " + error);
    if (StartInput(*handle))
        return true;
    if (m_options.watch)
        m_watch = std::make_unique<CScriptWatch>(Engine());
    if (Engine().Start())
        return true;
    // The game's debug mode and level are in force once the engine has started.
    if (const std::string& line = m_assembly->Display().RendererLine(); !line.empty())
        Engine().EngineLog().Write(1, 0, line);
    return GoToStart();
}

bool CVelmoraFrameClient::GoToStart() {
    if (m_options.startFile.empty())
        return false;
    // Script names travel in the game's character code; the command line is UTF-8.
    const int charCode = GetProcessCharCode();
    const std::string file = charCode == kCharCodeShiftJis ? Utf8ToSjis(m_options.startFile) : m_options.startFile;
    const std::string label = charCode == kCharCodeShiftJis ? Utf8ToSjis(m_options.startLabel) : m_options.startLabel;
    if (Engine().Jump(file, label))
        return Fail("velmora: -start: cannot find " + m_options.startFile +
                    (m_options.startLabel.empty() ? std::string() : " *" + m_options.startLabel));
    return false;
}

bool CVelmoraFrameClient::WriteStateDump() {
    if (m_options.dumpStateFile.empty() || !m_assembly)
        return false;
    return velmora::WriteStateDump(Engine(), m_assembly->Display().Stage().GetRoot().get(), m_frame,
                                   m_options.dumpStateFile);
}

bool CVelmoraFrameClient::StartInput(IPlatformWindow& handle) {
    CEngineInput& input = m_assembly->Input();
    input.Touch().SetAvailable(m_platform.HasTouchDevice());
    input.SetCursorWarp([this](int x, int y) {
        if (m_window && m_window->Handle())
            m_platform.Cursor().Warp(*m_window->Handle(), x, y);
    });
    input.SetAutoClick(m_options.input.autoClickPeriod);
    // Without a desktop the pointer would never enter the screen; it rests in its centre, or where -autoclick N@X,Y
    // puts it (until an input file moves it), so unattended and scripted clicks reach the layers there as a
    // player's would.
    if (m_options.input.autoClickX && m_options.input.autoClickY)
        input.Input().SetMouse(*m_options.input.autoClickX, *m_options.input.autoClickY, true);
    else if (m_platform.IsHeadless())
        input.Input().SetMouse(input.ClientWidth() / 2, input.ClientHeight() / 2, true);
    if (m_options.input.inputFile.empty())
        return false;
    if (input.LoadInputScript(m_options.input.inputFile))
        return Fail("velmora: cannot read the input script " + m_options.input.inputFile);
    // The events of a frame wait in the window's queue for the pump to read them before that frame's step, so they
    // travel the way the player's input does.
    input.SetApplyScript(false);
    m_scriptTarget = std::make_unique<CPlatformScriptTarget>(handle, input.ClientWidth(), input.ClientHeight());
    PostScriptedFrame(0);
    return false;
}

void CVelmoraFrameClient::PostScriptedFrame(std::int64_t frame) {
    CEngineInput& input = m_assembly->Input();
    if (m_scriptTarget && frame <= input.Script().GetLastFrame())
        input.Script().ApplyFrame(static_cast<int>(frame), *m_scriptTarget);
}

void CVelmoraFrameClient::Step(std::uint64_t now) {
    if (!m_assembly || FramesDone())
        return;
    // The engine clock is 32-bit milliseconds; 0 stands for "no time", so the clock starts at 1. A fixed clock
    // gives every frame the same time in every run.
    const std::uint32_t engineNow =
        m_options.fixedClock ? FixedClockTime(m_frame) : static_cast<std::uint32_t>(now) + 1;
    (void)m_assembly->Input().BeginFrame(m_frame, engineNow);
    Engine().EngineLog().SetFrame(m_frame);
    Engine().Step(engineNow);
    // The frame's sound is what the script left playing.
    m_platform.AudioOutput().Frame(engineNow);
    if (m_watch)
        (void)m_watch->Poll(m_frame);
    ++m_frame;
    m_drawPending = true;
    PostScriptedFrame(m_frame);
    AutoAnswer();
}

void CVelmoraFrameClient::Draw() {
    if (!m_assembly || m_closing)
        return;
    // A frame is drawn after each step; an engine that has ended, or stands still after its last frame, shows what
    // it showed.
    if (m_drawPending && !ShouldExit()) {
        m_assembly->Display().Draw();
        m_drawPending = false;
        if (!m_firstFrameShown)
            ReportFirstFrame();
        WriteFrameShots();
    }
    if (!FramesDone() || !m_window || !m_window->Handle())
        return;
    // The last frame is drawn: the run ends here, through the window's queue like a closed window.
    m_closing = true;
    CPlatformEvent quit;
    quit.type = EventType::Quit;
    if (m_window->Handle()->PostEvent(quit))
        m_window->PostDestroy();
}

std::uint32_t CVelmoraFrameClient::IdleWait() {
    // The longest sleep: a safety net that still gives ten frames a second to whatever might move on its own.
    constexpr std::uint32_t kLongestIdle = 100;
    // Runs that count frames, follow a script of input or a fixed clock, record or watch keep every frame.
    const CInputOptions& input = m_options.input;
    if (!m_assembly || m_drawPending || m_closing || m_options.fixedClock || m_options.frames >= 0 ||
        !input.inputFile.empty() || input.autoClickPeriod > 0 || !m_options.frameShots.empty() ||
        !m_options.soundOutFile.empty() || m_watch)
        return 0;
    CEngineInput& engineInput = m_assembly->Input();
    if (!Engine().WaitsOnlyForInput() || !m_assembly->Display().IsStill() || !engineInput.IsSettled() ||
        m_assembly->Sound().System().Mixer().ActiveVoices() != 0 || m_assembly->Controls().WaitsForAnswer())
        return 0;
    // A cursor about to hide is the one change still due; the frame that hides it comes on time.
    const std::optional<std::uint32_t> hide = engineInput.TimeUntilCursorHides(Engine().Now());
    return hide ? std::min(*hide, kLongestIdle) : kLongestIdle;
}

void CVelmoraFrameClient::ReportFirstFrame() {
    m_firstFrameShown = true;
    // scripts/bench-startup.sh compares this wall-clock time with the moment it started the process.
    const char* trace = std::getenv("VELMORA_STARTUP_TRACE");
    if (!trace || *trace == '\0' || *trace == '0')
        return;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // The processor time (every thread's) tells what the start cost even on a machine busy with other work.
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    // Page faults tell why the same start costs several times more on some virtual machines than on others.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "velmora: first frame shown at %lld us after %lld us of CPU time and %ld page faults\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count()),
                 static_cast<long long>(cpu.tv_sec) * 1000000 + cpu.tv_nsec / 1000, usage.ru_minflt + usage.ru_majflt);
}

void CVelmoraFrameClient::WriteFrameShots() {
    for (const CScreenshotRequest& shot : m_options.frameShots) {
        if (shot.frame == m_frame && WriteWindowPicture(shot.file))
            m_failure = "velmora: cannot write the screenshot " + shot.file;
    }
}

bool CVelmoraFrameClient::WriteWindowPicture(const std::string& file) {
    // The GPU renderer's frame is read back from its frame texture, once; the window itself holds no copy of it
    // that could be read.
    if (m_assembly && !m_assembly->Display().IsSoftware())
        return WriteFrameScreenshot(m_assembly->Display().Renderer(), file);
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    return !m_window || !m_window->Handle() || m_window->Handle()->Presenter().ReadBack(pixels, width, height) ||
           WritePixelsPng(pixels, width, height, file);
}

bool CVelmoraFrameClient::WriteScreenshot() {
    // A frame the run never drew leaves its picture unwritten; that is a failure the author must hear of.
    for (const CScreenshotRequest& shot : m_options.frameShots)
        if (shot.frame > m_frame && m_failure.empty())
            m_failure = "velmora: the run ended at frame " + std::to_string(m_frame) + " before the screenshot " +
                        shot.file + " of frame " + std::to_string(shot.frame);
    return !m_options.screenshotFile.empty() && WriteWindowPicture(m_options.screenshotFile);
}

bool CVelmoraFrameClient::ShouldExit() const {
    return m_assembly && m_assembly->Engine().Status() == kStatusExit;
}

bool CVelmoraFrameClient::Skipping() const {
    // Under the fixed clock the game's time does not follow the wall clock, so waiting for it only slows a windowed
    // run (headless, the pump's sleeps advance a manual clock and cost nothing).
    return (m_options.fixedClock && !m_platform.IsHeadless()) || (m_assembly && m_assembly->Engine().IsSkipping());
}

void CVelmoraFrameClient::FinalSave() {
    if (m_assembly)
        Engine().FinalSave();
}

bool CVelmoraFrameClient::RequestWindowButton(WindowButton button) {
    return m_assembly && Engine().WindowButtonRequest(button);
}

void CVelmoraFrameClient::PictureLost() {
    if (m_assembly)
        m_assembly->Display().Stage().Invalidate();
}

void CVelmoraFrameClient::ToggleFullScreen() {
    if (m_window)
        m_window->ToggleFullScreen();
}

void CVelmoraFrameClient::MouseMoved() {
    if (m_assembly)
        m_assembly->Input().MouseMoved(Engine().Now());
}

void CVelmoraFrameClient::WheelNotch(int direction) {
    if (m_assembly)
        m_assembly->Input().Input().AddWheel(direction);
}

void CVelmoraFrameClient::HandleEvent(const CPlatformEvent& event) {
    if (!m_assembly)
        return;
    // Keys typed into a text entry or a dialog are not the game's keys.
    if (m_assembly->Controls().HandleEvent(event))
        return;
    m_feed.Handle(event, m_assembly->Input(), Engine().Now());
}

void CVelmoraFrameClient::AutoAnswer() {
    // An unattended player answers a text entry or a dialog as it answers a click wait: it goes on, here with
    // Enter, keeping the text offered.
    const int period = m_options.input.autoClickPeriod < 2 ? 2 : m_options.input.autoClickPeriod;
    if (m_options.input.autoClickPeriod <= 0 || m_frame <= 0 || m_frame % period != 0 ||
        !m_assembly->Controls().WaitsForAnswer() || !m_window || !m_window->Handle())
        return;
    CPlatformEvent enter;
    enter.type = EventType::KeyDown;
    enter.scancode = kScancodeReturn;
    enter.keycode = kKeycodeReturn;
    enter.virtualKey = kKeyEnter;
    (void)m_window->Handle()->PostEvent(enter);
    enter.type = EventType::KeyUp;
    (void)m_window->Handle()->PostEvent(enter);
}

} // namespace velmora
