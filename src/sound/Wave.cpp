// WAVE header walk and PCM reading.
#include "sound/Wave.h"

#include "file/File.h"
#include "sound/LoopPart.h"

#include <cstring>

namespace velmora {

namespace {

constexpr std::uint16_t kFormatPcm = 1;

std::uint16_t Le16(const std::uint8_t* at) {
    // Little-endian: the bytes 0x34, 0x12 read as 0x1234.
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

std::uint32_t Le32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(Le16(at)) | static_cast<std::uint32_t>(Le16(at + 2)) << 16;
}

} // namespace

// Each chunk header is a 4-byte id followed by a 4-byte little-endian size. A non-matching chunk
// is skipped by its size, plus one pad byte when padded and the size is odd (a 25-byte LIST chunk
// skips 25 bytes, or 26 when padded). outSkippedOdd only ever turns on, never off. A short read at
// the end of the file or a failed seek returns true.
bool CWave::FindChunk(const char* id, std::uint32_t& outSize, bool padded, bool& outSkippedOdd) {
    std::uint8_t header[8];
    for (;;) {
        if (m_file->Read(header, sizeof header) != sizeof header)
            return true;
        outSize = Le32(header + 4);
        if (std::memcmp(header, id, 4) == 0)
            return false;
        const bool odd = outSize % 2 != 0;
        outSkippedOdd = outSkippedOdd || odd;
        if (m_file->Seek(static_cast<std::int64_t>(outSize) + (padded && odd), CFile::kSeekCurrent) != 0)
            return true;
    }
}

bool CWave::Open(const std::shared_ptr<CFile>& file) {
    m_file = file;
    m_opened = false;
    m_switched = false;
    m_loopPart.reset();
    if (!m_file)
        return true;
    // Chunks are walked by their sizes alone. Writers that follow RIFF put a pad byte after each odd-sized chunk;
    // such a file is walked again with the pad bytes when the plain walk fails on it.
    bool skippedOdd = false;
    if (!ReadHeader(false, skippedOdd))
        return false;
    // If the plain walk fails and saw no odd size, Open fails; if it saw an odd size, the padded
    // walk decides the result.
    return !skippedOdd || ReadHeader(true, skippedOdd);
}

bool CWave::ReadHeader(bool padded, bool& outSkippedOdd) {
    // The walk always starts from the beginning of the file, wherever the file was positioned.
    if (m_file->Seek(0, CFile::kSeekSet) != 0)
        return true;
    std::uint8_t tag[4];
    if (m_file->Read(tag, 4) != 4 || std::memcmp(tag, "RIFF", 4) != 0)
        return true;
    // The 4-byte RIFF size is skipped without being checked.
    if (m_file->Seek(4, CFile::kSeekCurrent) != 0 || m_file->Read(tag, 4) != 4 || std::memcmp(tag, "WAVE", 4) != 0)
        return true;

    std::uint32_t formatSize = 0;
    if (FindChunk("fmt ", formatSize, padded, outSkippedOdd))
        return true;
    // The start is recorded because only 16 bytes of the fmt chunk are read; any extension beyond
    // them is passed over by seeking to formatEnd.
    const std::int64_t formatStart = m_file->Tell();
    std::uint8_t format[16];
    if (formatStart < 0 || m_file->Read(format, sizeof format) != sizeof format)
        return true;
    const std::uint16_t formatTag = Le16(format);
    const std::uint16_t channels = Le16(format + 2);
    const std::uint32_t rate = Le32(format + 4);
    const std::uint32_t bytesPerSec = Le32(format + 8);
    const std::uint16_t blockAlign = Le16(format + 12);
    const std::uint16_t bits = Le16(format + 14);
    // Stereo 16-bit gives 4 bytes per frame. For 44100 Hz that frame size requires bytesPerSec of
    // 176400 and blockAlign of 4; any other value rejects the file.
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(channels) * (bits / 8);
    // Only 8- and 16-bit samples can be passed on as stored.
    if (formatTag != kFormatPcm || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) ||
        static_cast<std::uint64_t>(bytesPerSec) != static_cast<std::uint64_t>(frameBytes) * rate ||
        blockAlign != frameBytes)
        return true;

    std::uint32_t dataSize = 0;
    // An odd fmt size counts too, so a file whose only odd chunk is fmt still gets the padded
    // walk.
    outSkippedOdd = outSkippedOdd || formatSize % 2 != 0;
    const std::int64_t formatEnd = formatStart + formatSize + (padded && formatSize % 2 != 0);
    if (m_file->Seek(formatEnd, CFile::kSeekSet) != 0 || FindChunk("data", dataSize, padded, outSkippedOdd))
        return true;
    m_dataStart = m_file->Tell();
    const std::int64_t fileSize = m_file->Size();
    if (m_dataStart < 0)
        return true;
    // A data chunk that claims more than the file holds is cut to what is there, in whole frames.
    if (fileSize >= m_dataStart && static_cast<std::uint64_t>(fileSize - m_dataStart) < dataSize)
        dataSize = static_cast<std::uint32_t>(fileSize - m_dataStart);
    // Whole frames only: with 4-byte frames, a 601-byte remainder becomes 600.
    dataSize -= dataSize % frameBytes;

    m_samplesPerSec = rate;
    m_channels = channels;
    m_bitsPerSample = bits;
    m_dataSize = dataSize;
    m_position = 0;
    m_opened = true;
    m_loopPart = OpenLoopPart<CWave>(*m_file);
    return false;
}

std::int64_t CWave::Read(void* buffer, std::size_t bytes) {
    if (m_switched)
        return m_loopPart->Read(buffer, bytes);
    if (!m_opened)
        return 0;
    // The remaining data is at most 4 GiB, so it always fits a size_t.
    const std::size_t wanted = bytes < m_dataSize - m_position ? bytes : m_dataSize - m_position;
    const std::size_t count = wanted ? m_file->Read(buffer, wanted) : 0;
    m_position += static_cast<std::uint32_t>(count);
    // A short file read leaves the position below dataSize and returns what was read, without
    // switching. Reaching exactly the end switches to the loop part for the rest of the same
    // request: with 100 bytes left and 4096 asked, 100 come from the data and up to 3996 from the
    // loop part.
    if (m_position < m_dataSize || !m_loopPart)
        return static_cast<std::int64_t>(count);
    m_switched = true;
    const std::int64_t rest = m_loopPart->Read(static_cast<std::uint8_t*>(buffer) + count, bytes - count);
    // A failed or negative loop-part read adds nothing, so the bytes already read are still
    // returned.
    return static_cast<std::int64_t>(count) + (rest > 0 ? rest : 0);
}

void CWave::Rewind() {
    // Once switched, only the loop part restarts; the data before it is not played again.
    if (m_switched) {
        m_loopPart->Rewind();
        return;
    }
    if (!m_opened)
        return;
    // If the seek fails, the position is left unchanged.
    if (m_file->Seek(m_dataStart, CFile::kSeekSet) == 0)
        m_position = 0;
}

} // namespace velmora
