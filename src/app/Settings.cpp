// Reading system.ini into the settings store.
#include "app/Settings.h"

#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/Ini.h"
#include "file/VelmoraPackFile.h"

#include <cstdlib>

namespace velmora {

namespace {
// The one system.ini section that ApplySettings reads every key from.
const char* const kSection = "WINDOWS";
} // namespace

// The table is built once, on the first call, and shared by every later call. ApplySettings walks
// it in this order. The string "ini.Charset" is matched there by its store key, so renaming that
// entry would stop it from being upper-cased.
const std::vector<CSettingKey>& SettingKeys() {
    static const std::vector<CSettingKey> kKeys = {
        {"ini.Width", "WIDTH", ESettingType::Int, "800"},
        {"ini.Height", "HEIGHT", ESettingType::Int, "600"},
        {"ini.SideCut", "SIDECUT", ESettingType::Bool, "0"},
        {"ini.SidePicture", "SIDE_PICTURE", ESettingType::String, ""},
        {"ini.SurfaceCacheSize", "SURFACE_CACHE_SIZE", ESettingType::Int, "0"},
        {"ini.SurfaceMemory", "SURFACE_MEMORY", ESettingType::Int, "0"},
        {"ini.FontCacheSize", "FONT_CACHE_SIZE", ESettingType::Int, nullptr},
        {"ini.Boot", "BOOT", ESettingType::String, "main.iet"},
        {"ini.Charset", "CHARSET", ESettingType::String, "SHIFT_JIS"},
        {"ini.DebugMode", "DEBUG_MODE", ESettingType::Int, "0"},
        {"ini.DebugLevel", "DEBUG_LEVEL", ESettingType::Int, "0"},
        {"ini.DebugServerAddress", "DEBUG_SERVER_ADDRESS", ESettingType::String, "127.0.0.1"},
        {"ini.ScreenSaver", "SCREEN_SAVER", ESettingType::Bool, "0"},
        {"ini.ScreenSaverTitle", "SCREEN_SAVER_TITLE", ESettingType::String, ""},
        {"ini.SavePath", "SAVEPATH", ESettingType::String, ""},
        {"ini.SavePathCSIDL", "SAVEPATH_CSIDL", ESettingType::Int, "-1"},
        {"ini.Frameless", "FRAMELESS", ESettingType::Bool, "0"},
        {"ini.Resizable", "RESIZABLE", ESettingType::Bool, "0"},
        {"ini.FixedAspectRatio", "FIXED_ASPECT_RATIO", ESettingType::Bool, "0"},
        {"ini.ForceSoftwareRender", "FORCE_SOFTWARE_RENDER", ESettingType::Bool, "0"},
        {"ini.Renderer", "RENDERER", ESettingType::String, ""},
        {"ini.DialogFace", "DIALOG_FACE", ESettingType::String, ""},
        {"ini.DialogFontSize", "DIALOG_FONT_SIZE", ESettingType::Int, "20"},
        {"ini.DialogTitleSize", "DIALOG_TITLE_SIZE", ESettingType::Int, "22"},
        {"ini.DialogColor", "DIALOG_COLOR", ESettingType::String, "0xF0202838"},
        {"ini.DialogTextColor", "DIALOG_TEXT_COLOR", ESettingType::String, "0xFFFFFF"},
        {"ini.DialogAccentColor", "DIALOG_ACCENT_COLOR", ESettingType::String, "0x5878C0"},
        {"ini.DialogFieldColor", "DIALOG_FIELD_COLOR", ESettingType::String, "0xFFFFFF"},
        {"ini.DialogFieldTextColor", "DIALOG_FIELD_TEXT_COLOR", ESettingType::String, "0x202020"},
    };
    return kKeys;
}

// Only bytes from 'a' to 'z' change. A byte with the high bit set lies outside that range whether
// char is signed or not, so it is kept. For example, "utf-8" becomes "UTF-8".
std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The first pass stores every default. The second pass can then pass the stored value as the
// fallback when the ini lacks a key.
void ApplySettings(const CIni& ini, CDynamicVariables& store) {
    for (const CSettingKey& key : SettingKeys()) {
        // A key with a null default, such as FONT_CACHE_SIZE, gets no value in this pass.
        if (!key.defaultValue)
            continue;
        switch (key.type) {
        case ESettingType::Int:
            // The default text is parsed with atoi, so "-1" gives -1 and "800" gives 800.
            store.SetInt(key.storeKey, std::atoi(key.defaultValue));
            break;
        case ESettingType::Bool:
            // A Bool default is read as a number: any nonzero value is true.
            store.SetBool(key.storeKey, std::atoi(key.defaultValue) != 0);
            break;
        case ESettingType::String:
            store.SetString(key.storeKey, key.defaultValue);
            break;
        }
    }
    // Each key, including one with no default, is read from the ini. The store's current value is
    // the fallback, so a missing key leaves it unchanged.
    for (const CSettingKey& key : SettingKeys()) {
        switch (key.type) {
        case ESettingType::Int:
            store.SetInt(key.storeKey, ini.GetInt(kSection, key.iniKey, store.GetInt(key.storeKey)));
            break;
        case ESettingType::Bool:
            store.SetBool(key.storeKey, ini.GetBool(kSection, key.iniKey, store.GetBool(key.storeKey)));
            break;
        case ESettingType::String: {
            std::string value = ini.GetString(kSection, key.iniKey, store.GetString(key.storeKey));
            // The charset is upper-cased so that "utf-8" or "Utf-8" written in system.ini still
            // matches the test below.
            if (std::string(key.storeKey) == "ini.Charset")
                value = AsciiUpper(value);
            store.SetString(key.storeKey, value);
            break;
        }
        }
    }
    // Only the exact text "UTF-8" (after upper-casing) selects UTF-8. The default "SHIFT_JIS",
    // "UTF8" or any other value selects Shift JIS.
    SetProcessCharCode(store.GetString("ini.Charset") == "UTF-8" ? kCharCodeUtf8 : kCharCodeShiftJis);
}

void ReadSettings(CDynamicVariables& store) {
    CIni ini;
    CMemory text;
    // ReadWholeFile returns false on success. When it fails, ini stays empty, and every lookup in
    // ApplySettings falls back to the defaults.
    if (!ReadWholeFile("system.ini", text))
        ini.LoadDetected(text.View());
    ApplySettings(ini, store);
}

} // namespace velmora
