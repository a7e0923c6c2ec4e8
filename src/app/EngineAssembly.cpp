// The engine assembly.
#include "app/EngineAssembly.h"

#include "app/EngineDisplay.h"
#include "app/EngineInput.h"
#include "app/EngineLua.h"
#include "app/EngineSaves.h"
#include "app/LuaPersistKey.h"
#include "app/PendingServices.h"
#include "app/WindowEngineHost.h"
#include "controls/ControlDrawing.h"
#include "controls/Controls.h"
#include "file/DynamicVariables.h"
#include "net/Nat64.h"
#include "net/NetService.h"
#include "net/SaveExchangeFiles.h"
#include "platform/NetworkInfo.h"
#include "platform/Platform.h"
#include "platform/headless/SteadyClock.h"
#include "save/BackLogScreen.h"
#include "script/TagRegistration.h"
#include "script/Velmora.h"
#include "sound/SoundService.h"
#include "sound/SoundSystem.h"
#include "sound/SoundTags.h"
#include "sound/video/VideoTags.h"
#include "text/FontVarOperation.h"
#include "text/MessageLayers.h"

namespace velmora {

namespace {

// Seed handed to the random generator when the options ask for a fixed clock.
constexpr std::uint32_t kFixedSeed = 1;

// The look of the dialog and the edit box: system.ini's DIALOG_* keys.
CControlStyle ControlStyle() {
    const CDynamicVariables& settings = CDynamicVariables::Instance();
    CControlStyle style;
    style.face = settings.GetString("ini.DialogFace");
    // The sizes replace the style's defaults only when the key gives a positive number; zero or an
    // absent key keeps the default.
    if (settings.GetInt("ini.DialogFontSize") > 0)
        style.textSize = settings.GetInt("ini.DialogFontSize");
    if (settings.GetInt("ini.DialogTitleSize") > 0)
        style.titleSize = settings.GetInt("ini.DialogTitleSize");
    style.panel = ParseControlColor(settings.GetString("ini.DialogColor"), style.panel);
    style.text = ParseControlColor(settings.GetString("ini.DialogTextColor"), style.text);
    style.accent = ParseControlColor(settings.GetString("ini.DialogAccentColor"), style.accent);
    style.field = ParseControlColor(settings.GetString("ini.DialogFieldColor"), style.field);
    style.fieldText = ParseControlColor(settings.GetString("ini.DialogFieldTextColor"), style.fieldText);
    // The selection is the accent's low 24 bits under a top byte of 0x80; an accent of 0xFF3366CC
    // gives 0x803366CC.
    style.selection = (style.accent & 0x00FFFFFFu) | 0x80000000u;
    return style;
}

} // namespace

// Builds in dependency order: engine, Lua, host, display, message layers, input, sound, controls,
// video, saves, then the helpers that join them and finally tag registration. When the display
// fails, the half-built assembly is dropped and its destructor, which copes with null members,
// unwinds it.
std::unique_ptr<CEngineAssembly> CEngineAssembly::Create(IPlatform& platform, IPlatformWindow& window,
                                                         CMainWindow* mainWindow, const CAssemblyOptions& options) {
    std::unique_ptr<CEngineAssembly> assembly(new CEngineAssembly());
    assembly->m_engine = std::make_unique<CVelmora>();
    CVelmora& engine = *assembly->m_engine;
    if (options.fixedClock)
        engine.SeedRandom(kFixedSeed);
    // Under a fixed clock Lua's now() follows the engine's clock too, so runs repeat.
    IClock& clock = platform.Clock();
    // The lambdas hold references to the engine and the platform clock, so both must outlive the
    // Lua host.
    assembly->m_lua = std::make_unique<CEngineLua>(
        engine, platform.Clipboard(),
        options.fixedClock ? std::function<std::uint64_t()>([&engine] { return std::uint64_t(engine.Now()); })
                           : std::function<std::uint64_t()>([&clock] { return clock.Milliseconds(); }));
    assembly->m_host = std::make_unique<CWindowEngineHost>(platform, window, mainWindow);
    engine.SetHost(assembly->m_host.get());
    assembly->m_display = CEngineDisplay::Create(engine, window, options.stage);
    if (!assembly->m_display)
        return nullptr;
    CEngineDisplay& display = *assembly->m_display;
    assembly->m_messages = std::make_unique<CMessageLayers>(engine.TagContext(), display.Stage(), display.Tweens());
    engine.SetMessages(assembly->m_messages.get());
    const CWindowSize client = window.ClientSize();
    // Input starts at the window's current client size; later sizes come through SetClientSize.
    assembly->m_input = std::make_unique<CEngineInput>(engine, client.width, client.height);
    assembly->m_input->SetStage(&display.Stage());
    assembly->m_lua->Devices().SetInput(assembly->m_input.get());
    assembly->m_lua->Devices().SetSurfaces(&display.Stage().GetSurfaces());
    // Sound comes after the display and the message layers: it reads the display's tweens, and its
    // sound tags keep a pointer to the message layers.
    assembly->CreateSound(platform);
    CControlServices services;
    // Each control service is a callback holding a reference to the engine, the input, the window
    // or the platform, so these must live as long as the controls.
    services.defer = [&engine](std::function<void()> call) { engine.AddDeferredCall(std::move(call)); };
    CEngineInput& input = *assembly->m_input;
    services.touchEnabled = [&input](bool enabled) { input.Touch().SetDisabled(!enabled); };
    services.resetInput = [&input] { input.Input().Reset(); };
    services.textInput = [&window](bool on) { window.SetTextInput(on); };
    services.caretRect = [&window](int x, int y, int w, int h) { window.SetTextInputRect(x, y, w, h); };
    services.readClipboard = [&platform] { return platform.Clipboard().GetText(); };
    services.writeClipboard = [&platform](const std::string& text) { (void)platform.Clipboard().SetText(text); };
    assembly->m_controls = std::make_unique<CControls>(engine.TagContext(), display.Stage(), *assembly->m_messages,
                                                       std::move(services), ControlStyle());
    // The video tags take the sound system's shared mixer, which exists only once CreateSound has
    // run.
    assembly->m_video = std::make_unique<CVideoTags>(
        engine.TagContext(), CVideoServices{display.Stage(), display.LayerTags(), &display.Tweens(),
                                            assembly->m_input.get(), assembly->m_sound->SharedMixer(), nullptr});
    assembly->m_saves =
        std::make_unique<CEngineSaves>(engine, *assembly->m_messages, display, input, *assembly->m_soundService);
    assembly->m_saves->SetLua(&assembly->m_lua->Lua());
    // These steps read what was built above (the saves, the sound tags, Lua and the display), and
    // RegisterTags comes last because it calls Register on each part.
    assembly->CreateBacklogScreen();
    assembly->UsePersistKey();
    assembly->CreateNet();
    assembly->RegisterTags();
    return assembly;
}

// Teardown first unhooks every callback and engine pointer into the parts, then releases the parts
// so that each goes before anything it refers to.
CEngineAssembly::~CEngineAssembly() {
    if (!m_engine)
        return;
    // The services unhook themselves as they go; the message layers and the sound are hooked here, so they are
    // unhooked here, and the audio output stops pulling the mixer before it goes.
    m_engine->SetBacklog(nullptr);
    if (m_messages) {
        m_messages->SetPendingBlocks(nullptr);
        m_messages->SetBacklogTweens(nullptr);
    }
    m_backlogScreen.reset();
    m_saves.reset();
    m_engine->SetHost(nullptr);
    m_engine->SetMessages(nullptr);
    m_engine->SetSound(nullptr);
    // The debugger hears "EXIT" before anything else goes.
    m_engine->SetNet(nullptr);
    m_net.reset();
    // The audio output belongs to the platform: it is closed here, not deleted, and before the
    // sound system it pulls from is reset.
    if (m_audio)
        m_audio->Close();
    // The finish setter holds a raw pointer to the sound tags, so it is cleared before they are
    // reset.
    if (m_display)
        m_display->LayerTags().SetSoundFinishSetter(nullptr);
    // A movie's picture is on the stage and its sound on the mixer.
    m_video.reset();
    if (m_lua) {
        m_lua->Devices().SetInput(nullptr);
        m_lua->Devices().SetSurfaces(nullptr);
    }
    // Sound tags, sound service and sound system go in that order, each one holding a reference to
    // the next.
    m_soundTags.reset();
    m_soundService.reset();
    m_sound.reset();
    m_controls.reset();
    m_input.reset();
    // The message layers go before the display because they were built on its stage and tweens.
    m_messages.reset();
    m_display.reset();
    m_host.reset();
    m_lua.reset();
}

CLua& CEngineAssembly::Lua() {
    return m_lua->Lua();
}

void CEngineAssembly::UsePersistKey() {
    // The key lives beside the saves that carry persisted functions; an engine that keeps no saves (a tool, a test)
    // keeps the host's key of this run and leaves no file behind.
    if (!m_engine->Saves())
        return;
    std::string key, problem;
    // A true result means the key could not be loaded: the problem is logged and Lua keeps the key
    // it already had.
    if (LoadLuaPersistKey(m_saves->Data().Folder(), key, problem))
        m_engine->Log(1, "%s: %s", kLuaPersistKeyFile, problem.c_str());
    else
        m_lua->Lua().SetPersistKey(std::move(key));
}

void CEngineAssembly::CreateNet() {
    CVelmora& engine = *m_engine;
    CNetService::CSetup net;
    net.stage = &m_display->Stage();
    net.serverAddress = CDynamicVariables::Instance().GetString("ini.DebugServerAddress");
    // With no ini.DebugServerAddress setting, the debug server address falls back to the loopback
    // address.
    if (net.serverAddress.empty())
        net.serverAddress = "127.0.0.1";
    // The service is marked offline when the machine's local IPv4 address counts as an offline
    // one.
    net.offline = IsOfflineAddress(LocalIPv4Address());
    m_netClock = std::make_unique<CSteadyClock>();
    m_net = std::make_unique<CNetService>(engine, *m_netClock, std::move(net));
    engine.SetNet(m_net.get());
    m_net->SetLua(&m_lua->Lua());
    // `unison` exchanges the files of the save folder, so it has none when the engine keeps no saves.
    if (engine.Saves()) {
        m_saveFiles = std::make_unique<CSaveFolderFiles>(m_saves->Data().Folder());
        m_net->SetSaveFiles(m_saveFiles.get());
    }
}

void CEngineAssembly::CreateSound(IPlatform& platform) {
    CVelmora& engine = *m_engine;
    // Sounds are read through the engine's files (archives and patches), timed by the clock the tweens run on.
    m_sound = std::make_unique<CSoundSystem>(nullptr, m_display->Tweens(), [&engine] { return engine.Now(); });
    m_soundService = std::make_unique<CSoundService>(*m_sound);
    engine.SetSound(m_soundService.get());
    m_audio = &platform.AudioOutput();
    std::string error;
    // Open reports true on failure; the reason is logged and the assembly carries on.
    if (m_audio->Open(m_sound->Output(), error))
        engine.Log(1, "%s", error.c_str());
    IAudioOutput* audio = m_audio;
    CMessageLayers* messages = m_messages.get();
    // The wake callback and the name callback hold raw pointers to the audio output and the
    // message layers; the destructor resets the sound tags before the message layers go.
    m_soundTags = std::make_unique<CSoundTags>(
        engine.TagContext(), *m_soundService,
        [audio, &engine] {
            std::string reason;
            if (audio->Wake(reason))
                engine.Log(1, "%s", reason.c_str());
        },
        [messages] { return messages->CurrentName(); });
    CSoundTags* tags = m_soundTags.get();
    m_display->LayerTags().SetSoundFinishSetter(
        [tags](const std::string& id, const CScriptBlock* handler) { tags->SetFinishHandler(id, handler); });
}

void CEngineAssembly::CreateBacklogScreen() {
    CEngineSaves& saves = *m_saves;
    CSoundTags* sound = m_soundTags.get();
    // The backlog is fetched through saves.SharedBacklog on each call rather than held, and voices
    // replay through the sound tags, so CreateSound must have run.
    m_backlogScreen = std::make_unique<CBackLogScreen>(
        *m_messages, m_display->Stage(), &m_display->Tweens(), saves.BacklogSettings(),
        [&saves] { return saves.SharedBacklog(); }, [sound](const CScriptBlock& voice) { sound->ReplayVoice(voice); });
    m_engine->SetBacklog(m_backlogScreen.get());
    // A voice line joins the page of the message layer it was spoken on.
    m_messages->SetPendingBlocks([sound](const std::string& layer) { return sound->TakeVoiceBlocks(layer); });
    // `which` indexes the four tween lists and must be 0 to 3; 2, for instance, yields the
    // backlog's upIn list.
    m_messages->SetBacklogTweens([&saves](int which) {
        CBackLog& backlog = saves.Backlog();
        // In the order of CMessageLayers::kBacklogTweenTypes.
        CTextLayer::CTweenList* lists[] = {&backlog.downIn, &backlog.downOut, &backlog.upIn, &backlog.upOut};
        return lists[which];
    });
}

void CEngineAssembly::RegisterTags() {
    CVelmora& engine = *m_engine;
    // The context is copied once and handed to the families registered by free function.
    const CTagContext context = engine.TagContext();
    RegisterEngineTags(engine);
    m_display->LayerTags().Register();
    m_display->ScreenTags().Register();
    RegisterFontVarOperation(context);
    m_messages->Register();
    RegisterInputTags(context, *m_input);
    m_soundTags->Register();
    m_controls->Register();
    m_video->Register();
    m_saves->Register(context);
    m_backlogScreen->Register(context);
    m_net->Register();
    RegisterPendingVarOperations(context);
}

} // namespace velmora
