// Finds a layer video's file as the video tag names it (as given, then with ".mja", then with ".ogv") and opens
// the first decoder that accepts it: the .mja reader, then Theora.
#pragma once

#include <memory>
#include <string>

namespace velmora {

class CFileFactory;
class ISurface;
class IVideoLayer;
class IVideoReporter;

class CVideoLayerFactory {
public:
    CVideoLayerFactory(std::shared_ptr<CFileFactory> files, IVideoReporter* reporter)
        : m_files(std::move(files)), m_reporter(reporter) {}

    // The playing decoder bound to `surface`, or null after reporting why there is none.
    std::unique_ptr<IVideoLayer> Open(const std::string& name, std::shared_ptr<ISurface> surface, bool loop);

private:
    std::shared_ptr<CFileFactory> m_files;
    IVideoReporter* m_reporter;
};

} // namespace velmora
