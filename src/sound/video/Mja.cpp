// The .mja reader: the frame index, the frame clock and the JPEG decode of each shown frame.
#include "sound/video/Mja.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "file/File.h"
#include "render/ISurface.h"
#include "sound/video/IVideoReporter.h"
#include "sound/video/VideoMessages.h"

namespace velmora {

namespace {

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

} // namespace

// The file name is appended to the message.
void CMja::Report(const char* message) {
    if (m_reporter)
        m_reporter->Report(1, std::string(message) + m_name);
}

// True when the seek fails or fewer than size bytes arrive.
bool CMja::ReadAt(std::int64_t offset, void* out, std::size_t size) {
    return m_file->Seek(offset, CFile::kSeekSet) != 0 || m_file->Read(out, size) != size;
}

// Records start at byte 8, after the header. Each record is a size word and a colour image, plus a
// size word and an alpha image when the flags say so.
bool CMja::BuildIndex() {
    const std::int64_t fileSize = m_file->Size();
    if (fileSize < 8)
        return true;
    std::int64_t position = 8;
    std::uint32_t largestColour = 0, largestAlpha = 0;
    bool truncated = false;
    // Sizes are signed 32-bit; every image must lie inside the file before any buffer is sized by it.
    const auto readSize = [&](std::uint32_t& outSize) {
        std::uint8_t bytes[4];
        const std::int64_t left = fileSize - position;
        if (left < 4) {
            // Fewer than 4 bytes left ends the walk. An exact end is clean; leftover bytes count
            // as a cut record.
            truncated = truncated || left > 0;
            return false;
        }
        if (ReadAt(position, bytes, 4))
            return false;
        const std::uint32_t size = LittleEndian32(bytes);
        // A size that would run past the end also marks truncation. For example, with 100 bytes
        // left a size of 97 fails, since 97 > 96.
        if (size > 0x7FFFFFFFu || std::int64_t(size) > left - 4) {
            truncated = true;
            return false;
        }
        outSize = size;
        position += 4;
        return true;
    };
    for (;;) {
        CFrameEntry entry;
        if (!readSize(entry.colourSize))
            break;
        entry.colourOffset = position;
        position += entry.colourSize;
        if (HasAlpha()) {
            // With alpha, a frame missing its alpha size is cut and is not indexed at all, colour
            // included.
            if (!readSize(entry.alphaSize)) {
                truncated = true;
                break;
            }
            position += entry.alphaSize;
        }
        largestColour = std::max(largestColour, entry.colourSize);
        largestAlpha = std::max(largestAlpha, entry.alphaSize);
        m_index.push_back(entry);
    }
    if (m_index.empty())
        return true;
    if (truncated)
        Report(video_messages::kMjaTruncated);
    // Buffers are sized once to the largest images, so ShowFrame reads any frame without growing
    // them.
    m_colour.resize(largestColour);
    m_alpha.resize(largestAlpha);
    return false;
}

bool CMja::Open(std::shared_ptr<ISurface> surface, std::shared_ptr<CFile> file, bool loop) {
    m_index.clear();
    m_frameDuration = 0;
    m_started = false;
    m_shownFrame = -1;
    m_reportedBadFrame = false;
    if (!surface || !file)
        return true;
    m_surface = std::move(surface);
    m_file = std::move(file);
    m_name = m_file->Name();
    m_loop = loop;
    std::uint8_t header[8];
    if (ReadAt(0, header, sizeof header) || std::memcmp(header, "MJA", 3) != 0)
        return true;
    m_flags = header[3];
    // A rate of 0 gives no frame duration at all.
    const std::uint32_t fps = LittleEndian32(header + 4);
    if (fps == 0 || BuildIndex())
        return true;
    // A first frame that does not decode makes the file unusable rather than a blank video.
    m_reportedBadFrame = true;
    if (ShowFrame(0))
        return true;
    m_reportedBadFrame = false;
    // Set last: until here it stays 0, so after a failed Open IsPlaying is false and Update does
    // nothing.
    m_frameDuration = 1000.0 / double(fps);
    return false;
}

bool CMja::ShowFrame(int k) {
    if (k == m_shownFrame)
        return false;
    // Recorded before decoding, so a frame that fails is not decoded again on every update.
    m_shownFrame = k;
    const CFrameEntry& entry = m_index[std::size_t(k)];
    bool failed = ReadAt(entry.colourOffset, m_colour.data(), entry.colourSize);
    if (!failed && HasAlpha())
        failed = ReadAt(entry.colourOffset + entry.colourSize + 4, m_alpha.data(), entry.alphaSize);
    if (!failed)
        failed = m_jpeg.Decode(*m_surface, {m_colour.data(), entry.colourSize},
                               {m_alpha.data(), HasAlpha() ? entry.alphaSize : 0});
    if (failed && !m_reportedBadFrame) {
        m_reportedBadFrame = true;
        Report(video_messages::kMjaBadFrame);
    }
    return failed;
}

void CMja::Update(std::uint64_t now) {
    if (m_frameDuration == 0)
        return;
    // The first call only records the start; frame 0 is already on the surface from Open.
    if (!m_started) {
        m_start = now;
        m_started = true;
        return;
    }
    const int last = int(m_index.size()) - 1;
    const double elapsed = now > m_start ? double(now - m_start) : 0.0;
    const double frame = std::floor(elapsed / m_frameDuration);
    // For example, at 25 fps (40 ms) with 10 frames, 370 ms gives floor 9 = last, so the video
    // ends or restarts; 200 ms gives frame 5.
    if (frame >= double(last)) {
        if (m_loop)
            m_start = now;
        else
            m_frameDuration = 0;
        // The last frame stays on the surface after a video that does not loop has ended.
        static_cast<void>(ShowFrame(last));
        return;
    }
    static_cast<void>(ShowFrame(int(frame)));
}

} // namespace velmora
