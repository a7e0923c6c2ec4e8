// CVelmoraParser: the compile step of the scenario language.
#include "script/VelmoraParser.h"

#include "file/CharCode.h"
#include "file/TextConvert.h"
#include "platform/MemoryPrefault.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace velmora {

namespace {

// Messages are kept here in UTF-8 and converted to the script's character code when reported.
constexpr std::string_view kNoTagSettings =
    "スクリプト内にラインタグを見つけましたが、タグ設定ファイルが見つからないため、無視されます。";
constexpr std::string_view kMissingTagSetting =
    "スクリプト内にラインタグを見つけましたが、"
    "タグ設定ファイルに該当のタグの設定が見つからないか、不足しているため、無視されます。";
constexpr std::string_view kBadScpMode = "&scpsupport modeパラメータが不正です。";
constexpr std::string_view kUnknownDirectiveHead = "未知のプリプロセッサ ";
constexpr std::string_view kUnknownDirectiveTail = " が見つかりました。無視されます。";
constexpr std::string_view kElseIfWithoutIf = "elseif に対応する if が見つかりません。";
constexpr std::string_view kElseIfAfterElse = "else の次に elseif がきています。";
constexpr std::string_view kElseWithoutIf = "else に対応する if が見つかりません。";
constexpr std::string_view kElseAfterElse = "else の次に else がきています。";
constexpr std::string_view kEndIfWithoutIf = "/if に対応する if が見つかりません。";
constexpr std::string_view kEndLoopWithoutLoop = "/loop に対応する loop が見つかりません。";
constexpr std::string_view kIfWithoutEndIf =
    "if に対応する /if が見つかりません。スクリプトの終わりまでを if の中とみなします。";
constexpr std::string_view kLoopWithoutEndLoop =
    "loop に対応する /loop が見つかりません。スクリプトの終わりまでを loop の中とみなします。";
// The closing text of a lua tag's raw body; EmitTag reads everything up to it into the block's
// "script" parameter.
constexpr std::string_view kLuaClose = "[/lua]";

// The bytes that usually begin a block ("[", newline, "@"), counted sixteen at a time in the compiler's vectors:
// each lane counts its hits and the lanes are summed before one can overflow.
std::size_t CountBlockStarts(std::string_view text) {
    typedef unsigned char TBytes __attribute__((vector_size(16)));
    std::size_t count = 0;
    std::size_t i = 0;
    while (i + sizeof(TBytes) <= text.size()) {
        TBytes lanes = {};
        // A set of lanes takes at most 255 chunks, because each chunk adds at most one to a lane
        // and 255 is the most a byte lane holds. The outer loop then empties the lanes into count
        // and starts again.
        for (int round = 0; round < 255 && i + sizeof(TBytes) <= text.size(); ++round, i += sizeof(TBytes)) {
            TBytes bytes;
            std::memcpy(&bytes, text.data() + i, sizeof bytes);
            // A comparison gives -1 in each lane that matches.
            lanes -= reinterpret_cast<TBytes>((bytes == '[') | (bytes == '\n') | (bytes == '@'));
        }
        // The sixteen lane totals are summed. A 40-byte text takes two vector chunks and leaves
        // its last 8 bytes to the loop below.
        for (std::size_t lane = 0; lane < sizeof(TBytes); ++lane)
            count += lanes[lane];
    }
    // Bytes after the last whole chunk are counted one at a time, so the total matches a plain
    // scan.
    for (; i < text.size(); ++i)
        count += text[i] == '[' || text[i] == '\n' || text[i] == '@';
    return count;
}

// A map of one parameter, allocated at its final size.
CScriptParser::CParams OneParam(std::string_view name, std::string value) {
    CScriptParser::CParams::sequence_type sequence;
    sequence.reserve(1);
    sequence.emplace_back(std::string(name), std::move(value));
    CScriptParser::CParams params;
    // A single element is already sorted and unique, so the flat map adopts the vector as it is,
    // with no insert or sort.
    params.adopt_sequence(boost::container::ordered_unique_range, std::move(sequence));
    return params;
}

// An empty map with room for the hidden index that a later tag adds.
CScriptParser::CParams RoomForIndex() {
    CScriptParser::CParams params;
    // One reserved slot lets SetHiddenIndex add the index later without growing the map.
    params.reserve(1);
    return params;
}

// Null means the parameter was not given, which the directives treat differently from an empty
// value.
const std::string* Find(const CScriptParser::CParams& params, std::string_view name) {
    const auto it = params.find(name);
    return it == params.end() ? nullptr : &it->second;
}

} // namespace

CVelmoraParser::CVelmoraParser(int charCode, std::shared_ptr<const CIni> tagSettings)
    : CScriptParser(charCode), m_tagSettings(std::move(tagSettings)) {
    AddTagStart('[', ']');
    AddOneCharCommand('@');
    // At first only "*" is a line command, and OnLineCommand turns it into a label. &linetag
    // resets to this before it adds its prefix.
    ResetLineCommands("*");
    SetLettersStartLineTags(true);
    SetEscapeChar('\\');
    AddLineComment("//");
    AddLineComment(";");
    AddBlockComment("/*", "*/");
}

CParsedScript CVelmoraParser::TakeResult() {
    // Unclosed ifs and loops are patched and warned about first, so their warnings are among those
    // moved out below.
    CloseOpenBlocks();
    CParsedScript result = std::move(m_result);
    result.m_warnings = std::move(Warnings());
    // Both are reset so the parser is empty after the result leaves. The warnings are cleared
    // because a moved-from vector is valid but not known to be empty.
    m_result = {};
    Warnings().clear();
    return result;
}

CParsedScript CVelmoraParser::ParseText(std::string_view text, int charCode, std::shared_ptr<const CIni> tagSettings,
                                        IWarningSink* sink) {
    CVelmoraParser parser(charCode, std::move(tagSettings));
    parser.SetWarningSink(sink);
    // Most blocks start at a bracket, an "@" or a line, so their count bounds the block count closely enough to
    // spare the block vector its reallocations on large scripts. The vector's pages are taken in one request: they
    // are about to be filled, and taking them a fault at a time cost a large script's parse a fifth of its time.
    std::vector<CScriptBlock>& blocks = parser.m_result.m_blocks;
    blocks.reserve(CountBlockStarts(text));
    PrefaultForWriting(blocks.data(), blocks.capacity() * sizeof(CScriptBlock));
    parser.SetTextView(text);
    parser.Parse();
    return parser.TakeResult();
}

void CVelmoraParser::WarnText(std::string_view utf8Message, int line) {
    // A negative line, the default, reports without a line number.
    const std::string text = CharCode() == kCharCodeUtf8 ? std::string(utf8Message) : FromUtf8(utf8Message, CharCode());
    if (line < 0)
        Warning(text);
    else
        Warning(line, text);
}

void CVelmoraParser::CloseOpenBlocks() {
    // Innermost first, as the closing tags would have come; every open branch and exit goes to the end.
    const int end = Next();
    while (!m_ifStack.empty()) {
        WarnText(kIfWithoutEndIf, m_ifLines.back());
        EndIf();
    }
    while (!m_loopStack.empty()) {
        const int loop = m_loopStack.back();
        // The loop stack holds block indexes, not lines, so the warning's line comes from the loop
        // block.
        WarnText(kLoopWithoutEndLoop, m_result.m_blocks[static_cast<std::size_t>(loop)].Line());
        // An unclosed loop gets no backward jump, and its loop block exits to the end of the
        // script.
        SetHiddenIndex(loop, end);
        m_loopStack.pop_back();
    }
}

void CVelmoraParser::Push(std::string name, CParams params, int line) {
    m_result.m_blocks.emplace_back(std::move(name), std::move(params), line);
}

void CVelmoraParser::PushHiddenJump(int target) {
    Push(std::string(kHiddenGoto), target >= 0 ? OneParam(kHiddenIndex, std::to_string(target)) : RoomForIndex(), 0);
}

void CVelmoraParser::SetHiddenIndex(int block, int target) {
    // Out-of-range block numbers are ignored. The target is stored as decimal text and may equal
    // Next(), one past the last block.
    if (block >= 0 && block < Next())
        m_result.m_blocks[static_cast<std::size_t>(block)].SetParam(kHiddenIndex, std::to_string(target));
}

void CVelmoraParser::OnOneCharCommand(char command) {
    Push(std::string(1, command), {}, Line());
}

void CVelmoraParser::OnTag(std::string name, CParams params) {
    EmitTag(std::move(name), std::move(params));
}

void CVelmoraParser::OnLineCommand(std::string_view command, std::string name, CItems items) {
    if (command == "*") {
        // A label maps to the index of the next block, so a jump runs the first block after the
        // label line. A repeated label name keeps the later position.
        m_result.m_labels[name] = Next();
        return;
    }
    OnLineTag(std::move(name), std::move(items));
}

// A line tag's items become named parameters through the section of "tag.ini" named after the tag.
void CVelmoraParser::OnLineTag(std::string name, CItems items) {
    if (name.empty())
        return;
    CParams params;
    if (!items.empty()) {
        // Without tag settings, a line tag with items is dropped whole. One with no items still
        // becomes a tag without parameters.
        if (!m_tagSettings) {
            WarnText(kNoTagSettings);
            return;
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Item i is named by key i of the tag's section. Items a and b of tag bg, with keys
            // 0=file and 1=time, give file=a and time=b. A missing key drops the whole tag, and
            // two items mapped to one key keep the later value.
            std::string key = m_tagSettings->GetString(name, std::to_string(i));
            if (key.empty()) {
                WarnText(kMissingTagSetting);
                return;
            }
            params[std::move(key)] = std::move(items[i]);
        }
    }
    EmitTag(std::move(name), std::move(params));
}

void CVelmoraParser::OnText(std::string text) {
    // Plain text becomes a print block whose only parameter holds the text.
    Push(std::string(kPrintTag), OneParam(kPrintData, std::move(text)), Line());
}

void CVelmoraParser::OnBlankLine() {
    // The snippet set by &autoinsert is parsed as script text at this point.
    ParseSnippet(m_blankLineText);
}

void CVelmoraParser::OnLineHead() {
    ParseSnippet(m_lineHeadText);
}

void CVelmoraParser::OnLineEnd(std::string_view lastChar) {
    // The entry for the line's last character is tried first, then the entry under the empty key.
    // The lineend snippet runs after either, or alone.
    auto entry = m_lineEndByChar.end();
    if (!lastChar.empty())
        entry = m_lineEndByChar.find(std::string(lastChar));
    if (entry == m_lineEndByChar.end())
        entry = m_lineEndByChar.find(std::string());
    if (entry != m_lineEndByChar.end()) {
        const std::string text = entry->second; // the snippet may change the table
        ParseSnippet(text);
    }
    ParseSnippet(m_lineEndText);
}

void CVelmoraParser::EmitTag(std::string name, CParams params) {
    const std::string_view tag = name;
    if (tag.starts_with('&')) {
        Directive(name, params);
        return;
    }
    // The control tags go to the structure builders, which record block indexes for the hidden
    // jumps.
    if (tag == "if")
        return If(std::move(params));
    if (tag == "elseif")
        return ElseIf(std::move(params));
    if (tag == "else")
        return Else();
    if (tag == "/if")
        return EndIf();
    if (tag == "loop")
        return Loop(std::move(params));
    if (tag == "/loop")
        return EndLoop();
    if (tag == "lua") {
        // The tag's own line is taken before ReadRawUntil reads the body.
        const int line = Line();
        params["script"] = ReadRawUntil(kLuaClose);
        Push(std::move(name), std::move(params), line);
        return;
    }
    Push(std::move(name), std::move(params), Line());
}

void CVelmoraParser::Directive(const std::string& name, const CParams& params) {
    if (name == "&linetag") {
        const std::string* allow = Find(params, "allow");
        const std::string* prefix = Find(params, "prefix");
        // allow counts as on when it parses to a nonzero number. A missing or non-numeric allow
        // turns line tags off.
        const bool allowed = allow && std::atoi(allow->c_str()) != 0;
        ResetLineCommands("*");
        if (allowed && prefix && !prefix->empty()) {
            // Only the prefix's first character is kept, measured in the script's character code
            // so that a multibyte character stays whole.
            AddLineCommand(std::string_view(*prefix).substr(0, CharLength(*prefix, 0, CharCode())));
            SetLettersStartLineTags(false);
        } else {
            SetLettersStartLineTags(allowed);
        }
    } else if (name == "&scpsupport") {
        const std::string* mode = Find(params, "mode");
        // No parameters at all, or mode=init, clears every line-end entry.
        if (params.empty() || (mode && *mode == "init")) {
            m_lineEndByChar.clear();
        } else if (mode && (*mode == "add" || *mode == "addsp")) {
            const std::string command = Find(params, "command") ? *Find(params, "command") : std::string();
            const std::string* character = Find(params, "char");
            // add and addsp both append to the entry for char, or to the empty key when char is
            // missing. Command l appends "[l]", so two such adds give "[l][l]". A command starting
            // with "@" appends only "@".
            m_lineEndByChar[character ? *character : std::string()] +=
                command.starts_with('@') ? "@" : "[" + command + "]";
        } else {
            // Any other mode only warns. This includes a missing mode when other parameters are
            // given.
            WarnText(kBadScpMode);
        }
    } else if (name == "&autoinsert") {
        const std::string* target = Find(params, "target");
        const std::string* command = Find(params, "command");
        std::string text = command ? *command : std::string();
        // Without a target nothing changes. A missing command empties the chosen snippet, and an
        // unknown target is ignored.
        if (!target)
            return;
        if (*target == "blankline")
            m_blankLineText = std::move(text);
        else if (*target == "linehead")
            m_lineHeadText = std::move(text);
        else if (*target == "lineend")
            m_lineEndText = std::move(text);
    } else {
        const auto convert = [&](std::string_view text) {
            return CharCode() == kCharCodeUtf8 ? std::string(text) : FromUtf8(text, CharCode());
        };
        // The name is inserted as written, and only the fixed text is converted.
        Warning(convert(kUnknownDirectiveHead) + name + convert(kUnknownDirectiveTail));
    }
}

void CVelmoraParser::If(CParams params) {
    // The if block's index is where its false-branch target is written. For if A elseif B else C
    // /if, with one block per text, the blocks are 0 if, 1 A, 2 jump, 3 elseif, 4 B, 5 jump, 6 C.
    // The if gets 3, the elseif 6, and both jumps 7.
    m_ifStack.push_back(Next());
    m_ifLines.push_back(Line());
    // Each if keeps its own list of jumps that leave finished branches; /if patches them together.
    m_endJumps.emplace_back();
    Push("if", std::move(params), Line());
}

void CVelmoraParser::ElseIf(CParams params) {
    if (m_ifStack.empty())
        return WarnText(kElseIfWithoutIf);
    // -1 on the stack marks an if whose else was already seen.
    if (m_ifStack.back() == -1)
        return WarnText(kElseIfAfterElse);
    const int jump = Next();
    m_endJumps.back().push_back(jump);
    PushHiddenJump(-1); // patched at /if
    // The condition block before the new jump now skips to jump + 1, this elseif, which becomes
    // the block to patch next.
    SetHiddenIndex(m_ifStack.back(), jump + 1);
    m_ifStack.back() = jump + 1;
    Push("elseif", std::move(params), Line());
}

void CVelmoraParser::Else() {
    if (m_ifStack.empty())
        return WarnText(kElseWithoutIf);
    if (m_ifStack.back() == -1)
        return WarnText(kElseAfterElse);
    const int jump = Next();
    m_endJumps.back().push_back(jump);
    PushHiddenJump(-1); // patched at /if
    // Else pushes only the jump, so its body starts at jump + 1. The last condition block goes
    // there when false, and -1 records that no condition is left to patch.
    SetHiddenIndex(m_ifStack.back(), jump + 1);
    m_ifStack.back() = -1;
}

void CVelmoraParser::EndIf() {
    if (m_ifStack.empty())
        return WarnText(kEndIfWithoutIf);
    const int end = Next();
    // With no else, the last condition block skips past /if when false.
    if (m_ifStack.back() != -1)
        SetHiddenIndex(m_ifStack.back(), end);
    for (const int jump : m_endJumps.back())
        SetHiddenIndex(jump, end);
    m_ifStack.pop_back();
    m_ifLines.pop_back();
    m_endJumps.pop_back();
}

void CVelmoraParser::Loop(CParams params) {
    m_loopStack.push_back(Next());
    Push("loop", std::move(params), Line());
}

void CVelmoraParser::EndLoop() {
    if (m_loopStack.empty())
        return WarnText(kEndLoopWithoutLoop);
    // For loop X /loop the blocks are 0 loop, 1 X, 2 jump back to 0. The loop block gets 3, the
    // first block after the loop.
    const int jump = Next();
    PushHiddenJump(m_loopStack.back());
    SetHiddenIndex(m_loopStack.back(), jump + 1);
    m_loopStack.pop_back();
}

} // namespace velmora
