// libFuzzer target: any bytes as the serializer stream of each save record, in the keyed and the legacy layout,
// read the way a load reads them (the record first, then the display tree at its key), and the backlog alone.
#include "file/Serializer.h"
#include "save/BackLog.h"
#include "save/GameRecord.h"
#include "save/GlobalRecord.h"
#include "save/StreamLayout.h"

#include <cstdint>

namespace {

// A display tree reduced to a few members, read as the engine reads its own.
class CTree : public velmora::ISerializable {
public:
    void Serialize(velmora::CSerializer&) const override {}
    void Deserialize(velmora::CSerializer& s) override {
        s.Get(1, m_left);
        s.Get(2, m_name);
        s.Get(3, m_children);
    }

private:
    float m_left = 0;
    std::string m_name;
    std::vector<std::string> m_children;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const CMemory stream = CMemory::FromBytes(data, size);
    for (const int mode : {CSerializer::kModeKeyed, CSerializer::kModeLegacy}) {
        CStreamLayout layout;
        if (layout.Read(stream, mode))
            continue;
        {
            CSerializer reader;
            if (!reader.Attach(stream, mode)) {
                CGameRecord record;
                CSaveError error;
                if (!ReadGameRecord(reader, record, error) && !reader.SeekField(kKeyDisplayTree)) {
                    CTree tree;
                    reader.ReadObject(tree);
                }
            }
        }
        {
            CSerializer reader;
            if (!reader.Attach(stream, mode)) {
                CGlobalRecord record;
                CSaveError error;
                if (!ReadGlobalRecord(reader, record, error)) {
                    CAlreadyReadTable table;
                    (void)ApplyReadText(record.readText, std::size_t{1} << 20, table);
                }
            }
        }
        {
            CSerializer reader;
            if (!reader.Attach(stream, mode)) {
                CSystemRecord record;
                CSaveError error;
                (void)ReadSystemRecord(reader, record, error);
            }
        }
        {
            CSerializer reader;
            if (!reader.Attach(stream, mode)) {
                CBackLog backlog;
                reader.ReadObject(backlog);
                (void)backlog.Open();
                (void)backlog.ScrollOlder();
            }
        }
    }
    return 0;
}
