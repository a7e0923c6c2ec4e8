// Writing and reading the game record.
#include "save/GameRecord.h"

#include "save/RecordVisitors.h"

namespace velmora {

void WriteGameRecord(CSerializer& serializer, const CGameRecord& record)
{
    CRecordWriter writer(serializer, record.displayTree);
    VisitGameRecord(record, writer);
}

bool ReadGameRecord(CSerializer& serializer, CGameRecord& outRecord, const CDisplayTreeReader& displayTreeReader,
                    CSaveError& outError)
{
    CRecordReader reader(serializer, displayTreeReader);
    VisitGameRecord(outRecord, reader);
    if (reader.Error()) {
        outError = reader.Error();
        return true;
    }
    return false;
}

} // namespace velmora
