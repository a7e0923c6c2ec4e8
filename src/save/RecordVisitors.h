// Visitors over a record's member list: one writes each member behind its key, one reads each member present and
// notes a value that runs past the end of the data. Records are read from keyed or legacy streams only: the
// readers of some nested objects look for keys their writers never write, which only a key table can answer.
#pragma once

#include "file/Serializer.h"
#include "save/SaveProblem.h"

#include <cstdint>
#include <memory>
#include <set>

namespace velmora {

class CRecordWriter {
public:
    CRecordWriter(CSerializer& serializer, const ISerializable* displayTree)
        : m_s(serializer), m_displayTree(displayTree) {}
    template <class T> void Member(std::int32_t key, const char*, const T& value) { m_s.Put(key, value); }
    template <class T> void Optional(std::int32_t key, const char* name, bool present, const T& value) {
        if (present)
            Member(key, name, value);
    }
    void DisplayTree(std::int32_t key) {
        if (!m_displayTree)
            return;
        m_s.BeginField(key);
        m_s.WriteObject(*m_displayTree);
    }
    template <class T> void Backlog(std::int32_t key, const std::shared_ptr<T>& backlog) {
        if (backlog)
            m_s.Put(key, *backlog);
    }

private:
    CSerializer& m_s;
    const ISerializable* m_displayTree;
};

class CRecordReader {
public:
    explicit CRecordReader(CSerializer& serializer) : m_s(serializer) {}
    template <class T> void Member(std::int32_t key, const char*, T& value) {
        if (m_error || m_s.SeekField(key))
            return;
        m_present.insert(key);
        if (ReadValue(m_s, value))
            m_error = {ESaveProblem::kMemberTooShort, 0, key};
    }
    template <class T> void Optional(std::int32_t key, const char* name, bool present, T& value) {
        if (present)
            Member(key, name, value);
    }
    // The display tree is read into the engine's own tree once the whole record is known to be sound.
    void DisplayTree(std::int32_t) {}
    template <class T> void Backlog(std::int32_t key, std::shared_ptr<T>& backlog) {
        if (m_error || m_s.SeekField(key))
            return;
        m_present.insert(key);
        auto loaded = std::make_shared<T>();
        m_s.ReadObject(*loaded);
        backlog = std::move(loaded);
    }

    const CSaveError& Error() const { return m_error; }
    bool IsPresent(std::int32_t key) const { return m_present.count(key) != 0; }

private:
    CSerializer& m_s;
    CSaveError m_error;
    std::set<std::int32_t> m_present;
};

} // namespace velmora
