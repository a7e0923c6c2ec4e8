// Frame-paced sound without a device.
#include "platform/headless/HeadlessAudioOutput.h"

#include "platform/AudioFormat.h"

namespace velmora {

bool CHeadlessAudioOutput::Open(IAudioSource& source, std::string&) {
    // There is no device to open, so attaching the source always succeeds.
    m_pump.SetSource(&source);
    return false;
}

void CHeadlessAudioOutput::Close() {
    m_pump.SetSource(nullptr);
    // Closing the recorder writes its final header sizes.
    m_pump.Recorder().Close();
}

void CHeadlessAudioOutput::Frame(std::uint64_t) {
    // The time argument is ignored; the sample count depends only on the engine frame's index,
    // which advances each call.
    m_pump.Produce(MixFramesOfEngineFrame(m_engineFrames++));
}

bool CHeadlessAudioOutput::Record(const std::string& path, std::string& outError) {
    return m_pump.Recorder().Open(path, outError);
}

} // namespace velmora
