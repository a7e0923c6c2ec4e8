// Where the sound operations behind the script's tags report problems (the engine writes them to its log with the
// tag's script position).
#pragma once

namespace velmora {

class ISoundReporter {
public:
    virtual ~ISoundReporter() = default;
    // `message` is one of the texts of SoundMessages.h.
    virtual void Report(const char* message) = 0;
};

} // namespace velmora
