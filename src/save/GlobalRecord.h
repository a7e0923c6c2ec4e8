// The records of the two global files: saveg.dat (the read-text record and the "g." variables) and system.dat
// (the "s." variables).
#pragma once

#include "file/Serializer.h"
#include "save/SaveProblem.h"
#include "script/AlreadyRead.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace velmora {

// Script name -> indexes of the blocks already executed: a count, then per script its name and the set.
struct CReadTextRecord {
    std::map<std::string, std::set<std::int32_t>> scripts;
    bool operator==(const CReadTextRecord&) const = default;
};
void WriteValue(CSerializer& s, const CReadTextRecord& record);
[[nodiscard]] bool ReadValue(CSerializer& s, CReadTextRecord& out);

// The engine's already-read table in its saved form, and back. Each index reserves a bit up to it, so the indexes
// of a damaged file could ask for any amount of memory: at most `bitBudget` bits are reserved in all, and indexes
// beyond that are dropped (their count is returned).
CReadTextRecord ToReadTextRecord(const CAlreadyReadTable& table);
std::size_t ApplyReadText(const CReadTextRecord& record, std::size_t bitBudget, CAlreadyReadTable& outTable);

struct CGlobalRecord {
    CReadTextRecord readText;
    std::map<std::string, std::string> globals;
};

struct CSystemRecord {
    std::map<std::string, std::string> system;
};

template <class Record, class Visitor> void VisitGlobalRecord(Record& r, Visitor& v) {
    v.Member(1, "readText", r.readText);
    v.Member(2, "globals", r.globals);
}

template <class Record, class Visitor> void VisitSystemRecord(Record& r, Visitor& v) {
    v.Member(1, "system", r.system);
}

void WriteGlobalRecord(CSerializer& serializer, const CGlobalRecord& record);
void WriteSystemRecord(CSerializer& serializer, const CSystemRecord& record);
// Strict as the game record's reader: true when a value runs past the end of the data.
[[nodiscard]] bool ReadGlobalRecord(CSerializer& serializer, CGlobalRecord& outRecord, CSaveError& outError);
[[nodiscard]] bool ReadSystemRecord(CSerializer& serializer, CSystemRecord& outRecord, CSaveError& outError);

} // namespace velmora
