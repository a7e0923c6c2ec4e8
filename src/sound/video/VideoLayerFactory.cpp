// Picks the file and the decoder of a layer video.
#include "sound/video/VideoLayerFactory.h"

#include "file/FileFactory.h"
#include "sound/video/IVideoReporter.h"
#include "sound/video/Mja.h"
#include "sound/video/Theora.h"
#include "sound/video/VideoMessages.h"

namespace velmora {

std::unique_ptr<IVideoLayer> CVideoLayerFactory::Open(const std::string& name, std::shared_ptr<ISurface> surface,
                                                      bool loop) {
    std::shared_ptr<CFile> file = m_files->Create();
    if (file->Open(name) && file->Open(name + ".mja") && file->Open(name + ".ogv")) {
        if (m_reporter)
            m_reporter->Report(1, video_messages::kFileNotFound);
        return nullptr;
    }
    auto mja = std::make_unique<CMja>(m_reporter);
    if (!mja->Open(surface, file, loop))
        return mja;
    auto theora = std::make_unique<CTheora>(m_reporter);
    if (!theora->Open(surface, file, loop))
        return theora;
    if (m_reporter)
        m_reporter->Report(1, video_messages::kUnsupportedFormat);
    return nullptr;
}

} // namespace velmora
