// The already-read table: for each script, the block indexes executed at least once.
#pragma once

#include "file/StringHash.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

// A set of block indexes kept as bits; scripts are dense, so this stays small and needs no hashing per block.
class CReadSet {
public:
    bool Contains(std::int32_t index) const {
        return index >= 0 && static_cast<std::size_t>(index) < m_bits.size() && m_bits[static_cast<std::size_t>(index)];
    }
    void Insert(std::int32_t index) {
        if (index < 0)
            return;
        const auto at = static_cast<std::size_t>(index);
        if (at >= m_bits.size())
            m_bits.resize(at + 1 + at / 2, false);
        m_bits[at] = true;
    }
    std::vector<std::int32_t> Indexes() const {
        std::vector<std::int32_t> out;
        for (std::size_t i = 0; i < m_bits.size(); ++i)
            if (m_bits[i])
                out.push_back(static_cast<std::int32_t>(i));
        return out;
    }

private:
    std::vector<bool> m_bits;
};

using CAlreadyReadTable = std::unordered_map<std::string, CReadSet, CStringHasher, std::equal_to<>>;

} // namespace velmora
