// The var tag: dispatch and the operations on variables, strings and the engine's settings.
#include "variables/VarTag.h"

#include "file/DynamicVariables.h"
#include "file/TextConvert.h"
#include "variables/DecimalText.h"
#include "variables/VarTagOps.h"
#include "variables/VelmoraVariables.h"

#include <cstdint>
#include <string_view>

namespace velmora {

// Exactly kMaxVarStringBytes is still accepted. Without a report callback the message is skipped,
// but the refusal holds either way.
bool RefuseLongText(std::size_t length, CVarTagContext& context) {
    if (length <= kMaxVarStringBytes)
        return false;
    if (context.report)
        context.report(kVarStringTooLong);
    return true;
}

void CVarArgs::SetText(std::string_view value) const {
    if (!RefuseLongText(value.size(), context))
        context.variables.SetString(name, value);
}

namespace {

// Takes the std::string that Text returns, so parameters go straight to ParseDecimal; absent or
// non-numeric values read as 0.
std::int32_t Decimal(const std::string& text) {
    return ParseDecimal(text);
}

void OpVarExist(const CVarArgs& args) {
    CVelmoraVariables& variables = args.context.variables;
    const std::string target = args.Text("target");
    bool exists = false;
    // With local, only the innermost scope is searched, and no scope at all reads as absent;
    // otherwise Find searches the whole table. The stored result is 1 or 0.
    if (args.Flag("local")) {
        const CVelmoraVariables* scope = variables.InnermostScope();
        exists = scope && scope->Find(target) != nullptr;
    } else {
        exists = variables.Find(target) != nullptr;
    }
    variables.SetInteger(args.name, exists ? 1 : 0);
}

void OpDelete(const CVarArgs& args) {
    args.context.variables.Erase(args.name);
}

void OpArray(const CVarArgs& args) {
    // Only the size entry is written, as integer 0; element variables under the name are not
    // touched here.
    args.context.variables.SetInteger(args.name + ".size", 0);
}

void OpRandom(const CVarArgs& args) {
    const std::string* min = args.Find("min");
    const std::string* max = args.Find("max");
    // With neither bound, the raw generator value is stored. Exactly one bound, or max below min,
    // writes nothing and leaves the variable as it was.
    if (!min && !max) {
        args.context.variables.SetInteger(args.name, args.context.random());
        return;
    }
    if (!min || !max)
        return;
    const std::int64_t low = Decimal(*min);
    const std::int64_t high = Decimal(*max);
    if (high < low)
        return;
    // r % (high - low + 1) maps into the closed range: min 1 and max 6 with r 20 give 1 + 20 % 6 =
    // 3. The sum stays in 64 bits, since both bounds are int32.
    const std::int64_t r = args.context.random();
    args.context.variables.SetInteger(args.name, static_cast<std::int32_t>(low + r % (high - low + 1)));
}

void OpLength(const CVarArgs& args) {
    // Counts bytes, not characters, so a multibyte character adds more than one.
    args.context.variables.SetInteger(args.name, static_cast<std::int32_t>(args.Text("source").size()));
}

void OpFind(const CVarArgs& args) {
    // The result is a byte offset, -1 when absent; an empty string parameter is found at 0.
    const std::size_t at = args.Text("source").find(args.Text("string"));
    args.context.variables.SetInteger(args.name, at == std::string::npos ? -1 : static_cast<std::int32_t>(at));
}

void OpSubstr(const CVarArgs& args) {
    const std::string source = args.Text("source");
    const std::int64_t position = Decimal(args.Text("position"));
    const std::int64_t length = Decimal(args.Text("length"));
    // Both values fit in int32, so their 64-bit sum cannot overflow. Source "abcdef" with position
    // 2 and length 3 stores "cde"; position 4 and length 3 exceed the 6 bytes and only report.
    if (position < 0 || length < 0) {
        args.context.report("positionパラメータまたはlengthパラメータに負の値が設定されています。");
        return;
    }
    if (position + length > static_cast<std::int64_t>(source.size())) {
        args.context.report("positionパラメータとlengthパラメータの合計が、sourceパラメータの長さを超えています。");
        return;
    }
    args.context.variables.SetString(args.name, std::string_view(source).substr(static_cast<std::size_t>(position),
                                                                                static_cast<std::size_t>(length)));
}

void OpToUtf8(const CVarArgs& args) {
    // These conversions store through SetText, so the length limit applies; substr,
    // hmac_sha1_base64 and os store with SetString directly.
    args.SetText(SjisToUtf8(args.Text("source")));
}

void OpToSjis(const CVarArgs& args) {
    args.SetText(Utf8ToSjis(args.Text("source")));
}

void OpCharacterReference(const CVarArgs& args) {
    args.SetText(CharacterReferencesToUtf8(args.Text("source")));
}

void OpUrlEncode(const CVarArgs& args) {
    args.SetText(UrlEncode(args.Text("source")));
}

void OpUrlDecode(const CVarArgs& args) {
    args.SetText(UrlDecode(args.Text("source")));
}

void OpBase64(const CVarArgs& args) {
    args.SetText(Base64Encode(args.Text("source")));
}

void OpHmac(const CVarArgs& args) {
    args.context.variables.SetString(args.name, HmacSha1Base64(args.Text("message"), args.Text("key")));
}

void OpOs(const CVarArgs& args) {
    args.context.variables.SetString(args.name, "linux");
}

void OpScreenWidth(const CVarArgs& args) {
    args.context.variables.SetInteger(args.name, args.context.settings.GetInt("ini.Width"));
}

void OpScreenHeight(const CVarArgs& args) {
    args.context.variables.SetInteger(args.name, args.context.settings.GetInt("ini.Height"));
}

void OpExeParameter(const CVarArgs& args) {
    // Writes one string variable per application argument, named name.key. Nothing is cleared
    // first, so a key from an earlier run that is absent now keeps its value.
    for (const auto& [key, value] : args.context.settings.GetStringMap("ApplicationArguments"))
        args.context.variables.SetString(args.name + "." + key, value);
}

// Each operation carries the line it is listed on, which `velmora-tool tags` prints for it.
struct COperation {
    std::string_view name;
    CVarOperation run;
    const char* file;
    int line;
};

// Default arguments are evaluated at the call site, so __builtin_FILE and __builtin_LINE record
// each entry's own place in kOperations. consteval forces every entry to be built at compile time.
consteval COperation Op(std::string_view name, CVarOperation run, const char* file = __builtin_FILE(),
                        int line = __builtin_LINE()) {
    return {name, run, file, line};
}

// Keep in the documented order: the first name that matches runs.
constexpr COperation kOperations[] = {
    Op("var_exist", OpVarExist),
    Op("delete", OpDelete),
    Op("array", OpArray),
    Op("random", OpRandom),
    Op("length", OpLength),
    Op("find", OpFind),
    Op("substr", OpSubstr),
    Op("implode", OpImplode),
    Op("explode", OpExplode),
    Op("convert_encoding", OpConvertEncoding),
    Op("to_utf8", OpToUtf8),
    Op("to_sjis", OpToSjis),
    Op("character_reference_to_utf8", OpCharacterReference),
    Op("url_encode", OpUrlEncode),
    Op("url_decode", OpUrlDecode),
    Op("base64_encode", OpBase64),
    Op("hmac_sha1_base64", OpHmac),
    Op("date", OpDate),
    Op("unixtime", OpUnixtime),
    Op("os", OpOs),
    Op("screen_width", OpScreenWidth),
    Op("screen_height", OpScreenHeight),
    Op("file_exists", OpFileExists),
    Op("file_exist", OpFileExists),
    Op("file_update_time", OpFileUpdateTime),
    Op("file_crc", OpFileCrc),
    Op("get_exe_parameter", OpExeParameter),
};

} // namespace

void RunVarTag(const CVarParams& params, CVarTagContext& context) {
    const auto nameIt = params.find("name");
    // A missing name gives the empty string. args holds a reference to this local, so a CVarArgs
    // must not outlive this call.
    const std::string name = nameIt == params.end() ? std::string() : nameIt->second;
    // data takes precedence: when present, system is ignored and the text is stored, subject to
    // the length limit.
    if (const auto data = params.find("data"); data != params.end()) {
        if (!RefuseLongText(data->second.size(), context))
            context.variables.SetString(name, data->second);
        return;
    }
    const auto systemIt = params.find("system");
    if (systemIt == params.end())
        return;
    const CVarArgs args{params, context, name};
    // A linear scan in table order in which the first match runs. file_exists and file_exist are
    // two entries sharing OpFileExists, and both are listed by VarTagOperations.
    for (const COperation& operation : kOperations) {
        if (operation.name == systemIt->second) {
            operation.run(args);
            return;
        }
    }
    // Names not in the table go to the subsystem callback; without one they are dropped without a
    // message.
    if (context.subsystem)
        context.subsystem(systemIt->second);
}

std::vector<CVarTagOperation> VarTagOperations() {
    std::vector<CVarTagOperation> operations;
    // file stays valid after return because it points at the literal that __builtin_FILE produced.
    for (const COperation& operation : kOperations)
        operations.push_back({std::string(operation.name), operation.file, operation.line});
    return operations;
}

} // namespace velmora
