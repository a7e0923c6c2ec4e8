// The video tag and the full-window movie's wait.
#include "sound/video/VideoTags.h"

#include "display/ImageLayer.h"
#include "display/LayerTags.h"
#include "display/Stage.h"
#include "display/VelmoraLayer.h"
#include "file/FileFactory.h"
#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"
#include "script/EngineServices.h"
#include "script/IEngineModes.h"
#include "script/IScriptMachine.h"
#include "script/KeyIndex.h"
#include "script/ScriptBlock.h"
#include "script/Status.h"
#include "script/TagParams.h"
#include "sound/Mixer.h"
#include "sound/video/AttachedVideo.h"
#include "sound/video/FullWindowMovie.h"
#include "sound/video/IVideoLayer.h"
#include "sound/video/VideoBlockReporter.h"
#include "sound/video/VideoLayerFactory.h"
#include "sound/video/VideoMessages.h"
#include "variables/VelmoraVariables.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr const char* kVideoVolume = "s.videovol";

int VideoVolume(const CVelmoraVariables& variables) {
    return std::clamp(variables.GetInteger(kVideoVolume), 0, 1000);
}

} // namespace

CVideoTags::CVideoTags(const CTagContext& context, CVideoServices services)
    : m_context(context), m_services(std::move(services)) {
    if (!m_services.files)
        m_services.files = std::make_shared<CVelmoraPackFileFactory>();
    IScriptMachine& machine = m_context.machine;
    m_movie = std::make_unique<CFullWindowMovie>(
        m_services.stage, m_services.mixer, [&machine] { return machine.Now(); }, [this] { MovieFrame(); });
}

// The movie goes before its reporter.
CVideoTags::~CVideoTags() {
    m_movie.reset();
}

void CVideoTags::Register() {
    m_context.tags.Add("video",
                       {"id",       "file",    "skip",      "loop",     "delaymargin", "left",          "top",
                        "alpha",    "anchorx", "anchory",   "rotate",   "xscale",      "yscale",        "reversex",
                        "reversey", "clip",    "layermode", "negative", "grayscale",   "colormultiply", "visible"},
                       [this](const CScriptBlock& block, bool restoring) { Video(block, restoring); });
}

void CVideoTags::Video(const CScriptBlock& block, bool restoring) {
    if (block.HasParam("id"))
        PlayLayer(block, restoring);
    else if (!restoring)
        PlayMovie(block);
}

bool CVideoTags::IsMoviePlaying() const {
    return m_movie->IsPlaying();
}

void CVideoTags::PlayLayer(const CScriptBlock& block, bool restoring) {
    const std::string& id = ParamText(block, "id");
    const std::string* loopValue = block.FindParam("loop");
    const bool loop = loopValue && *loopValue != "0";
    const auto& renderer = m_services.stage.GetRenderer();
    CLayerTags& layers = m_services.layers;
    auto layer = std::make_shared<CImageLayer>(renderer);
    std::shared_ptr<CAttachedVideo> attached;
    // A debug skip runs past videos: the node stands in for the layer and the log keeps the block, so the layer
    // is made when the skip ends and the game is rebuilt from memory.
    if (!layers.IsDebugSkipping()) {
        IScriptMachine& machine = m_context.machine;
        attached = std::make_shared<CAttachedVideo>(m_context.report, block, [&machine] { return machine.Now(); });
        std::shared_ptr<ISurface> surface = renderer ? renderer->CreateSurface() : nullptr;
        if (!surface)
            return;
        CVideoLayerFactory factory(m_services.files, attached->Reporter());
        std::unique_ptr<IVideoLayer> decoder = factory.Open(ParamText(block, "file"), surface, loop);
        if (!decoder)
            return;
        if (block.HasParam("delaymargin"))
            decoder->SetDelayMargin(ParamInt(block, "delaymargin"));
        attached->SetDecoder(std::move(decoder));
        layer->SetSurface(surface);
        layer->SetAnchorX(layer->GetWidth() * 0.5f);
        layer->SetAnchorY(layer->GetHeight() * 0.5f);
        CLayerTags::ApplyCommonProperties(*layer, block);
    }
    auto node = std::make_shared<CVelmoraLayer>(renderer, m_services.layerHost, layer);
    if (attached)
        node->AttachVideo(attached);
    layers.RemoveNode(id, restoring);
    if (layers.InsertNode(block, id, node))
        return;
    if (!restoring)
        layers.GetLog().Reset(id, block);
}

void CVideoTags::PlayMovie(const CScriptBlock& block) {
    if (m_context.modes.IsDebugSkipping())
        return;
    EndMovie(false);
    auto reporter = std::make_unique<CVideoBlockReporter>(m_context.report, block);
    std::shared_ptr<CFile> file = m_services.files->Create();
    if (file->Open(ParamText(block, "file"))) {
        reporter->Report(1, video_messages::kFileNotFound);
        return;
    }
    m_movieReporter = std::move(reporter);
    if (m_movie->Play(std::move(file), VideoVolume(m_context.variables), m_context.machine.Now(),
                      m_movieReporter.get()))
        return;
    m_skip = block.HasParam("skip") ? ParamInt(block, "skip") : 1;
    m_context.machine.EnterWait(kStatusVideo);
    m_waiting = m_context.machine.Status() == kStatusVideo;
}

bool CVideoTags::SkipRequested() const {
    IInputService* input = m_services.input;
    if (m_skip == 1)
        return (input && input->IsRoleDecided(kRoleAdvance)) || m_context.modes.IsSkipping();
    if (m_skip == 2)
        return input && input->IsRoleDecided(kRoleMenuOpen);
    return false;
}

void CVideoTags::MovieFrame() {
    // Something else took the wait away (a window button): the movie goes with it.
    if (m_waiting && m_context.machine.Status() != kStatusVideo) {
        m_waiting = false;
        EndMovie(false);
        return;
    }
    m_movie->SetVolume(VideoVolume(m_context.variables));
    if (m_movie->Advance(m_context.machine.Now()))
        EndMovie(false);
    else if (m_waiting && SkipRequested())
        EndMovie(true);
}

void CVideoTags::EndMovie(bool skipped) {
    m_movie->Stop();
    if (skipped)
        m_context.variables.SetInteger("s.clickskip", 1);
    if (m_waiting && m_context.machine.Status() == kStatusVideo)
        m_context.machine.RestoreStatus();
    m_waiting = false;
}

} // namespace velmora
