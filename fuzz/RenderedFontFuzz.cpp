// libFuzzer target: any bytes as a pre-rendered font file (.rft), each entry opened and read whole; every entry
// must lie inside the file.
#include "TempFile.h"

#include "file/CharCode.h"
#include "text/RenderedFontFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    static const fuzz::CTempFile font(".rft");
    font.Write(data, size);
    CRenderedFontFile::ForgetFiles();
    // Codes at the edges of the ranges of every kind of file, and a few picked by the input.
    std::vector<std::uint32_t> codes = {0, 0x20, 0x41, 0x7E, 0xFF, 0x8140, 0x889F, 0xFC4B, 0x3042, 0x10FFFF};
    for (std::size_t i = 0; i + 1 < size && i < 8; i += 2)
        codes.push_back(std::uint32_t(data[i]) << 8 | data[i + 1]);
    for (const int charCode : {kCharCodeShiftJis, kCharCodeUtf8}) {
        for (const std::uint32_t code : codes) {
            CRenderedFontFile entry;
            if (entry.OpenEntry(font.Path(), code, charCode))
                continue;
            const std::int64_t entrySize = entry.Size();
            if (entrySize < 0 || std::size_t(entrySize) > size)
                std::abort();
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entrySize));
            if (entry.Read(bytes.data(), bytes.size()) != bytes.size())
                std::abort();
        }
    }
    return 0;
}
