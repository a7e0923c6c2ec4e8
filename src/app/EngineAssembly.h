// The one place the engine is put together: the engine object with its host, display, message layers, input and sound
// and Lua (and, as they come, saves and the network), every tag and var operation registered. The main window (for a
// windowed and for a headless run alike) and velmora-tool get their engine from here.
#pragma once

#include "display/Stage.h"

#include <memory>

namespace velmora {

class CBackLogScreen;
class CControls;
class CLua;
class CEngineDisplay;
class CEngineLua;
class CEngineInput;
class CEngineSaves;
class CMainWindow;
class CMessageLayers;
class CNetService;
class CSaveFolderFiles;
class CSteadyClock;
class CSoundService;
class CSoundSystem;
class CSoundTags;
class CVideoTags;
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
    CVideoTags& Video() { return *m_video; }
    // The save manager with its engine side (CEngineSaves::Data() is the CSaveData that reads and writes files).
    CEngineSaves& Saves() { return *m_saves; }
    // The backlog on screen: page by page under the backlog keys, and the scrollable layer.
    CBackLogScreen& BacklogScreen() { return *m_backlogScreen; }
    // The Lua host, made right after the engine object, before anything that may call into Lua.
    CLua& Lua();
    // HTTP, the debug server, the debugger link and the save exchange (over the save folder's files).
    CNetService& Net() { return *m_net; }

private:
    CEngineAssembly() = default;
    // The sound system on the platform's audio output, hooked into the engine and the layer tags.
    void CreateSound(IPlatform& platform);
    // Functions persisted by Lua come back in a later run only under the installation's key from the save folder.
    void UsePersistKey();
    // HTTP, the debug server and the debugger link on real time, with the game's Lua and its save folder.
    void CreateNet();
    // The backlog's screen over the saves' pages, its voice lines played by the sound tags.
    void CreateBacklogScreen();
    // Every tag and var operation, each family by the registration function beside its handlers.
    void RegisterTags();

    // In the order of construction; the services go before the engine that uses them.
    std::unique_ptr<CVelmora> m_engine;
    std::unique_ptr<CEngineLua> m_lua;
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
    std::unique_ptr<CVideoTags> m_video;
    std::unique_ptr<CEngineSaves> m_saves;
    std::unique_ptr<CBackLogScreen> m_backlogScreen;
    // Network time-outs run on real time whatever clock the frames run on.
    std::unique_ptr<CSteadyClock> m_netClock;
    std::unique_ptr<CSaveFolderFiles> m_saveFiles;
    std::unique_ptr<CNetService> m_net;
};

} // namespace velmora
