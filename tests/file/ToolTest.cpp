// velmora-tool run as a process: pack, list and extract, patches applied, and its errors.
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace velmora::test {
namespace {

using CRun = CProcessRun;

// Runs the tool with `arguments` (already quoted), capturing standard output; standard error goes to `errFile`.
CRun RunTool(const std::string& arguments, const std::filesystem::path& errFile) {
    // The binary path and the error file are each wrapped in double quotes so that spaces in the
    // build or scratch directory survive the shell, while `arguments` must already be quoted by
    // the caller through Quote. `2>` truncates the error file on every run, so each read of it
    // shows only that run's message.
    const std::string command =
        "\"" + (BinaryRoot() / "velmora-tool").string() + "\" " + arguments + " 2>\"" + errFile.string() + "\"";
    return RunShellCommand(command);
}

TEST(Tool, PacksListsAndExtractsWithPatchesApplied) {
    ScratchDir dir;
    const auto err = dir / "err.txt";
    // 70000 bytes of varied content, including NUL bytes, check that extract returns the data byte
    // for byte. The `i / 255` term shifts the `i * 7` pattern every 255 bytes, so the data is not
    // one short block repeated; for example i = 255 gives 1785 + 1 = 1786, which is 250 as a byte.
    std::string binary(70000, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 7 + i / 255);
    dir.Write("src/script/main.iet", "[print data=hi]");
    dir.Write("src/image/bg.png", binary);
    dir.Write("patch/script/main.iet", "patched");

    // The same source folder is packed once per version, and SCOPED_TRACE labels any failure with
    // that version.
    for (int version : {0, 5, 8}) {
        SCOPED_TRACE(version);
        const auto archive = dir / ("game" + std::to_string(version) + ".pfs");
        ASSERT_EQ(
            RunTool("pack --version " + std::to_string(version) + " " + Quote(archive) + " " + Quote(dir / "src"), err)
                .status,
            0)
            << ScratchDir::Read(err);
        const CRun list = RunTool("list " + Quote(archive), err);
        ASSERT_EQ(list.status, 0);
        // name TAB offset TAB size, in name order
        const std::size_t tab = list.out.find('\t');
        ASSERT_NE(tab, std::string::npos);
        EXPECT_EQ(list.out.substr(0, tab), "image\\bg.png");
        // bg.png's line must end with its size, 70000, and be followed directly by the script's
        // line. This pins both the order and the size column.
        EXPECT_NE(list.out.find("\t70000\nscript\\main.iet\t"), std::string::npos) << list.out;
        // The listing ends with main.iet's size: "[print data=hi]" is 15 characters long.
        EXPECT_TRUE(list.out.ends_with("\t15\n")) << list.out;

        // Extract accepts a forward-slash entry name and writes the entry to the given output
        // path.
        EXPECT_EQ(RunTool("extract " + Quote(archive) + " image/bg.png " + Quote(dir / "bg.out"), err).status, 0);
        EXPECT_EQ(ScratchDir::Read(dir / "bg.out"), binary);
        // The C++ literal yields `script\\main.iet` in the command. Because the name is left
        // unquoted, the shell turns the two backslashes into one, so the tool receives
        // `script\main.iet`. With no output path, the entry goes to standard output.
        const CRun toStdout = RunTool("extract " + Quote(archive) + " script\\\\main.iet", err);
        EXPECT_EQ(toStdout.status, 0);
        EXPECT_EQ(toStdout.out, "[print data=hi]");

        // A patch archive beside it replaces the entry.
        const auto patch = dir / ("game" + std::to_string(version) + ".pfs.003");
        ASSERT_EQ(RunTool("pack --version 9 " + Quote(patch) + " " + Quote(dir / "patch"), err).status, 0);
        // Extracting from the base archive now yields the patch's content, with no mention of the
        // patch on the command line.
        EXPECT_EQ(RunTool("extract " + Quote(archive) + " script/main.iet", err).out, "patched");
    }
}

TEST(Tool, ExtractTakesAnotherIndexKey) {
    ScratchDir dir;
    const auto err = dir / "err.txt";
    dir.Write("src/x.txt", "keyed");
    // The same hex key string is given to pack and to extract.
    const std::string key = "00112233445566778899aabbccddeeff01234567";
    const auto archive = dir / "k.pfs";
    ASSERT_EQ(RunTool("pack --version 7 --key " + key + " " + Quote(archive) + " " + Quote(dir / "src"), err).status,
              0);
    EXPECT_EQ(RunTool("extract --key " + key + " " + Quote(archive) + " x.txt", err).out, "keyed");
    // Without --key, the index of this archive cannot be read, and the tool exits with 1.
    EXPECT_EQ(RunTool("extract " + Quote(archive) + " x.txt", err).status, 1);
}

TEST(Tool, ErrorsPrintOneLineAndExitWithOne) {
    ScratchDir dir;
    const auto err = dir / "err.txt";
    dir.Write("src/a", "a");
    // A few bytes that the tool cannot read as an archive.
    dir.Write("broken.pfs", "pf8\xff\xff");
    // With no --version, pack uses its default and must still succeed, so ok.pfs is valid input
    // for the failing cases below.
    ASSERT_EQ(RunTool("pack " + Quote(dir / "ok.pfs") + " " + Quote(dir / "src"), err).status, 0);
    // Each case must fail: no arguments, an unknown command, list without an archive, a missing
    // file, an unreadable archive, a missing entry, a bad --key, an unsupported version, a missing
    // source folder and an unknown option.
    const std::vector<std::string> cases = {
        "",
        "frobnicate",
        "list",
        "list " + Quote(dir / "missing.pfs"),
        "list " + Quote(dir / "broken.pfs"),
        "extract " + Quote(dir / "ok.pfs") + " nothing",
        "extract --key 12 " + Quote(dir / "ok.pfs") + " a",
        "pack --version 12 " + Quote(dir / "x.pfs") + " " + Quote(dir / "src"),
        "pack " + Quote(dir / "x.pfs") + " " + Quote(dir / "no-such-folder"),
        "pack --bogus 1 a b",
    };
    for (const std::string& arguments : cases) {
        EXPECT_EQ(RunTool(arguments, err).status, 1) << arguments;
        // Because `2>` truncated the file, the message read here belongs only to this case. It
        // must be exactly one line that begins with the tool's name prefix.
        const std::string message = ScratchDir::Read(err);
        EXPECT_TRUE(message.starts_with("velmora-tool: ")) << arguments;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
    // The help command is not an error and exits with 0.
    EXPECT_EQ(RunTool("help", err).status, 0);
}

TEST(Tool, ListOfADamagedIndexPrintsWhatSurvivesAndExitsWithOne) {
    ScratchDir dir;
    const auto err = dir / "err.txt";
    dir.Write("src/a", "first");
    dir.Write("src/b", std::string(100, 'b'));
    ASSERT_EQ(RunTool("pack " + Quote(dir / "ok.pfs") + " " + Quote(dir / "src"), err).status, 0);
    std::string bytes = ScratchDir::Read(dir / "ok.pfs");
    // Dropping the last 10 bytes damages the archive. The test requires that entry "a" is still
    // listed, that "b" is not, that the exit status is 1 and that the error message contains
    // "damaged".
    bytes.resize(bytes.size() - 10);
    dir.Write("cut.pfs", bytes);
    const CRun list = RunTool("list " + Quote(dir / "cut.pfs"), err);
    EXPECT_EQ(list.status, 1);
    EXPECT_TRUE(list.out.starts_with("a\t")) << list.out;
    EXPECT_EQ(list.out.find("b\t"), std::string::npos) << list.out;
    EXPECT_NE(ScratchDir::Read(err).find("damaged"), std::string::npos);
}

} // namespace
} // namespace velmora::test
