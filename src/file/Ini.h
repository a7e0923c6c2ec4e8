// Reader of settings texts in the system.ini format (sections, keys, values; multibyte aware).
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace velmora {

class CIni {
public:
    // Parses `text`, scanning multibyte characters by `charCode`; replaces anything loaded before.
    void Load(std::string_view text, int charCode);
    // Detects the text's encoding first: UTF-8 text is scanned as UTF-8, anything else as Shift_JIS.
    void LoadDetected(std::string_view text);

    std::string GetString(const std::string& section, const std::string& key) const;
    std::string GetString(const std::string& section, const std::string& key, const std::string& def) const;
    // Default when the key is absent or empty, else the value read with atoi.
    int GetInt(const std::string& section, const std::string& key, int def) const;
    bool GetBool(const std::string& section, const std::string& key, bool def) const;

    const std::map<std::string, std::map<std::string, std::string>>& Sections() const { return m_sections; }

private:
    const std::string* Find(const std::string& section, const std::string& key) const;

    std::map<std::string, std::map<std::string, std::string>> m_sections;
};

} // namespace velmora
