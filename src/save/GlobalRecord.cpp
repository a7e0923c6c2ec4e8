// Writing and reading saveg.dat and system.dat records.
#include "save/GlobalRecord.h"

#include "save/RecordVisitors.h"

namespace velmora {

// Writes the script count as a 32-bit integer, then each script's name and index set in the map's
// name order. The ReadValue below expects exactly this layout.
void WriteValue(CSerializer& s, const CReadTextRecord& record) {
    s.Write(static_cast<std::int32_t>(record.scripts.size()));
    for (const auto& [script, indexes] : record.scripts) {
        s.Write(script);
        WriteValue(s, indexes);
    }
}

bool ReadValue(CSerializer& s, CReadTextRecord& out) {
    std::size_t count = 0;
    // A count that fails here stops the read before any script is decoded. Like every ReadValue,
    // this function returns true on failure.
    if (serial::ReadCount(s, 8, count))
        return true;
    // Entries are gathered in a local record, so `out` is left unchanged when any entry runs
    // short. If a script name appears twice, its later entry replaces the earlier one.
    CReadTextRecord record;
    for (std::size_t i = 0; i < count; ++i) {
        std::string script;
        std::set<std::int32_t> indexes;
        if (s.Read(script) || ReadValue(s, indexes))
            return true;
        record.scripts[std::move(script)] = std::move(indexes);
    }
    out = std::move(record);
    return false;
}

CReadTextRecord ToReadTextRecord(const CAlreadyReadTable& table) {
    CReadTextRecord record;
    for (const auto& [script, set] : table) {
        // Scripts with no index read are left out, so the file never holds an empty set.
        const std::vector<std::int32_t> indexes = set.Indexes();
        if (!indexes.empty())
            record.scripts[script] = std::set<std::int32_t>(indexes.begin(), indexes.end());
    }
    return record;
}

std::size_t ApplyReadText(const CReadTextRecord& record, std::size_t bitBudget, CAlreadyReadTable& outTable) {
    // The fresh table replaces outTable as a whole. Any entry the engine had that the record does
    // not name is therefore cleared.
    CAlreadyReadTable table;
    std::size_t used = 0;
    std::size_t dropped = 0;
    for (const auto& [script, indexes] : record.scripts) {
        CReadSet& set = table[script];
        // `reserved` is the bit count this script's set already accounts for, and `used` is the
        // total over all scripts.
        std::size_t reserved = 0;
        for (const std::int32_t index : indexes) {
            if (index < 0)
                continue;
            // A set grows to half as much again as the highest index it holds.
            const std::size_t bits = static_cast<std::size_t>(index) + 1 + static_cast<std::size_t>(index) / 2;
            // `used - reserved + bits` is the total if this set grew to `bits`. Example with a
            // budget of 20: index 4 needs 4+1+2=7 bits, so used becomes 7. Index 10 needs
            // 10+1+5=16, and 7-7+16=16 fits. Index 14 needs 22, and 16-16+22=22 is over the
            // budget, so it is dropped. Negative indexes are skipped and not counted as dropped.
            if (bits > reserved && used - reserved + bits > bitBudget) {
                ++dropped;
                continue;
            }
            if (bits > reserved) {
                used += bits - reserved;
                reserved = bits;
            }
            set.Insert(index);
        }
    }
    outTable = std::move(table);
    return dropped;
}

namespace {

template <class Record, class Visit>
bool ReadStrict(CSerializer& s, Record& record, Visit visit, CSaveError& outError) {
    // After the first error the reader's Member calls return early, so the visit ends without
    // reading further. Members read before the error stay in `record`, which is the caller's
    // outRecord.
    CRecordReader reader(s);
    visit(record, reader);
    if (reader.Error()) {
        outError = reader.Error();
        return true;
    }
    return false;
}

} // namespace

void WriteGlobalRecord(CSerializer& serializer, const CGlobalRecord& record) {
    // These records have no display tree, so the writer's DisplayTree calls write nothing.
    CRecordWriter writer(serializer, nullptr);
    VisitGlobalRecord(record, writer);
}

void WriteSystemRecord(CSerializer& serializer, const CSystemRecord& record) {
    CRecordWriter writer(serializer, nullptr);
    VisitSystemRecord(record, writer);
}

bool ReadGlobalRecord(CSerializer& serializer, CGlobalRecord& outRecord, CSaveError& outError) {
    // The lambda fixes the visitor type to CRecordReader, which lets ReadStrict stay generic over
    // the record type.
    return ReadStrict(
        serializer, outRecord, [](CGlobalRecord& r, CRecordReader& v) { VisitGlobalRecord(r, v); }, outError);
}

bool ReadSystemRecord(CSerializer& serializer, CSystemRecord& outRecord, CSaveError& outError) {
    return ReadStrict(
        serializer, outRecord, [](CSystemRecord& r, CRecordReader& v) { VisitSystemRecord(r, v); }, outError);
}

} // namespace velmora
