// The one place the engine is put together: the engine object with its host, display, message layers, input and sound
// (and, as they come, saves, Lua and the network), every tag and var operation registered. The main window (for a
// windowed and for a headless run alike) and velmora-tool get their engine from here.
#pragma once

#include "display/Stage.h"

#include <memory>

namespace velmora {

class CControls;
class CEngineDisplay;
class CEngineInput;
class CMainWindow;
class CMessageLayers;
class CNetService;
class CSteadyClock;
class CSoundService;
class CSoundSystem;
class CSoundTags;
class CVelmora;
class CWindowEngineHost;
class IAudioOutput;
class IPlatform;
class IPlatformWindow;

struct CAssemblyOptions {
    CStageSettings stage;
    // A fixed clock promises the same run every time, so the random generator starts from a fixed seed.
    bool fixedClock = false;
};

class CEngineAssembly {
public:
    // Null when the display cannot start on the window (an empty client area). The window is where frames are shown
    // and input comes from; `mainWindow` (null when there is none) switches full screen. Platform and windows must
    // outlive the assembly.
    static std::unique_ptr<CEngineAssembly> Create(IPlatform& platform, IPlatformWindow& window,
                                                   CMainWindow* mainWindow, const CAssemblyOptions& options);
    ~CEngineAssembly();
    CEngineAssembly(const CEngineAssembly&) = delete;
    CEngineAssembly& operator=(const CEngineAssembly&) = delete;

    CVelmora& Engine() { return *m_engine; }
    CEngineDisplay& Display() { return *m_display; }
    CMessageLayers& Messages() { return *m_messages; }
    CEngineInput& Input() { return *m_input; }
    CWindowEngineHost& Host() { return *m_host; }
    CSoundService& Sound() { return *m_soundService; }
    CControls& Controls() { return *m_controls; }
    // HTTP, the debug server, the debugger link and the save exchange. The Lua host is handed in with SetLua and
    // the save files (the save-data folder) with SetSaveFiles
    // once the save data exists.
    CNetService& Net() { return *m_net; }

private:
    CEngineAssembly() = default;
    // The sound system on the platform's audio output, hooked into the engine and the layer tags.
    void CreateSound(IPlatform& platform);
    // Every tag and var operation, each family by the registration function beside its handlers.
    void RegisterTags();

    // In the order of construction; the services go before the engine that uses them.
    std::unique_ptr<CVelmora> m_engine;
    std::unique_ptr<CWindowEngineHost> m_host;
    std::unique_ptr<CEngineDisplay> m_display;
    std::unique_ptr<CMessageLayers> m_messages;
    std::unique_ptr<CEngineInput> m_input;
    std::unique_ptr<CSoundSystem> m_sound;
    std::unique_ptr<CSoundService> m_soundService;
    std::unique_ptr<CSoundTags> m_soundTags;
    // The output pulls the sound system until the assembly goes.
    IAudioOutput* m_audio = nullptr;
    std::unique_ptr<CControls> m_controls;
    // Network time-outs run on real time whatever clock the frames run on.
    std::unique_ptr<CSteadyClock> m_netClock;
    std::unique_ptr<CNetService> m_net;
};

} // namespace velmora
