// Round trips of the keyed serializer, key skipping, the legacy layout and damaged buffers.
#include "file/Serializer.h"
#include "file/SerializerExtension.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

namespace velmora {
namespace {

// A small object with keyed members 1 and 2. It is also used as a nested value and a container
// element.
struct CPoint : ISerializable {
    CPoint() = default;
    CPoint(std::int32_t x_, std::string label_) : x(x_), label(std::move(label_)) {}
    std::int32_t x = 0;
    std::string label;
    void Serialize(CSerializer& s) const override {
        s.Put(1, x);
        s.Put(2, label);
    }
    void Deserialize(CSerializer& s) override {
        s.Get(1, x);
        s.Get(2, label);
    }
    bool operator==(const CPoint& o) const { return x == o.x && label == o.label; }
};

// Covers each value kind the serializer handles with keys 1 to 13: scalars, strings, sequences,
// maps, a set, shared pointers and nested objects.
struct CRecord : ISerializable {
    std::int32_t number = 0;
    std::uint8_t byte = 0;
    bool flag = false;
    float ratio = 0;
    std::string text;
    std::vector<std::string> names;
    std::deque<std::string> stack;
    std::map<std::string, std::string> params;
    std::map<std::string, CPoint> points;
    std::vector<CPoint> list;
    std::deque<std::shared_ptr<CPoint>> shared;
    std::unordered_map<std::string, std::vector<CPoint>> groups;
    std::set<std::int32_t> read;

    void Serialize(CSerializer& s) const override {
        s.Put(1, number);
        s.Put(2, byte);
        s.Put(3, flag);
        s.Put(4, ratio);
        s.Put(5, text);
        s.Put(6, names);
        s.Put(7, stack);
        s.Put(8, params);
        s.Put(9, points);
        s.Put(10, list);
        s.Put(11, shared);
        s.Put(12, groups);
        s.Put(13, read);
    }
    void Deserialize(CSerializer& s) override {
        s.Get(1, number);
        s.Get(2, byte);
        s.Get(3, flag);
        s.Get(4, ratio);
        s.Get(5, text);
        s.Get(6, names);
        s.Get(7, stack);
        s.Get(8, params);
        s.Get(9, points);
        s.Get(10, list);
        s.Get(11, shared);
        s.Get(12, groups);
        s.Get(13, read);
    }
};

// Sample values include 200 in a byte, negatives in the number and the set, empty strings, and an
// empty group.
CRecord SampleRecord() {
    CRecord r;
    r.number = -123456;
    r.byte = 200;
    r.flag = true;
    r.ratio = 0.75f;
    r.text = "\x83\x5c\x83\x74\x83\x67"; // Shift_JIS with a 0x5C trail byte, kept byte for byte
    r.names = {"a", "", "ccc"};
    r.stack = {"top", "bottom"};
    r.params = {{"file", "main.iet"}, {"label", "*start"}};
    r.points = {{"one", {1, "p1"}}, {"two", {2, "p2"}}};
    r.list = {{7, "seven"}, {8, ""}};
    r.shared = {std::make_shared<CPoint>(9, "nine")};
    r.groups = {{"g", {{3, "x"}, {4, "y"}}}, {"empty", {}}};
    r.read = {5, -1, 100};
    return r;
}

// Shared elements are compared through the pointers, because the copy holds new objects at other
// addresses.
void ExpectSame(const CRecord& a, const CRecord& b) {
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.byte, b.byte);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.ratio, b.ratio);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.names, b.names);
    EXPECT_EQ(a.stack, b.stack);
    EXPECT_EQ(a.params, b.params);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.list, b.list);
    ASSERT_EQ(a.shared.size(), b.shared.size());
    for (std::size_t i = 0; i < a.shared.size(); ++i)
        EXPECT_EQ(*a.shared[i], *b.shared[i]);
    EXPECT_EQ(a.groups, b.groups);
    EXPECT_EQ(a.read, b.read);
}

// The same plain setting must be given to writer and reader, as the round trip below does.
CMemory Write(const ISerializable& object, bool plain = false) {
    CSerializer writer(16);
    writer.SetPlain(plain);
    object.Serialize(writer);
    return writer.Finish();
}

TEST(Serializer, EveryEncodingRoundTrips) {
    for (bool plain : {false, true}) {
        const CRecord original = SampleRecord();
        CSerializer reader;
        reader.SetPlain(plain);
        // Attach returns false on success.
        ASSERT_FALSE(reader.Attach(Write(original, plain), CSerializer::kModeKeyed));
        CRecord copy;
        copy.Deserialize(reader);
        ExpectSame(original, copy);
    }
}

// Plain mode writes values back to back and ignores the key. The int is little-endian 04 03 02 01,
// true is one byte, and "ab" is a 4-byte length then its bytes. The map is a count followed by the
// key and value, each with a length. The total is 4+1+6+4+5+5 = 25 bytes.
TEST(Serializer, EncodingsHaveTheDocumentedBytes) {
    CSerializer writer;
    writer.SetPlain(true);
    writer.Write(std::int32_t{0x01020304});
    writer.Write(true);
    writer.Write(std::string("ab"));
    writer.Put(0, std::map<std::string, std::string>{{"k", "v"}});
    const CMemory out = writer.Finish();
    const std::string expected("\x04\x03\x02\x01\x01\x02\x00\x00\x00"
                               "ab\x01\x00\x00\x00\x01\x00\x00\x00k\x01\x00\x00\x00v",
                               25);
    EXPECT_EQ(out.ToString(), expected);
}

// In keyed mode the table follows the data, and its offset, 4, fills the last 4 bytes. Total: 4 +
// 4 + 16 + 4 = 28.
TEST(Serializer, TableSectionEndsWithItsOffset) {
    CSerializer writer;
    writer.Put(7, std::int32_t{42});
    const CMemory out = writer.Finish();
    // data (4) | count 1 | root: position 0, 1 entry, key 7 at 0 | offset 4
    const std::string expected("\x2a\0\0\0"
                               "\x01\0\0\0"
                               "\0\0\0\0\x01\0\0\0\x07\0\0\0\0\0\0\0"
                               "\x04\0\0\0",
                               28);
    EXPECT_EQ(out.ToString(), expected);
}

// A later version of CPoint with a member of its own, a nested object that older readers do not know.
struct CPointV2 : ISerializable {
    // Writes key 3 between 1 and 2, so the older CPoint reader must skip a nested object it does
    // not know. Deserialize is empty because this type is only ever written.
    std::int32_t x = 0;
    CPoint extra;
    std::string label;
    void Serialize(CSerializer& s) const override {
        s.Put(1, x);
        s.Put(3, extra);
        s.Put(2, label);
    }
    void Deserialize(CSerializer&) override {}
};

TEST(Serializer, UnknownKeysAreSkippedAndMissingKeysKeepValues) {
    std::vector<CPointV2> newer(3);
    for (int i = 0; i < 3; ++i) {
        newer[i].x = i + 1;
        newer[i].extra = CPoint(100 + i, "inner");
        newer[i].label = "L" + std::to_string(i);
    }
    CSerializer writer;
    writer.Put(5, newer);
    writer.Put(6, std::string("after"));
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(writer.Finish(), CSerializer::kModeKeyed));

    std::string after;
    // Keys can be read out of writing order, and 6 is read before 5.
    reader.Get(6, after); // read out of writing order
    EXPECT_EQ(after, "after");
    std::vector<CPoint> older;
    reader.Get(5, older);
    ASSERT_EQ(older.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(older[i].x, i + 1);
        EXPECT_EQ(older[i].label, "L" + std::to_string(i));
    }
    std::int32_t untouched = 77;
    // An absent key leaves the target at 77, and SeekField on it returns true for failure.
    reader.Get(99, untouched);
    EXPECT_EQ(untouched, 77);
    EXPECT_TRUE(reader.SeekField(99));
}

// Its scope and the scope of its first member begin at the same byte.
struct CNested : ISerializable {
    // Because `first` is put before anything else, the element's scope and CPoint's scope start at
    // the same offset.
    CPoint first;
    std::int32_t after = 0;
    void Serialize(CSerializer& s) const override {
        s.Put(1, first);
        s.Put(2, after);
    }
    void Deserialize(CSerializer& s) override {
        s.Get(1, first);
        s.Get(2, after);
    }
};

// Each vector element, its CNested scope and its first CPoint scope begin together. The reader
// must enter them outermost first, or key 2 ("after") would be sought inside the CPoint.
TEST(Serializer, ScopesBeginningAtTheSameByteAreEnteredOutermostFirst) {
    std::vector<CNested> values(3);
    for (int i = 0; i < 3; ++i) {
        values[i].first = CPoint(i, "n" + std::to_string(i));
        values[i].after = 10 * i;
    }
    CSerializer writer;
    writer.Put(4, values);
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(writer.Finish(), CSerializer::kModeKeyed));
    std::vector<CNested> copy;
    reader.Get(4, copy);
    ASSERT_EQ(copy.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy[i].first, values[i].first);
        EXPECT_EQ(copy[i].after, 10 * i);
    }
}

TEST(Serializer, LegacyLayoutReadsInlineTables) {
    // root table: 2 entries (key 1 -> 20, key 2 -> 24) | int 1234 | scope: base 12, 1 entry (key 5 -> 12) | "hi"
    std::string buffer;
    auto put32 = [&buffer](std::int32_t v) { buffer.append(reinterpret_cast<const char*>(&v), 4); };
    put32(2);
    put32(1), put32(20);
    put32(2), put32(24);
    put32(1234);
    put32(12); // base, counted from the byte after it (28)
    put32(1);
    put32(5), put32(12);
    put32(2);
    buffer += "hi";
    // Trace: the root table takes 4 + 16 = 20 bytes, the 1234 sits at 20, and the scope's base
    // value at 24. Count and entry end at 40, where the 2 and "hi" occupy 40 to 45, so the size is
    // 46.
    ASSERT_EQ(buffer.size(), 46u);

    CSerializer reader;
    ASSERT_FALSE(reader.Attach(CMemory::FromString(buffer), CSerializer::kModeLegacy));
    std::int32_t number = 0;
    CPoint point;
    point.x = -1;
    reader.Get(2, point); // the scope holds only key 5, so both members keep their values
    EXPECT_EQ(point.x, -1);
    EXPECT_EQ(point.label, "");
    reader.Get(1, number);
    EXPECT_EQ(number, 1234);

    // Reading key 5 in scope 2 lands at 28 + 12 = 40, the string's length, so text becomes "hi".
    struct CLabelOnly : ISerializable {
        std::string text;
        void Serialize(CSerializer&) const override {}
        void Deserialize(CSerializer& s) override { s.Get(5, text); }
    } label;
    CSerializer again;
    ASSERT_FALSE(again.Attach(CMemory::FromString(buffer), CSerializer::kModeLegacy));
    again.Get(2, label);
    EXPECT_EQ(label.text, "hi");
}

// A string read that lacks bytes fails without advancing. The 3 remaining bytes then fail an int
// read, leaving -9 in place.
TEST(Serializer, ReadsPastTheEndKeepTheTarget) {
    CSerializer writer;
    writer.SetPlain(true);
    writer.Write(std::int32_t{5});
    writer.Write(std::int32_t{100}); // a string length with too few bytes after it
    writer.WriteBytes("abc", 3);
    CSerializer reader;
    reader.SetPlain(true);
    ASSERT_FALSE(reader.Attach(writer.Finish(), CSerializer::kModeKeyed));
    std::int32_t first = 0;
    // Read returns false on success; `first` becomes 5.
    EXPECT_FALSE(reader.Read(first));
    std::string text = "kept";
    EXPECT_TRUE(reader.Read(text));
    EXPECT_EQ(text, "kept");
    std::int32_t length = 0; // the failed string read did not advance
    EXPECT_FALSE(reader.Read(length));
    EXPECT_EQ(length, 100);
    std::int32_t tail = -9;
    EXPECT_TRUE(reader.Read(tail));
    EXPECT_EQ(tail, -9);
}

// Every truncation and several hostile values are tried in both modes. Deserialize must stay
// inside the buffer, and when Attach fails the record must keep its sample values.
TEST(Serializer, DamagedBuffersNeverReadOutside) {
    const CMemory good = Write(SampleRecord());
    // Every truncation, then hostile table offsets and counts.
    std::vector<std::string> cases;
    for (std::size_t n = 0; n < good.Size(); ++n)
        cases.emplace_back(good.View().substr(0, n));
    const auto patched = [&good](std::size_t at, std::int32_t value) {
        std::string s = good.ToString();
        std::memcpy(s.data() + at, &value, 4);
        return s;
    };
    const std::size_t size = good.Size();
    std::int32_t tableOffset;
    std::memcpy(&tableOffset, good.Data() + size - 4, 4);
    // The hostile values are -1, the largest int, the buffer's own size and 2^30.
    for (std::int32_t hostile : {-1, 0x7fffffff, static_cast<std::int32_t>(size), 0x40000000}) {
        cases.push_back(patched(size - 4, hostile));
        cases.push_back(patched(static_cast<std::size_t>(tableOffset), hostile));     // scope count
        cases.push_back(patched(static_cast<std::size_t>(tableOffset) + 8, hostile)); // root entry count
        cases.push_back(patched(0, hostile));                                         // first member
        cases.push_back(patched(5 + 4 + 4 + 4 + 4, hostile));
    }
    for (const std::string& bytes : cases) {
        for (int mode : {CSerializer::kModeKeyed, CSerializer::kModeLegacy}) {
            CSerializer reader;
            const bool failed = reader.Attach(CMemory::FromString(bytes), mode);
            CRecord record = SampleRecord();
            record.Deserialize(reader);
            if (failed)
                ExpectSame(record, SampleRecord());
        }
    }
}

// A plain struct, not ISerializable, so it can be written only through a registered extension on
// std::any.
struct CTagged {
    std::int32_t value = 0;
};

struct CTaggedExtension : ISerializerExtension {
    // Returns false when the any holds another type, and writes key 1 in its own scope otherwise.
    bool Write(CSerializer& s, const std::any& value) override {
        const auto* tagged = std::any_cast<CTagged>(&value);
        if (!tagged)
            return false;
        s.Put(1, tagged->value);
        return true;
    }
    bool Read(CSerializer& s, std::any& value) override {
        auto* tagged = std::any_cast<CTagged>(&value);
        if (!tagged)
            return false;
        s.Get(1, tagged->value);
        return true;
    }
};

TEST(Serializer, TypeErasedValuesGoThroughRegisteredExtensions) {
    auto extension = std::make_shared<CTaggedExtension>();
    ISerializerExtension::Register(extension);
    CSerializer writer;
    writer.Put(3, std::any(CTagged{31}));
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(writer.Finish(), CSerializer::kModeKeyed));
    // The any must already hold a CTagged for the extension to claim and fill it.
    std::any value = CTagged{};
    reader.Get(3, value);
    EXPECT_EQ(std::any_cast<CTagged>(value).value, 31);
    std::any unknown = 5;
    EXPECT_FALSE(reader.SeekField(3));
    // SeekField returned false, so field 3 was found. ReadAny still fails because no registered
    // extension handles an int.
    EXPECT_TRUE(reader.ReadAny(unknown));
    ISerializerExtension::Unregister(extension);
    // Unregister removes the extension, leaving the registry empty.
    EXPECT_TRUE(ISerializerExtension::Registered().empty());
}

TEST(BinaryStream, GrowsAcrossChunksAndJoinsInOrder) {
    // Pieces of 0 to 6 bytes cross the small chunks. Over i from 0 to 49, seven full cycles of
    // 0+1+…+6 give 7 × 21 = 147 bytes, and i = 49 adds none.
    CBinaryStream stream(3);
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        const std::string piece(static_cast<std::size_t>(i % 7), static_cast<char>('a' + i % 26));
        stream.Write(piece.data(), piece.size());
        expected += piece;
    }
    EXPECT_EQ(stream.Written(), expected.size());
    EXPECT_EQ(stream.Finish().ToString(), expected);
}

} // namespace
} // namespace velmora
