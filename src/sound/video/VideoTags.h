// The video tag: a video in a layer of the tree (with `id`), or a movie over the whole screen that the script
// waits for (without), with the wait's end, its skip rules and s.clickskip.
#pragma once

#include <cstdint>
#include <memory>

#include "script/TagContext.h"

namespace velmora {

class CFileFactory;
class CFullWindowMovie;
class CLayerTags;
class CMixer;
class CScriptBlock;
class CStage;
class CVideoBlockReporter;
class IInputService;
class ILayerHost;

struct CVideoServices {
    CStage& stage;
    CLayerTags& layers;
    // The tweens of the layer nodes.
    ILayerHost* layerHost = nullptr;
    // Null: no input stops a movie (only skipping does).
    IInputService* input = nullptr;
    // Null: movies are silent.
    std::shared_ptr<CMixer> mixer;
    // Null: the engine's files (archives first).
    std::shared_ptr<CFileFactory> files;
};

class CVideoTags {
public:
    CVideoTags(const CTagContext& context, CVideoServices services);
    ~CVideoTags();
    CVideoTags(const CVideoTags&) = delete;
    CVideoTags& operator=(const CVideoTags&) = delete;

    void Register();

    // video id file [loop delaymargin] [common layer properties] | video file [skip]
    void Video(const CScriptBlock& block, bool restoring);
    bool IsMoviePlaying() const;

private:
    void PlayLayer(const CScriptBlock& block, bool restoring);
    void PlayMovie(const CScriptBlock& block);
    // Once per frame while a movie plays: the picture, the sound, and the end of the wait.
    void MovieFrame();
    // Ends the movie and, when the script still waits for it, the wait.
    void EndMovie(bool skipped);
    bool SkipRequested() const;

    CTagContext m_context;
    CVideoServices m_services;
    std::unique_ptr<CVideoBlockReporter> m_movieReporter;
    std::unique_ptr<CFullWindowMovie> m_movie;
    std::int32_t m_skip = 1;
    bool m_waiting = false;
};

} // namespace velmora
