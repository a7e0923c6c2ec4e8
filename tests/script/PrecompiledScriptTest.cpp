// Precompiled scripts: round trip through the writer, truncated and hostile files.
#include "ScriptDump.h"

#include "file/CharCode.h"
#include "script/PrecompiledScript.h"
#include "script/ScriptLoader.h"
#include "script/VelmoraParser.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::DumpBlocks;
using test::DumpLabels;

// Two labels sit inside the text and one at its very end, so the written file holds label records
// next to the if and loop blocks and their hidden jumps. That checks that every kind of record
// survives the round trip.
const char* const kScript =
    "*start\n[if estimate=a]\n あ\n[else]\n い\n[/if]\n*loop\n[loop estimate=b][l][/loop]\n*end";

TEST(PrecompiledScript, RoundTripKeepsBlocksJumpsAndLabels) {
    // The text parse is the reference. Its blocks and labels are what the precompiled bytes must
    // reproduce.
    const CParsedScript parsed = CVelmoraParser::ParseText(kScript, kCharCodeUtf8);
    const std::string bytes = WritePrecompiledScript(parsed);
    // The writer's output has to pass the same magic check that the loader uses to choose the
    // binary path over the text parser.
    ASSERT_TRUE(IsPrecompiledScript(bytes));
    // Passing the bytes to LoadScriptBytes, not to ReadPrecompiledScript, also tests that the
    // loader detects the binary form by itself.
    const CParsedScript read = LoadScriptBytes(bytes, kCharCodeUtf8, nullptr);
    // This compares whole block vectors through CScriptBlock equality, which looks at name,
    // parameters and line but not at the source file.
    EXPECT_EQ(read.m_blocks, parsed.m_blocks);
    // Trace of the indices: if is 0, print あ is 1, the hidden goto is 2, print い is 3, loop is 4,
    // l is 5, the loop's back jump is 6. So loop=4, start=0, and end=7 points one past the last
    // block.
    EXPECT_EQ(DumpLabels(read.m_labels), "end=7 loop=4 start=0");
    EXPECT_EQ(DumpLabels(read.m_labels), DumpLabels(parsed.m_labels));
}

TEST(PrecompiledScript, HandWrittenFileIsReadAsStored) {
    // 3 records: a label, a block with one parameter, and an unknown kind that is skipped.
    std::string bytes("VSB\x07\0", 5);
    // Writes v as four bytes, low byte first. For example, 12 becomes 0C 00 00 00.
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>(v >> (8 * i)));
    };
    // Writes a length prefix, then the bytes, then a terminating zero that the length does not
    // count.
    auto str = [&](std::string_view s) {
        put(static_cast<std::uint32_t>(s.size()));
        bytes.append(s);
        bytes.push_back('\0');
    };
    // The record count. The three records below match it exactly.
    put(3);
    // Kind 1 is a label. It is read as pointing at index 0 because no block comes before it.
    put(1), str("top");
    put(0), str("wait"), put(12), put(1), str("time"), str("500");
    // Kind 9 with one string after it. The expectations show it adds neither a block nor a label.
    put(9), str("ignored");
    const CParsedScript read = LoadScriptBytes(bytes, kCharCodeUtf8, nullptr);
    EXPECT_EQ(DumpBlocks(read.m_blocks), "wait(time=500)@12");
    EXPECT_EQ(DumpLabels(read.m_labels), "top=0");
}

TEST(PrecompiledScript, OnlyVsbWithZeroFifthByteIsPrecompiled) {
    // The fourth byte can be anything; only the letters and the zero fifth byte are checked.
    EXPECT_TRUE(IsPrecompiledScript(std::string("VSBx\0", 5)));
    EXPECT_FALSE(IsPrecompiledScript("VSBx1"));
    // Three bytes are too short to hold the fifth byte, so this is rejected.
    EXPECT_FALSE(IsPrecompiledScript("VSB"));
    // Text that merely starts with the letters is parsed as a script: "VSB" at a line start is a line tag.
    EXPECT_EQ(DumpBlocks(LoadScriptBytes("VSB\n", kCharCodeUtf8, nullptr).m_blocks), "VSB@1");
}

// Every prefix of a valid file must read as a prefix of the original block list. A half-written
// record must add nothing, and a longer prefix must never yield fewer blocks.
TEST(PrecompiledScript, TruncatedFilesKeepTheCompleteRecords) {
    const CParsedScript parsed = CVelmoraParser::ParseText(kScript, kCharCodeUtf8);
    const std::string bytes = WritePrecompiledScript(parsed);
    std::size_t previous = 0;
    // Starts at the 5-byte header and stops one byte short of the whole file, so each size cuts
    // somewhere inside the records.
    for (std::size_t size = 5; size < bytes.size(); ++size) {
        // A fresh CParsedScript each time keeps blocks read at one size from being counted at the
        // next.
        CParsedScript read;
        ReadPrecompiledScript(std::string_view(bytes).substr(0, size), read);
        ASSERT_LE(read.m_blocks.size(), parsed.m_blocks.size());
        ASSERT_GE(read.m_blocks.size(), previous);
        for (std::size_t i = 0; i < read.m_blocks.size(); ++i)
            ASSERT_EQ(read.m_blocks[i], parsed.m_blocks[i]) << "size " << size;
        // Remembering the last count is what lets the check on the line above enforce growth in
        // block count.
        previous = read.m_blocks.size();
    }
}

TEST(PrecompiledScript, HugeCountsWithoutDataEndAtOnce) {
    // A header whose fourth and fifth bytes are zero.
    auto header = [] { return std::string("VSB\0\0", 5); };
    auto put = [](std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>(v >> (8 * i)));
    };
    std::string records = header();
    // The count promises far more records than the data holds. The reader must stop at the end of
    // the bytes and not trust the count.
    put(records, 0x7FFFFFFF); // record count
    put(records, 0);          // kind: block
    // The name claims 16 bytes, but only the two bytes "ab" follow.
    put(records, 16);         // name length beyond the data
    records += "ab";
    CParsedScript read;
    ReadPrecompiledScript(records, read);
    EXPECT_TRUE(read.m_blocks.empty());

    // One block record with name "a": a length of 1 plus its zero, then a line, then a parameter
    // count with no parameters after it.
    std::string params = header();
    put(params, 1);
    put(params, 0);
    put(params, 1);
    params += std::string("a\0", 2);
    put(params, 1);          // line
    put(params, 0x7FFFFFFF); // parameter count
    // The same read object is reused from the previous case.
    ReadPrecompiledScript(params, read);
    EXPECT_TRUE(read.m_blocks.empty());

    std::string negative = header();
    // This count has the top bit set, so it would be negative if read as a signed 32-bit value. No
    // records follow it.
    put(negative, 0x80000000u);
    ReadPrecompiledScript(negative, read);
    EXPECT_TRUE(read.m_blocks.empty());
}

} // namespace
} // namespace velmora
