// CScriptBlock: equality and its saved record, including the older text-run form.
#include "script/ScriptBlock.h"
#include "file/Serializer.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Changing the source file keeps two blocks equal, while changing the line or a parameter value
// does not. GetParam with a default returns the default for a missing key.
TEST(ScriptBlock, EqualityIgnoresTheSourceFile) {
    CScriptBlock a("wait", {{"time", "500"}}, 3);
    CScriptBlock b = a;
    b.SetSourceFile("x.lua");
    EXPECT_EQ(a, b);
    b.SetLine(4);
    EXPECT_FALSE(a == b);
    b = a;
    b.SetParam("time", "501");
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.GetParam("missing", "def"), "def");
}

TEST(ScriptBlock, SavedRecordRoundTripsWithoutSourceFile) {
    // The keys include one that starts with the 0x0B byte, the form the parser gives hidden
    // parameters. The value "face" is two raw non-ASCII bytes, so the record must keep arbitrary
    // bytes.
    CScriptBlock block("chara", {{"0", "a"}, {"\x0Bindex", "4"}, {"face", "\x83\x5c"}}, 12);
    block.SetSourceFile("file.lua");
    CSerializer writer;
    // Field number 8 is arbitrary. It only has to match the Get below.
    writer.Put(8, block);
    const CMemory bytes = writer.Finish();
    CScriptBlock read;
    CSerializer reader;
    // The test takes a false return from Attach as success, the same convention as the
    // ASSERT_FALSE calls in the other tests.
    ASSERT_FALSE(reader.Attach(bytes, CSerializer::kModeKeyed));
    reader.Get(8, read);
    EXPECT_EQ(read, block);
    // The source file is not part of the saved record, so it reads back empty even though it was
    // set before writing.
    EXPECT_EQ(read.SourceFile(), "");
}

// An older engine wrote a text run as kind 0 with the text in the name.
class COldTextRun : public ISerializable {
public:
    // Writes field 1 as kind 0, field 2 as the line and field 3 as the text, with no parameters.
    // This is the older text-run layout.
    void Serialize(CSerializer& s) const override {
        s.Put(1, std::int32_t{0});
        s.Put(2, std::int32_t{7});
        s.Put(3, std::string("Hello"));
    }
    // Only writing is needed here, so reading is a no-op.
    void Deserialize(CSerializer&) override {}
};

TEST(ScriptBlock, OlderTextRunRecordBecomesPrint) {
    CSerializer writer;
    writer.Put(8, COldTextRun());
    const CMemory bytes = writer.Finish();
    CScriptBlock read;
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(bytes, CSerializer::kModeKeyed));
    reader.Get(8, read);
    // A kind-0 record that carries text is read as a print block, with the text moved into its
    // data parameter and the line kept.
    EXPECT_EQ(read.Name(), "print");
    EXPECT_EQ(read.GetParam("data"), "Hello");
    EXPECT_EQ(read.Line(), 7);
}

} // namespace
} // namespace velmora
