// Reader and writer of precompiled scripts (little-endian 32-bit integers, strings with a length and a zero byte).
#include "script/PrecompiledScript.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// The header is "VSB", one byte that is not checked, and a zero byte; reading starts right after
// it.
constexpr std::size_t kHeaderSize = 5;
enum : std::int32_t { kRecordBlock = 0, kRecordLabel = 1 };

class CReader {
public:
    explicit CReader(std::string_view bytes) : m_bytes(bytes), m_pos(kHeaderSize) {}

    // True when the value would run past the end; the value is then unchanged.
    bool Int(std::int32_t& outValue) {
        // m_pos never passes the end (the header was checked and every step is bounds-checked
        // first), so this subtraction cannot wrap.
        if (m_bytes.size() - m_pos < 4)
            return true;
        std::uint32_t value = 0;
        // Little-endian: the highest byte is shifted in first, so bytes 01 00 00 00 give 1.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(m_bytes[m_pos + static_cast<std::size_t>(i)]);
        outValue = static_cast<std::int32_t>(value);
        m_pos += 4;
        return false;
    }

    bool String(std::string& outValue) {
        std::int32_t length = 0;
        const std::size_t start = m_pos;
        // A negative or overlong length fails and rewinds to the length field; the +1 counts the
        // zero byte after the text.
        if (Int(length) || length < 0 || m_bytes.size() - m_pos < static_cast<std::size_t>(length) + 1) {
            m_pos = start;
            return true;
        }
        // The terminating byte is skipped, not checked.
        outValue.assign(m_bytes.substr(m_pos, static_cast<std::size_t>(length)));
        m_pos += static_cast<std::size_t>(length) + 1; // the terminating zero byte
        return false;
    }

private:
    std::string_view m_bytes;
    std::size_t m_pos;
};

// Lowest byte first, so 258 is written as 02 01 00 00.
void PutInt(std::string& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void PutString(std::string& out, std::string_view text) {
    PutInt(out, static_cast<std::int32_t>(text.size()));
    out.append(text);
    out.push_back('\0');
}

} // namespace

bool IsPrecompiledScript(std::string_view bytes) {
    return bytes.size() >= kHeaderSize && bytes[0] == 'V' && bytes[1] == 'S' && bytes[2] == 'B' && bytes[4] == '\0';
}

void ReadPrecompiledScript(std::string_view bytes, CParsedScript& outScript) {
    if (!IsPrecompiledScript(bytes))
        return;
    CReader reader(bytes);
    std::int32_t count = 0;
    // The count covers block and label records together.
    if (reader.Int(count))
        return;
    for (std::int32_t record = 0; record < count; ++record) {
        std::int32_t kind = -1;
        std::string text;
        if (reader.Int(kind) || reader.String(text))
            return;
        if (kind == kRecordLabel) {
            // A label points at the number of blocks read so far, which is the index of the next
            // block; a repeated name overwrites the earlier one.
            outScript.m_labels[text] = static_cast<int>(outScript.m_blocks.size());
            continue;
        }
        // For a record of any other kind, only its kind and text are consumed before the next
        // record is read.
        if (kind != kRecordBlock)
            continue;
        std::int32_t line = 0;
        std::int32_t paramCount = 0;
        if (reader.Int(line) || reader.Int(paramCount))
            return;
        CScriptBlock::CParams params;
        for (std::int32_t i = 0; i < paramCount; ++i) {
            std::string name;
            std::string value;
            if (reader.String(name) || reader.String(value))
                return;
            // A repeated parameter name keeps the later value.
            params[std::move(name)] = std::move(value);
        }
        outScript.m_blocks.emplace_back(std::move(text), std::move(params), line);
    }
}

std::string WritePrecompiledScript(const CParsedScript& script) {
    std::vector<std::pair<int, const std::string*>> labels;
    for (const auto& [name, index] : script.m_labels)
        labels.emplace_back(std::clamp(index, 0, static_cast<int>(script.m_blocks.size())), &name);
    // Sorting by index and then by name makes the output independent of the hash map's order.
    std::sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : *a.second < *b.second;
    });

    std::string out("VSB\0\0", kHeaderSize);
    PutInt(out, static_cast<std::int32_t>(script.m_blocks.size() + labels.size()));
    auto label = labels.begin();
    // The loop runs once past the last block so that labels naming the end are written; with 2
    // blocks, a label at index 2 follows block 1.
    for (std::size_t i = 0; i <= script.m_blocks.size(); ++i) {
        for (; label != labels.end() && label->first == static_cast<int>(i); ++label) {
            PutInt(out, kRecordLabel);
            PutString(out, *label->second);
        }
        if (i == script.m_blocks.size())
            break;
        const CScriptBlock& block = script.m_blocks[i];
        PutInt(out, kRecordBlock);
        PutString(out, block.Name());
        PutInt(out, block.Line());
        PutInt(out, static_cast<std::int32_t>(block.Params().size()));
        for (const auto& [name, value] : block.Params()) {
            PutString(out, name);
            PutString(out, value);
        }
    }
    return out;
}

} // namespace velmora
