// The process-wide settings store: the ini.* settings, the path roots and the command-line map.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>

namespace velmora {

// Reading a key as another type than it was stored with is a programming error, not bad input.
class CTypeMismatch : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class CDynamicVariables {
public:
    using StringMap = std::map<std::string, std::string>;

    void SetBool(const std::string& key, bool value) { m_values[key] = value; }
    void SetInt(const std::string& key, int value) { m_values[key] = value; }
    void SetString(const std::string& key, const std::string& value) { m_values[key] = value; }
    void SetStringMap(const std::string& key, const StringMap& value) { m_values[key] = value; }

    // Absent keys read as the neutral value; present keys of another type throw CTypeMismatch.
    std::string GetString(const std::string& key) const { return Get<std::string>(key); }
    int GetInt(const std::string& key) const { return Get<int>(key); }
    bool GetBool(const std::string& key) const { return Get<bool>(key); }
    StringMap GetStringMap(const std::string& key) const { return Get<StringMap>(key); }

    bool Has(const std::string& key) const { return m_values.count(key) != 0; }

    // The one store of the process, created on first use.
    static CDynamicVariables& Instance();
    static void Release();

private:
    using Value = std::variant<bool, int, std::string, StringMap>;

    template <typename T> T Get(const std::string& key) const {
        const auto it = m_values.find(key);
        if (it == m_values.end())
            return T{};
        if (const T* value = std::get_if<T>(&it->second))
            return *value;
        throw CTypeMismatch("settings key read with another type: " + key);
    }

    std::unordered_map<std::string, Value> m_values;
    static std::unique_ptr<CDynamicVariables> s_instance;
};

} // namespace velmora
