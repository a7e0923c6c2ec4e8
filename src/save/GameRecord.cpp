// Writing and reading the game record.
#include "save/GameRecord.h"

#include "save/RecordVisitors.h"

namespace velmora {

void WriteGameRecord(CSerializer& serializer, const CGameRecord& record) {
    // The writer gets the display tree pointer so that the DisplayTree visit can write it.
    CRecordWriter writer(serializer, record.displayTree);
    VisitGameRecord(record, writer);
}

bool ReadGameRecord(CSerializer& serializer, CGameRecord& outRecord, CSaveError& outError) {
    CRecordReader reader(serializer);
    VisitGameRecord(outRecord, reader);
    // As the header states, true means failure, and the record may be partly filled.
    if (reader.Error()) {
        outError = reader.Error();
        return true;
    }
    return false;
}

} // namespace velmora
