// The ini.* settings: their table, and reading system.ini into the settings store.
#pragma once

#include <string>
#include <vector>

namespace velmora {

class CDynamicVariables;
class CIni;

enum class ESettingType { Int, Bool, String };

struct CSettingKey {
    const char* storeKey;
    const char* iniKey;
    ESettingType type;
    const char* defaultValue; // nullptr: the key gets no default in the store
};

// The settings in the order they are stored; system.ini keys are read from section "WINDOWS".
const std::vector<CSettingKey>& SettingKeys();

// Stores the defaults, then every key's value from `ini`, and chooses the process character code.
void ApplySettings(const CIni& ini, CDynamicVariables& store);

// Reads "system.ini" through the archive-aware file layer (a missing file leaves every default) and applies it.
void ReadSettings(CDynamicVariables& store);

// ASCII letters to upper case; bytes of multibyte characters (high bit set) are left alone.
std::string AsciiUpper(std::string text);

} // namespace velmora
