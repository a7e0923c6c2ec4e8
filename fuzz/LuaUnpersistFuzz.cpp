// libFuzzer target: any bytes given to pluto.unpersist as they are, and sealed both ways (checksum and signature)
// so that the reader behind the seal sees them too. Only a Lua error may come of it.
#include "lua/Lua.h"

#include <nettle/hmac.h>
#include <zlib.h>

#include <cstdint>
#include <string>

namespace {

using namespace velmora;

constexpr char kKey[] = "fuzz key";

class CBlobFiles : public ILuaFiles {
public:
    bool Exists(const std::string&) override { return true; }
    bool Read(const std::string&, std::string& outBytes) override {
        outBytes = blob;
        return false;
    }
    void SetAlias(const std::string&, const std::string&) override {}

    std::string blob;
};

std::string Sealed(const std::string& body, bool signedForCode) {
    std::string out = std::string("VLPS\x01", 5) + (signedForCode ? '\x01' : '\x00') + body;
    if (signedForCode) {
        hmac_sha256_ctx context;
        hmac_sha256_set_key(&context, sizeof kKey - 1, reinterpret_cast<const std::uint8_t*>(kKey));
        hmac_sha256_update(&context, out.size(), reinterpret_cast<const std::uint8_t*>(out.data()));
        std::string digest(SHA256_DIGEST_SIZE, '\0');
        hmac_sha256_digest(&context, SHA256_DIGEST_SIZE, reinterpret_cast<std::uint8_t*>(digest.data()));
        return out + digest;
    }
    const auto crc = static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(out.data()), out.size()));
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CBlobFiles files;
    static CLua* lua = [] {
        CLuaServices services;
        services.files = &files;
        auto* host = new CLua(services, CLuaState::CLimits{std::size_t{64} << 20, 1'000'000, 5'000});
        host->SetPersistKey(kKey);
        return host;
    }();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // A value that comes back is persisted again (never called), which walks whatever unpersist built.
    static const std::string kTry = "local ok, v = pcall(pluto.unpersist, {}, (...):file('blob'))\n"
                                    "if ok then pluto.persist({}, v) end";
    for (const std::string& blob : {bytes, Sealed(bytes, false), Sealed(bytes, true)}) {
        files.blob = blob;
        if (lua->RunString(kTry))
            __builtin_trap(); // pcall catches every error unpersist may raise
    }
    return 0;
}
