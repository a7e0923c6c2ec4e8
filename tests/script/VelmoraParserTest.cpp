// Script snippets and the blocks, labels and warnings they compile to.
#include "ScriptDump.h"

#include "file/CharCode.h"
#include "script/ScriptLoader.h"
#include "script/VelmoraParser.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::DumpBlocks;
using test::DumpLabels;
using test::DumpWarnings;

// One snippet: the script text, the expected DumpBlocks form, and the expected DumpWarnings form,
// where "" means none.
struct CSnippetCase {
    const char* script;
    const char* blocks;
    const char* warnings;
};

CParsedScript ParseUtf8(const std::string& script, std::shared_ptr<const CIni> tagSettings = nullptr) {
    return CVelmoraParser::ParseText(script, kCharCodeUtf8, std::move(tagSettings));
}

// Each failure prints the script, so the failing row in a long table can be told apart.
void ExpectCases(const std::vector<CSnippetCase>& cases, std::shared_ptr<const CIni> tagSettings = nullptr) {
    for (const auto& c : cases) {
        const CParsedScript result = ParseUtf8(c.script, tagSettings);
        EXPECT_EQ(DumpBlocks(result.m_blocks), c.blocks) << "script: " << c.script;
        EXPECT_EQ(DumpWarnings(result.m_warnings), c.warnings) << "script: " << c.script;
    }
}

TEST(VelmoraParser, BracketTagsGiveNamedAndPositionalParameters) {
    // Unnamed parameters are numbered from 0 in order, and a repeated key keeps its last value.
    // Quotes or a backslash let ] and spaces into values. A tag that spans lines is dated by the
    // line where it closes. An empty tag produces no block. An unterminated tag or quote drops the
    // rest of the text with one warning.
    ExpectCases({
        {"[wait time=500]", "wait(time=500)@1", ""},
        {"[chara a b c=1]", "chara(0=a,1=b,c=1)@1", ""},
        {"[ wait ]", "wait@1", ""},
        {"[a x = 1 y= 2 z =3]", "a(x=1,y=2,z=3)@1", ""},
        {"[a x=p=q]", "a(x=p=q)@1", ""},
        {"[a x=1 x=2]", "a(x=2)@1", ""},
        {"[font face=\"MS ]Gothic\\\"\" size=2]", "font(face=MS ]Gothic\",size=2)@1", ""},
        {"[a v=\"\"]", "a(v=)@1", ""},
        {"[a v=x\\]y]", "a(v=x]y)@1", ""},
        {"[wait\ntime=1\n]", "wait(time=1)@3", ""},
        {"[a\tb=1]", "a(b=1)@1", ""},
        {"[a b=1 ; comment\n c=2]", "a(b=1,c=2)@2", ""},
        {"[a b=1 /* x */ c=2]", "a(b=1,c=2)@1", ""},
        {"[]", "", ""},
        {"[ ]", "", ""},
        {"[wait", "", "(1): unterminated tag: the tag and the rest of the file are ignored (close it with ])"},
        {"[wait time=\"500]", "",
         "(1): unterminated quote: the tag and the rest of the file are ignored (close it with \")"},
        {"[wait time=", "", "(1): unterminated tag: the tag and the rest of the file are ignored (close it with ])"},
        {"[l][r]", "l@1 | r@1", ""},
        {"@", "@@1", ""},
        {"[l]@[r]", "l@1 | @@1 | r@1", ""},
        // Names and values are copied in runs: escapes, multibyte characters and newlines inside them still count.
        {"[あ い=うえ]", "あ(い=うえ)@1", ""},
        {"[a v=あ\\ い]", "a(v=あ い)@1", ""},
        {"[a v=x\\\ny]", "a(v=x\ny)@2", ""},
        {"[a v=\"x\ny\"]", "a(v=x\ny)@2", ""},
        {"[a v=\"あ\\\"い\"]", "a(v=あ\"い)@1", ""},
        {"[a v=x/y w=1]", "a(v=x/y,w=1)@1", ""},
        {"[a b c b=1 b=2 a=0]", "a(0=b,1=c,a=0,b=2)@1", ""},
    });
}

TEST(VelmoraParser, TextRunsBecomePrintBlocks) {
    ExpectCases({
        {"あいう[l]えお\n", "print(data=あいう)@1 | l@1 | print(data=えお)@1", ""},
        {"あ\r\nい\r\n", "print(data=あ)@1 | print(data=い)@2", ""},
        {" Hello world\n", "print(data=Hello world)@1", ""},
        {"\\wait\n", "print(data=wait)@1", ""},
        {"  \\ indented\n", "print(data= indented)@1", ""},
        {" a \\ b\n", "print(data=a  b)@1", ""},
        {"   \n", "", ""},
        {" see http://example.com\n", "print(data=see http:)@1", ""},
        {"あ;comment\n", "print(data=あ)@1", ""},
        {"あ\\;い\n", "print(data=あ;い)@1", ""},
        {"あ\\[い\\@う\\\\\n", "print(data=あ[い@う\\)@1", ""},
        {"あ/* x\ny */い\n", "print(data=あい)@2", ""},
        {"あ\tい\n", "print(data=あい)@1", ""},
        {"あ@い", "print(data=あ)@1 | @@1 | print(data=い)@1", ""},
        {"/* only a comment */\n", "", ""},
        {"あ]い", "print(data=あ]い)@1", ""},
    });
}

TEST(VelmoraParser, LettersAtLineStartMakeLineTags) {
    // Letters at the start of a line, even after a tab, make a line tag. Without tag settings, a
    // line tag with items is dropped with a warning. Letters after a bracket tag on the same line
    // are text. An unknown & directive warns and is ignored.
    ExpectCases({
        {"wait\n", "wait@1", ""},
        {"wait ; comment\n", "wait@1", ""},
        {"&bogus\n", "", "(1): 未知のプリプロセッサ &bogus が見つかりました。無視されます。"},
        {"Hello world\n", "",
         "(1): スクリプト内にラインタグを見つけましたが、タグ設定ファイルが見つからないため、無視されます。"},
        {"Hello,world\n", "",
         "(1): スクリプト内にラインタグを見つけましたが、タグ設定ファイルが見つからないため、無視されます。"},
        {"\tlr\n", "lr@1", ""},
        {"[l]wait\n", "l@1 | print(data=wait)@1", ""},
    });
}

TEST(VelmoraParser, LineTagItemsAreNamedByTagSettings) {
    // Items are named by their position in the tag's section. chara alice has fewer items than
    // names and is kept. bgm a,b has an item with no name and is dropped, just like a tag with no
    // section.
    const auto settings = MakeTagSettings("[chara]\n0=name\n1=face\n[bgm]\n0=file\n", kCharCodeUtf8);
    ExpectCases(
        {
            {"chara alice,smile\n", "chara(face=smile,name=alice)@1", ""},
            {"chara alice\n", "chara(name=alice)@1", ""},
            {"bgm a,b\n", "",
             "(1): スクリプト内にラインタグを見つけましたが、タグ設定ファイルに該当のタグの設定が見つからないか、"
             "不足しているため、無視されます。"},
            {"unknown x\n", "",
             "(1): スクリプト内にラインタグを見つけましたが、タグ設定ファイルに該当のタグの設定が見つからないか、"
             "不足しているため、無視されます。"},
            {"[l]\nchara bob,sad\n[r]", "l@1 | chara(face=sad,name=bob)@2 | r@3", ""},
        },
        settings);
}

TEST(VelmoraParser, LabelsPointAtTheNextBlock) {
    // Words after a label name, and anything after a comma, are ignored. The second *start
    // replaces the first, so start=1. The label at the very end points one past the last block,
    // index 2.
    const CParsedScript result = ParseUtf8("*start ignored words\n[l]\n*second,x\n*start\n[r]\n*end");
    EXPECT_EQ(DumpBlocks(result.m_blocks), "l@2 | r@5");
    EXPECT_EQ(DumpLabels(result.m_labels), "end=2 second=1 start=1");
    EXPECT_TRUE(result.m_warnings.empty());
}

TEST(VelmoraParser, IfElseIfElseCompileToHiddenJumps) {
    const CParsedScript result = ParseUtf8("[if estimate=a]\n A\n[elseif estimate=b]\n B\n[else]\n C\n[/if]\n D\n");
    EXPECT_EQ(DumpBlocks(result.m_blocks), "if(~index=3,estimate=a)@1 | print(data=A)@2 | ~goto(~index=7)@0 | "
                                           "elseif(~index=6,estimate=b)@3 | print(data=B)@4 | ~goto(~index=7)@0 | "
                                           "print(data=C)@6 | print(data=D)@8");
    EXPECT_TRUE(result.m_warnings.empty());
}

TEST(VelmoraParser, ControlStructuresNestAndLoop) {
    const char* const kOpenIf =
        "(1): if に対応する /if が見つかりません。スクリプトの終わりまでを if の中とみなします。";
    ExpectCases({
        {"[if estimate=a][l][/if][r]", "if(~index=2,estimate=a)@1 | l@1 | r@1", ""},
        {"[loop estimate=x][l][/loop][r]", "loop(~index=3,estimate=x)@1 | l@1 | ~goto(~index=0)@0 | r@1", ""},
        {"[loop estimate=x][if estimate=y][l][else][r][/if][/loop]",
         "loop(~index=6,estimate=x)@1 | if(~index=4,estimate=y)@1 | l@1 | ~goto(~index=5)@0 | r@1 | "
         "~goto(~index=0)@0",
         ""},
        {"[if estimate=a][if estimate=b][l][/if][/if]", "if(~index=3,estimate=a)@1 | if(~index=3,estimate=b)@1 | l@1",
         ""},
        // Left open at the end of the text: reported, and every branch leads to the end.
        {"[if estimate=a][l]", "if(~index=2,estimate=a)@1 | l@1", kOpenIf},
        {"[if estimate=a][else][l]", "if(~index=2,estimate=a)@1 | ~goto(~index=3)@0 | l@1", kOpenIf},
    });
}

TEST(VelmoraParser, StrayControlTagsWarnAndAreDropped) {
    // A control tag with no open if or loop is dropped, with a warning that carries its line. A
    // second else or an elseif after else also warns. The expected blocks show that only the first
    // else adds a goto.
    ExpectCases({
        {"[elseif estimate=1]", "", "(1): elseif に対応する if が見つかりません。"},
        {"[else]", "", "(1): else に対応する if が見つかりません。"},
        {"[/if]", "", "(1): /if に対応する if が見つかりません。"},
        {"\n\n[/loop]", "", "(3): /loop に対応する loop が見つかりません。"},
        {"[if]\n[else]\n[else]\n[/if]", "if(~index=2)@1 | ~goto(~index=2)@0", "(3): else の次に else がきています。"},
        {"[if]\n[else]\n[elseif]\n[/if]", "if(~index=2)@1 | ~goto(~index=2)@0",
         "(3): else の次に elseif がきています。"},
    });
}

TEST(VelmoraParser, LuaTagCapturesRawText) {
    ExpectCases({
        {"[lua]print('[x]') -- ; not a comment\n[/lua][l]", "lua(script=print('[x]') -- ; not a comment\n)@1 | l@2",
         ""},
        {"[lua]x = 1", "lua(script=x = 1)@1", ""},
        {"lua\ny=2\n[/lua]\n", "lua(script=\ny=2\n)@1", ""},
    });
}

TEST(VelmoraParser, DirectivesChangeLineTagsAndInsertions) {
    // &linetag prefix makes only prefixed letters line tags, allow=0 turns line tags off, and a
    // later &linetag without a prefix resets it. &scpsupport adds a command after a given
    // character or at the end of a text line. With no mode or with mode=init it clears them, and
    // any other mode warns. &autoinsert adds commands at blank lines, line heads or line ends.
    // Leaving out the command clears them, and an unknown target is ignored without a warning.
    ExpectCases({
        {"[&linetag allow=1 prefix=#]\n#wait\nwait\n*label\n[l]", "wait@2 | print(data=wait)@3 | l@5", ""},
        {"[&linetag allow=0]\nwait\n", "print(data=wait)@2", ""},
        {"[&linetag allow=1 prefix=#][&linetag allow=1]\nwait\n#x\n", "wait@2 | print(data=#x)@3", ""},
        {"[&scpsupport mode=add char=。 command=l]\nあ。\nい\n", "print(data=あ。)@2 | l@2 | print(data=い)@3", ""},
        {"[&scpsupport mode=add command=@]\nあ\n", "print(data=あ)@2 | @@2", ""},
        {"[&scpsupport mode=add command=l][&scpsupport mode=add command=r]\nあ\n", "print(data=あ)@2 | l@2 | r@2", ""},
        {"[&scpsupport mode=add command=l][&scpsupport]\nあ\n", "print(data=あ)@2", ""},
        {"[&scpsupport mode=add command=l][&scpsupport mode=init]\nあ\n", "print(data=あ)@2", ""},
        {"[&scpsupport mode=odd]", "", "(1): &scpsupport modeパラメータが不正です。"},
        {"[&scpsupport char=x]", "", "(1): &scpsupport modeパラメータが不正です。"},
        {"[&autoinsert target=blankline command=\"[p]\"]\n あ\n\n い\n", "print(data=あ)@2 | p@3 | print(data=い)@4",
         ""},
        {"[&autoinsert target=linehead command=\"[h]\"][&autoinsert target=lineend command=\"[e]\"]\n"
         "あ[l]い\n   \n",
         "h@2 | print(data=あ)@2 | l@2 | print(data=い)@2 | e@2 | h@3 | e@3", ""},
        {"[&autoinsert target=lineend command=\"[e]\"][&autoinsert target=lineend]\nあ\n", "print(data=あ)@2", ""},
        {"[&autoinsert target=lineend command=\"[e]\"]\n;comment only\n", "", ""},
        {"[&autoinsert target=nowhere command=\"[e]\"]\nあ\n", "print(data=あ)@2", ""},
        // A snippet does not trigger insertions of its own; quoting removed the escape, so its space is leading.
        {"[&autoinsert target=linehead command=\"\\ x\"]\nあ\n", "print(data=x)@2 | print(data=あ)@2", ""},
        {"[&autoinsert target=linehead command=\"\\\\ x\"]\nあ\n", "print(data= x)@2 | print(data=あ)@2", ""},
        {"[&foo]", "", "(1): 未知のプリプロセッサ &foo が見つかりました。無視されます。"},
    });
}

TEST(VelmoraParser, BlankLinesAndCommentLines) {
    // A line holding only tabs and a carriage return counts as blank. A line holding only a
    // comment does not, and it gets no insertion.
    const auto insert = std::string("[&autoinsert target=blankline command=\"[p]\"]");
    ExpectCases({
        {(insert + "\n\n").c_str(), "p@2", ""},
        {(insert + "\n; comment\n").c_str(), "", ""},
        {(insert + "\n\t\r\n").c_str(), "p@2", ""},
    });
}

// Shift_JIS texts are given as bytes: trail bytes 0x5C, 0x5B and 0x5D must stay text.
TEST(VelmoraParser, ShiftJisTrailBytesAreText) {
    // Each of these characters has a second byte that is also an ASCII \, [ or ]. The parser must
    // step over the whole character so that byte is not taken as syntax.
    const std::string hyou = "\x95\x5c"; // 表, trail "\"
    const std::string ze = "\x83\x5b";   // ゼ, trail "["
    const std::string zo = "\x83\x5d";   // ゾ, trail "]"
    const std::string maru = "\x81\x42"; // 。
    // std::string is used because the expected texts are built by joining the byte constants.
    struct CCase {
        std::string script;
        std::string blocks;
    };
    // A lead byte at the end of the text is kept as text. An unterminated tag ending in a lead
    // byte yields no block.
    const std::vector<CCase> cases = {
        {hyou + "\x8e\xa6[l]\n", "print(data=" + hyou + "\x8e\xa6)@1 | l@1"},
        {ze + zo + "\n", "print(data=" + ze + zo + ")@1"},
        {"[a v=" + zo + ze + " w=\"" + hyou + "\"]", "a(v=" + zo + ze + ",w=" + hyou + ")@1"},
        {"[a v=" + hyou + "]", "a(v=" + hyou + ")@1"},
        {"*" + zo + "\n[l]", "l@2"},
        {"\x83", "print(data=\x83)@1"},
        {"[a v=\x83", ""},
    };
    for (const auto& c : cases) {
        const CParsedScript result = CVelmoraParser::ParseText(c.script, kCharCodeShiftJis);
        EXPECT_EQ(DumpBlocks(result.m_blocks), c.blocks);
    }
    const CParsedScript labels = CVelmoraParser::ParseText("*" + zo + "\n[l]", kCharCodeShiftJis);
    // A label name whose second byte is ] is stored whole as the two-byte name.
    EXPECT_EQ(labels.m_labels.count(zo), 1u);

    // The insertion character here is itself a two-byte character, and it matches only as a whole
    // character at the end of the line.
    const std::string script = "[&scpsupport mode=add char=" + maru + " command=l]\n" + hyou + maru + "\n";
    const CParsedScript result = CVelmoraParser::ParseText(script, kCharCodeShiftJis);
    EXPECT_EQ(DumpBlocks(result.m_blocks), "print(data=" + hyou + maru + ")@2 | l@2");
}

TEST(VelmoraParser, ShiftJisWarningsAreInShiftJis) {
    // Warnings come out in the script's own charset, so a Shift_JIS script gets Shift_JIS warning
    // text.
    const CParsedScript result = CVelmoraParser::ParseText("[else]", kCharCodeShiftJis);
    ASSERT_EQ(result.m_warnings.size(), 1u);
    // "else に対応する if が見つかりません。" in code page 932.
    EXPECT_EQ(result.m_warnings[0], "(1): else \x82\xc9\x91\xce\x89\x9e\x82\xb7\x82\xe9 if \x82\xaa\x8c\xa9\x82\xc2"
                                    "\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42");
}

TEST(VelmoraParser, WarningSinkSeesEachWarning) {
    struct CSink : IWarningSink {
        std::vector<std::string> seen;
        void Warning(std::string_view warning) override { seen.emplace_back(warning); }
    } sink;
    // The sink receives each warning as it happens, in the same order and text as m_warnings.
    const CParsedScript result = CVelmoraParser::ParseText("[else]\n[/if]", kCharCodeUtf8, nullptr, &sink);
    EXPECT_EQ(sink.seen, result.m_warnings);
    EXPECT_EQ(sink.seen.size(), 2u);
}

} // namespace
} // namespace velmora
