// libFuzzer target: any bytes attached to the serializer in both modes and read back as a sequence of members and
// scopes chosen by the bytes themselves; nothing read may reach past the data.
#include "file/Memory.h"
#include "file/Serializer.h"
#include "file/SerializerValues.h"

#include <any>
#include <cstdint>
#include <map>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    if (size < 1)
        return 0;
    const CMemory bytes = CMemory::FromBytes(data, size);
    for (const int mode : {CSerializer::kModeKeyed, CSerializer::kModeLegacy}) {
        for (const bool plain : {false, true}) {
            CSerializer reader;
            reader.SetPlain(plain);
            if (reader.Attach(bytes, mode))
                continue;
            // The script of reads is the input's own bytes, walked from the front.
            int depth = 0;
            for (std::size_t step = 0; step < size && step < 256; ++step) {
                const std::int32_t key = data[step] >> 3;
                switch (data[step] & 7) {
                case 0: {
                    std::int32_t value = 0;
                    reader.Get(key, value);
                    break;
                }
                case 1: {
                    std::string value;
                    reader.Get(key, value);
                    break;
                }
                case 2: {
                    std::set<std::int32_t> values;
                    reader.Get(key, values);
                    break;
                }
                case 3: {
                    std::map<std::string, std::string> values;
                    reader.Get(key, values);
                    break;
                }
                case 4: {
                    float value = 0;
                    reader.Get(key, value);
                    break;
                }
                case 5: {
                    std::any value;
                    (void)reader.ReadAny(value);
                    break;
                }
                case 6:
                    if (!reader.SeekField(key)) {
                        reader.BeginScope();
                        ++depth;
                    }
                    break;
                default:
                    if (depth > 0) {
                        reader.EndScope();
                        --depth;
                    }
                    break;
                }
            }
        }
    }
    return 0;
}
