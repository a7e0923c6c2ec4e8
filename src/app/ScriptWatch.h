// -watch: the running script is read again when its file changes on disk, as the debugreload tag does, and the
// place in it is kept by the label before it, so an edit above the place does not move the play.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora {

class CVelmora;

class CScriptWatch {
public:
    // How often the file's time is read, in frames.
    static constexpr std::int64_t kPeriod = 15;

    explicit CScriptWatch(CVelmora& engine) : m_engine(engine) {}

    // Reads the current script's modification time every kPeriod frames and reloads it when it changed. True when
    // it reloaded.
    bool Poll(std::int64_t frame);

private:
    void Reload(const std::string& script);

    CVelmora& m_engine;
    std::string m_script; // the script whose time is known
    std::filesystem::file_time_type m_time;
};

} // namespace velmora
