// FFmpeg's read and seek callbacks on a CFile: lets the movie decoder read through the engine's file layer.
#include "sound/video/ffmpeg/MovieInput.h"

#include <cstdint>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include "file/File.h"

namespace velmora {

namespace {
// The size of the read buffer handed to FFmpeg's AVIO context.
constexpr int kBufferSize = 64 * 1024;
}

// The buffer comes from av_malloc because the AVIO context may free or replace it. A write flag of
// 0 and no write callback make the context read-only, and this is the opaque pointer both
// callbacks receive.
CMovieInput::CMovieInput(std::shared_ptr<CFile> file) : m_file(std::move(file)) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer)
        return;
    m_context = avio_alloc_context(buffer, kBufferSize, 0, this, Read, nullptr, Seek);
    // If allocation fails, the buffer is released and Context stays null, which Open reports as
    // out of memory.
    if (!m_context)
        av_free(buffer);
}

CMovieInput::~CMovieInput() {
    if (m_context) {
        // Frees the context's current buffer, which may not be the one allocated in the
        // constructor.
        av_freep(&m_context->buffer);
        avio_context_free(&m_context);
    }
}

int CMovieInput::Read(void* opaque, std::uint8_t* buffer, int size) {
    auto* input = static_cast<CMovieInput*>(opaque);
    const std::size_t count = size > 0 ? input->m_file->Read(buffer, std::size_t(size)) : 0;
    // FFmpeg expects AVERROR_EOF, not 0, at the end of input. A zero-size request gets the same
    // answer.
    return count == 0 ? AVERROR_EOF : int(count);
}

std::int64_t CMovieInput::Seek(void* opaque, std::int64_t offset, int whence) {
    CFile& file = *static_cast<CMovieInput*>(opaque)->m_file;
    // AVSEEK_FORCE is only a hint, so it is masked off before the mode is chosen.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        // AVSEEK_SIZE asks for the total size without moving the position.
        return file.Size();
    case SEEK_SET:
        // A successful seek reports the new absolute position, and a failed one reports -1.
        return file.Seek(offset, CFile::kSeekSet) == 0 ? file.Tell() : -1;
    case SEEK_CUR:
        return file.Seek(offset, CFile::kSeekCurrent) == 0 ? file.Tell() : -1;
    case SEEK_END:
        return file.Seek(offset, CFile::kSeekEnd) == 0 ? file.Tell() : -1;
    default:
        return -1;
    }
}

} // namespace velmora
