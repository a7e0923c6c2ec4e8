// velmora-tool parse, compile and eval run as a process: the JSON form, the precompiled round trip, results.
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace velmora::test {
namespace {

using CRun = CProcessRun;

CRun RunTool(const std::string& arguments) {
    // Stderr is discarded, so run.out holds only stdout. Parser warnings are checked inside the
    // JSON instead.
    const std::string command = "\"" + (BinaryRoot() / "velmora-tool").string() + "\" " + arguments + " 2>/dev/null";
    return RunShellCommand(command);
}

// No --charset is given, so the Shift_JIS bytes of a.iet are read as Shift_JIS and printed in
// UTF-8. The tag.ini beside the script names item 0 of chara.
TEST(ToolScript, ParsePrintsJsonInUtf8WithTagSettings) {
    ScratchDir dir;
    dir.Write("game/tag.ini", "[chara]\n0=name\n");
    // Shift_JIS: あ表 (表 ends in a backslash byte), a quoted value with an escaped quote, a line tag, a stray /if.
    dir.Write("game/a.iet", "*top\n\x82\xa0\x95\x5c[l]\n[a v=\"x\\\"y\"]\nchara bob\n[/if]\n");
    const CRun run = RunTool("parse " + Quote(dir / "game/a.iet"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "{\"blocks\":[{\"tag\":\"print\",\"line\":2,\"params\":{\"data\":\"あ表\"}},"
                       "{\"tag\":\"l\",\"line\":2,\"params\":{}},"
                       "{\"tag\":\"a\",\"line\":3,\"params\":{\"v\":\"x\\\"y\"}},"
                       "{\"tag\":\"chara\",\"line\":4,\"params\":{\"name\":\"bob\"}}],"
                       "\"labels\":{\"top\":0},"
                       "\"warnings\":[\"(5): /if に対応する if が見つかりません。\"]}\n");
}

TEST(ToolScript, ParseWritesHiddenNamesAndUtf8Input) {
    ScratchDir dir;
    dir.Write("u.iet", "[loop estimate=1]\n\xe3\x81\x82\n[/loop]");
    // With --charset utf8 the same kind of text is read as UTF-8.
    const CRun run = RunTool("parse --charset utf8 " + Quote(dir / "u.iet"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "{\"blocks\":[{\"tag\":\"loop\",\"line\":1,\"params\":{\"\\u000bindex\":\"3\",\"estimate\":\"1\"}},"
              "{\"tag\":\"print\",\"line\":2,\"params\":{\"data\":\"あ\"}},"
              "{\"tag\":\"\\u000bgoto\",\"line\":0,\"params\":{\"\\u000bindex\":\"0\"}}],"
              "\"labels\":{},\"warnings\":[]}\n");
}

// Labels and if/elseif/else jumps must produce byte-for-byte the same JSON from the binary file as
// from the text.
TEST(ToolScript, CompiledFileParsesToTheSameBlocksAndLabels) {
    ScratchDir dir;
    dir.Write("s.iet", "*a\n[if estimate=x]\n\x82\xa0\n[elseif estimate=y]\n[l]\n[else]\n*b\n[r]\n[/if]\n*c\n");
    const CRun text = RunTool("parse " + Quote(dir / "s.iet"));
    // The compile subcommand takes an input and an output path and must succeed before the binary
    // is parsed.
    ASSERT_EQ(RunTool("compile " + Quote(dir / "s.iet") + " " + Quote(dir / "s.bin")).status, 0);
    const CRun compiled = RunTool("parse " + Quote(dir / "s.bin"));
    EXPECT_EQ(compiled.status, 0);
    EXPECT_EQ(compiled.out, text.out);
    // Binary files begin with the letters VSB, the same magic that IsPrecompiledScript checks.
    EXPECT_EQ(ScratchDir::Read(dir / "s.bin").substr(0, 3), "VSB");
}

TEST(ToolScript, EvalPrintsResultsAndFailsWhenItCannotEvaluate) {
    // With i=3, a(i).x reads the variable a3.x, which is 5, so the result is 5 * 2 = 10.
    EXPECT_EQ(RunTool("eval --int i=3 --int a3.x=5 \"a(i).x * 2\"").out, "10\n");
    // The string "007" and the integer 7 do not compare equal, yet "007" + 0 on the next line
    // gives 7.
    EXPECT_EQ(RunTool("eval --str s=007 --int n=7 \"s == n\"").out, "0\n");
    EXPECT_EQ(RunTool("eval --str s=007 \"s + 0\"").out, "7\n");
    // A string plus a number joins them as text: 'a' + 1 gives "a1".
    EXPECT_EQ(RunTool("eval \"'a' + 1\"").out, "a1\n");
    const CRun failed = RunTool("eval \"7 % 0\"");
    EXPECT_EQ(failed.status, 1);
    // The failure message goes to stderr, which RunTool discards, so stdout is empty.
    EXPECT_EQ(failed.out, "");
    // A value for --int that is not a number, an unknown charset name and a missing file each exit
    // with status 1.
    EXPECT_EQ(RunTool("eval --int n=x \"n\"").status, 1);
    EXPECT_EQ(RunTool("parse --charset latin1 x.iet").status, 1);
    EXPECT_EQ(RunTool("parse /nonexistent/file.iet").status, 1);
}

} // namespace
} // namespace velmora::test
