// CVelmora: file access for scripts and tags.
#include "script/Velmora.h"

#include "file/CharCode.h"
#include "file/TextConvert.h"

#include <fstream>
#include <iterator>

namespace velmora {

bool CVelmora::FileOpens(const std::string& name) const
{
    std::string bytes;
    if (name.empty())
        return false;
    std::ifstream file(ToUtf8(name, GetProcessCharCode()), std::ios::binary);
    return file.is_open();
}

bool CVelmora::ReadFile(const std::string& name, std::string& outBytes) const
{
    if (name.empty())
        return true;
    std::ifstream file(ToUtf8(name, GetProcessCharCode()), std::ios::binary);
    if (!file)
        return true;
    outBytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return file.bad();
}

void CVelmora::ClearFileCaches() {}

} // namespace velmora
