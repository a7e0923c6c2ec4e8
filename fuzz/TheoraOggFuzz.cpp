// libFuzzer target: the Ogg reader of the Theora layer on arbitrary bytes must find its headers or refuse them,
// then read, decode and convert every packet, rewind once as a loop does, without touching memory it does not own.
// Built by the fuzzing build (clang, -DVELMORA_FUZZ=ON).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/video/MemoryFile.h"
#include "sound/video/TheoraStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = std::make_shared<velmora::CMemoryFile>("fuzz.ogv", velmora::CMemory::FromBytes(data, size));
    velmora::CTheoraStream stream(file);
    if (stream.Open() != velmora::CTheoraStream::EOpen::kOk)
        return 0;
    std::vector<std::uint8_t> pixels(std::size_t(stream.Width()) * std::size_t(stream.Height()) * 4);
    ogg_packet packet;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 256 && stream.Next(packet) == velmora::CTheoraStream::EPacket::kPacket; ++i) {
            if (velmora::CTheoraStream::IsHeader(packet))
                continue;
            if (stream.Decode(packet) == velmora::CTheoraStream::EDecode::kFrame)
                velmora::ConvertToBgra(stream.Picture(), pixels.data(), std::size_t(stream.Width()) * 4);
        }
        stream.Rewind();
    }
    return 0;
}
