// What engine-level tests share.
#include "support/EngineCapture.h"

#include "script/Velmora.h"

namespace velmora::test {

CImageLoaders::CFileReader MemoryFileReader(const CMemoryFiles& files) {
    // The lambda keeps a reference to `files`, so the map must outlive the reader. It returns true
    // when the name is absent, and false after copying that file's bytes into `out`.
    return [&files](const std::string& name, CMemory& out) {
        const auto it = files.find(name);
        if (it == files.end())
            return true;
        out = CMemory::FromBytes(it->second.data(), it->second.size());
        return false;
    };
}

void CaptureLog(CVelmora& engine, std::vector<std::string>& lines, int level) {
    CEngineLog& log = engine.EngineLog();
    log.SetMode(CEngineLog::kModeConsole);
    log.SetLevel(level);
    // Each line the log hands to the filter is appended to `lines` in arrival order, and the
    // filter returns true for every one.
    log.SetFilter([&lines](const std::string& line) {
        lines.push_back(line);
        return true;
    });
}

} // namespace velmora::test
