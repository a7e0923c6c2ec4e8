// What the video tests share: generated clips with frames that say their own number, a reference Theora decode
// through libtheora alone, files served from memory and a reporter that keeps its messages.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "file/FileFactory.h"
#include "render/Surface.h"
#include "sound/video/IVideoReporter.h"
#include "sound/video/MemoryFile.h"

namespace velmora::test {

// A B, G, R, A picture in memory.
struct CPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // 4 bytes per pixel

    std::uint8_t* At(int x, int y) { return pixels.data() + (std::size_t(y) * width + x) * 4; }
    const std::uint8_t* At(int x, int y) const { return pixels.data() + (std::size_t(y) * width + x) * 4; }
};

using CDrawFrame = std::function<void(int frame, CPicture& picture)>;

// Frame k is a flat gray of FrameLevel(k) with a coloured square in its top-left quarter and noise in its top-right
// one, so a decoded picture tells which frame it is.
int FrameLevel(int frame);
void DrawNumberedFrame(int frame, CPicture& picture);
// The frame number a decoded picture shows (from its middle pixel); -1 when it matches none.
int NumberOfPicture(ISurface& surface);

struct CClip {
    int width = 64;
    int height = 48;
    std::uint32_t fpsNumerator = 10;
    std::uint32_t fpsDenominator = 1;
    int frames = 10;
    int keyFrameInterval = 64;
    CDrawFrame draw = DrawNumberedFrame;
};
std::vector<std::uint8_t> MakeTheora(const CClip& clip, int serial = 1);
// The pages of two Ogg files in one: both first pages, then the rest alternating.
std::vector<std::uint8_t> InterleaveOgg(const std::vector<std::uint8_t>& first,
                                        const std::vector<std::uint8_t>& second);
// An .mja of the same pictures; with `alpha`, frame k's alpha is AlphaOfFrame(k, x).
std::vector<std::uint8_t> MakeMja(const CClip& clip, std::uint32_t fps, bool alpha);
int AlphaOfFrame(int frame, int x, int width);

// Every frame of the first Theora stream as libtheora decodes it, converted with the integer formulas directly.
std::vector<CPicture> ReferenceTheoraFrames(const std::vector<std::uint8_t>& ogg);

std::vector<std::uint8_t> ReadBytes(const std::string& path);
CMemory ToMemory(const std::vector<std::uint8_t>& bytes);

// A set of files served from memory to every file the factory makes.
class CMemoryFileFactory : public CFileFactory {
public:
    void Add(const std::string& name, const std::vector<std::uint8_t>& bytes) { m_files[name] = ToMemory(bytes); }
    std::shared_ptr<CFile> Create() override {
        return std::make_shared<CMemoryFile>(std::make_shared<const CMemoryFile::CFiles>(m_files));
    }
    std::shared_ptr<CFile> OpenFile(const std::string& name);

private:
    CMemoryFile::CFiles m_files;
};

class CReporterLog : public IVideoReporter {
public:
    void Report(int level, std::string_view message) override {
        messages.push_back(std::to_string(level) + " " + std::string(message));
    }
    bool Contains(const std::string& text) const;
    std::vector<std::string> messages;
};

// The largest difference of any channel between the surface and the picture (alpha only when `alpha`).
int LargestDifference(ISurface& surface, const CPicture& picture, bool alpha);

} // namespace velmora::test
