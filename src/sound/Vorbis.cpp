// libvorbisfile behind the sound interface, with I/O callbacks over CFile or a memory image.
#include "sound/Vorbis.h"

#include "file/File.h"
#include "sound/LoopPart.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace velmora {

namespace {

// A damaged stream may report holes again and again; give up after this many in a row.
constexpr int kMaxHolesInARow = 64;

std::size_t ReadCallback(void* buffer, std::size_t size, std::size_t count, void* self) {
    if (size == 0 || count == 0)
        return 0;
    return static_cast<CVorbis*>(self)->SourceRead(buffer, size * count) / size;
}

int SeekCallback(void* self, ogg_int64_t offset, int whence) {
    return static_cast<CVorbis*>(self)->SourceSeek(offset, whence);
}

int CloseCallback(void*) {
    return 0;
}

long TellCallback(void* self) {
    return static_cast<CVorbis*>(self)->SourceTell();
}

} // namespace

CVorbis::CVorbis() : m_decoder(std::make_unique<OggVorbis_File>()) {}

CVorbis::~CVorbis() {
    CloseDecoder();
}

std::size_t CVorbis::SourceRead(void* buffer, std::size_t bytes) {
    if (!m_hasImage)
        return m_file ? m_file->Read(buffer, bytes) : 0;
    const std::size_t count = std::min(bytes, m_image.size() - m_imagePosition);
    std::memcpy(buffer, m_image.data() + m_imagePosition, count);
    m_imagePosition += count;
    return count;
}

int CVorbis::SourceSeek(std::int64_t offset, int whence) {
    if (!m_hasImage) {
        if (!m_file)
            return -1;
        const int origin = whence == SEEK_SET   ? CFile::kSeekSet
                           : whence == SEEK_CUR ? CFile::kSeekCurrent
                                                : CFile::kSeekEnd;
        return m_file->Seek(offset, origin);
    }
    const auto size = static_cast<std::int64_t>(m_image.size());
    std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<std::int64_t>(m_imagePosition) : size;
    // Seeks in the image always succeed; positions outside it are held at its ends.
    std::int64_t target = offset > INT64_MAX - base ? size : base + offset;
    m_imagePosition = static_cast<std::size_t>(std::clamp<std::int64_t>(target, 0, size));
    return 0;
}

long CVorbis::SourceTell() {
    if (m_hasImage)
        return static_cast<long>(m_imagePosition);
    return m_file ? static_cast<long>(m_file->Tell()) : -1;
}

bool CVorbis::OpenDecoder() {
    CloseDecoder();
    const ov_callbacks callbacks{&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};
    if (ov_open_callbacks(this, m_decoder.get(), nullptr, 0, callbacks) < 0)
        return true;
    m_decoderOpen = true;
    m_ended = false;
    return false;
}

void CVorbis::CloseDecoder() {
    if (m_decoderOpen)
        ov_clear(m_decoder.get());
    m_decoderOpen = false;
}

bool CVorbis::Open(const std::shared_ptr<CFile>& file) {
    CloseDecoder();
    m_image.clear();
    m_hasImage = false;
    m_imagePosition = 0;
    m_loopPart.reset();
    m_switched = false;
    m_file = file;
    if (!m_file || OpenDecoder())
        return true;
    const vorbis_info* info = ov_info(m_decoder.get(), -1);
    if (!info || info->channels <= 0 || info->rate <= 0 || info->rate > INT_MAX) {
        CloseDecoder();
        return true;
    }
    m_samplesPerSec = static_cast<int>(info->rate);
    m_channels = info->channels;
    const ogg_int64_t samples = ov_pcm_total(m_decoder.get(), -1);
    const auto frameBytes = static_cast<std::uint64_t>(m_channels) * 2;
    // The total comes from the last page's position, which a damaged file may set to anything.
    m_length = samples <= 0 ? 0
               : static_cast<std::uint64_t>(samples) > UINT64_MAX / frameBytes
                   ? UINT64_MAX - UINT64_MAX % frameBytes
                   : static_cast<std::uint64_t>(samples) * frameBytes;
    m_loopPart = OpenLoopPart<CVorbis>(*m_file);
    return false;
}

std::int64_t CVorbis::Read(void* buffer, std::size_t bytes) {
    if (m_switched)
        return m_loopPart->Read(buffer, bytes);
    if (!m_decoderOpen)
        return -1;
    auto* out = static_cast<char*>(buffer);
    // The decoder delivers whole frames only; a request for less than one more would read as the end.
    const auto frameBytes = static_cast<std::size_t>(m_channels) * 2;
    bytes -= bytes % frameBytes;
    std::size_t delivered = 0;
    int holes = 0;
    while (delivered < bytes && !m_ended) {
        const int wanted = static_cast<int>(std::min<std::size_t>(bytes - delivered, INT_MAX));
        int section = 0;
        const long got = ov_read(m_decoder.get(), out + delivered, wanted, 0, 2, 1, &section);
        if (got == 0)
            break;
        if (got == OV_HOLE && ++holes < kMaxHolesInARow)
            continue; // a gap in the data: nothing was delivered, decoding goes on after it
        if (got < 0)
            break;
        holes = 0;
        // A chained file may switch to another rate or channel count; this sound ends where it does.
        const vorbis_info* info = ov_info(m_decoder.get(), section);
        if (!info || info->channels != m_channels || info->rate != m_samplesPerSec) {
            m_ended = true;
            break;
        }
        delivered += static_cast<std::size_t>(got);
    }
    if (delivered < bytes && m_loopPart) {
        m_switched = true;
        const std::int64_t rest = m_loopPart->Read(out + delivered, bytes - delivered);
        if (rest > 0)
            delivered += static_cast<std::size_t>(rest);
    }
    return static_cast<std::int64_t>(delivered);
}

void CVorbis::Rewind() {
    if (m_switched) {
        m_loopPart->Rewind();
        return;
    }
    if (m_hasImage)
        m_imagePosition = 0;
    else if (!m_file || m_file->Seek(0, CFile::kSeekSet) != 0) {
        CloseDecoder();
        return;
    }
    // Parsed again from the start rather than seeked, which also works for streams without an index.
    (void)OpenDecoder();
}

void CVorbis::Preload() {
    if (m_file && m_file->IsOpen()) {
        const std::int64_t size = m_file->Size();
        if (size > 0 && m_file->Seek(0, CFile::kSeekSet) == 0) {
            std::vector<std::uint8_t> image(static_cast<std::size_t>(size));
            if (m_file->Read(image.data(), image.size()) == image.size()) {
                m_image = std::move(image);
                m_hasImage = true;
                m_imagePosition = 0;
                // The decoder is reopened on the image; only the loop part's state decides where reading goes on.
                if (!m_switched)
                    Rewind();
                else
                    (void)OpenDecoder();
            }
        }
    }
    if (m_loopPart)
        m_loopPart->Preload();
}

} // namespace velmora
