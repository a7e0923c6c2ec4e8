// Lets FFmpeg read a movie through the engine's file layer (loose files and pack archives alike).
#pragma once

#include <memory>

struct AVIOContext;

namespace velmora {

class CFile;

class CMovieInput {
public:
    explicit CMovieInput(std::shared_ptr<CFile> file);
    ~CMovieInput();
    CMovieInput(const CMovieInput&) = delete;
    CMovieInput& operator=(const CMovieInput&) = delete;

    // Null when FFmpeg could not allocate the context.
    AVIOContext* Context() const { return m_context; }

private:
    static int Read(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

    std::shared_ptr<CFile> m_file;
    AVIOContext* m_context = nullptr;
};

} // namespace velmora
