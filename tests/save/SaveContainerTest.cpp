// The BOW container: its bytes, the uncompressed older versions, and every field of a damaged file refused with its
// reason; the key table of the stream checked before anything is read.
#include "SaveTestSupport.h"

#include "save/SaveContainer.h"
#include "save/StreamLayout.h"

#include <functional>
#include <random>

namespace velmora::test {
namespace {

// The repeated string compresses well, and an integer member follows it. Both are used as a known
// stream by the container tests.
CMemory SampleStream() {
    CSerializer writer;
    writer.Put(1, std::string("a sample stream, a sample stream, a sample stream"));
    writer.Put(2, std::int32_t{42});
    return writer.Finish();
}

// EncodeSaveFile returns false on success. The kind defaults to a game save.
std::vector<std::uint8_t> Encoded(const CMemory& stream, ESaveKind kind = kSaveGame) {
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(EncodeSaveFile(kind, stream, bytes));
    return bytes;
}

// Overwrites the four bytes at `at` with the value, least significant byte first. The unsigned
// cast makes -1 come out as four 0xFF bytes. There is no bounds check, so at + 4 must not exceed
// the vector's size.
void PutLe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

// The header is "BOW" in bytes 0 to 2, the kind in byte 3, the version in little-endian bytes 4 to
// 7, and the uncompressed stream length in bytes 8 to 11, with zlib data from byte 12 onward.
TEST(SaveContainer, HeaderHoldsMagicKindVersionAndLengthBeforeTheZlibStream) {
    const CMemory stream = SampleStream();
    for (const ESaveKind kind : {kSaveGame, kSaveGlobal, kSaveSystem}) {
        const std::vector<std::uint8_t> bytes = Encoded(stream, kind);
        // At least 15 bytes are required, so that indexing bytes 12 and 13 stays inside the
        // vector.
        ASSERT_GT(bytes.size(), 14u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "BOW");
        EXPECT_EQ(bytes[3], kind);
        // Each uint8_t is promoted to int before shifting, so the four bytes combine into the
        // stored version.
        EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24, 1002);
        EXPECT_EQ(bytes[8] | bytes[9] << 8 | bytes[10] << 16 | bytes[11] << 24, static_cast<int>(stream.Size()));
        EXPECT_EQ(bytes[12], 0x78); // zlib header of a 32 KiB window
        EXPECT_EQ(bytes[13], 0xDA); // ... at the best compression

        CSaveContainer decoded;
        CSaveError error;
        ASSERT_FALSE(DecodeSaveFile(bytes.data(), bytes.size(), decoded, error)) << SaveErrorToolText(error);
        EXPECT_EQ(decoded.kind, kind);
        EXPECT_EQ(decoded.version, 1002);
        EXPECT_EQ(decoded.mode, CSerializer::kModeKeyed);
        EXPECT_EQ(decoded.stream.View(), stream.View());
    }
}

// 100000 bytes from a Mersenne Twister seeded with 7 give the same noise on every run. Data that
// zlib cannot shrink must still be encoded and decoded whole.
TEST(SaveContainer, StreamThatDoesNotCompressIsWrittenWhole) {
    std::mt19937 random(7);
    std::string noise(100000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const CMemory stream = CMemory::FromString(noise);
    const std::vector<std::uint8_t> bytes = Encoded(stream);
    // The file is larger than the 12 header bytes plus the raw noise, so nothing was cut to fit.
    EXPECT_GT(bytes.size(), noise.size() + 12);
    CSaveContainer decoded;
    CSaveError error;
    ASSERT_FALSE(DecodeSaveFile(bytes.data(), bytes.size(), decoded, error));
    EXPECT_EQ(decoded.stream.View(), noise);
}

// Versions 1000 and 1001 use an 8-byte header: magic, kind byte and version, with no length field.
// The raw stream follows directly.
TEST(SaveContainer, OlderVersionsHoldTheStreamUncompressed) {
    const CMemory stream = SampleStream();
    for (const std::int32_t version : {1000, 1001}) {
        std::vector<std::uint8_t> bytes = {'B', 'O', 'W', 'G', 0, 0, 0, 0};
        PutLe32(bytes, 4, version);
        bytes.insert(bytes.end(), stream.Data(), stream.Data() + stream.Size());
        CSaveContainer decoded;
        CSaveError error;
        ASSERT_FALSE(DecodeSaveFile(bytes.data(), bytes.size(), decoded, error));
        EXPECT_EQ(decoded.version, version);
        // Version 1000 selects the legacy mode and 1001 the keyed mode.
        EXPECT_EQ(decoded.mode, version == 1000 ? CSerializer::kModeLegacy : CSerializer::kModeKeyed);
        EXPECT_EQ(decoded.stream.View(), stream.View());
        // With no length field in the header, storedLength is reported as -1.
        EXPECT_EQ(decoded.storedLength, -1);
    }
}

// Each case damages one field of a good file. The decode must return true, name the expected
// problem, leave the container untouched and produce non-empty log and tool texts.
TEST(SaveContainer, EveryDamagedFieldIsRefusedWithItsReason) {
    const std::vector<std::uint8_t> good = Encoded(SampleStream());
    // Each call copies the good bytes and applies one change. The good file itself is never
    // modified.
    const auto with = [&good](std::function<void(std::vector<std::uint8_t>&)> damage) {
        std::vector<std::uint8_t> bytes = good;
        damage(bytes);
        return bytes;
    };
    // The real stream length is used to build stored lengths that are off by one in each
    // direction.
    const std::int32_t length = static_cast<std::int32_t>(SampleStream().Size());
    struct CCase {
        const char* what;
        std::vector<std::uint8_t> bytes;
        ESaveProblem problem;
    };
    // The boundaries checked are 7 and 11 bytes, both short of the 12-byte header, versions 999,
    // 1100 and 1101, and a stored length of -1 or 0x7FFFFFFF. A file of exactly 12 bytes passes
    // the size check but is refused as kBadLength. The zlib cases hit its header, the middle of
    // its data and the last byte of its trailing checksum.
    const CCase cases[] = {
        {"empty", {}, ESaveProblem::kTooShort},
        {"seven bytes", with([](auto& b) { b.resize(7); }), ESaveProblem::kTooShort},
        {"no room for the length", with([](auto& b) { b.resize(11); }), ESaveProblem::kTooShort},
        {"magic", with([](auto& b) { b[2] = 'X'; }), ESaveProblem::kBadMagic},
        {"kind", with([](auto& b) { b[3] = 'Q'; }), ESaveProblem::kBadKind},
        {"version below", with([](auto& b) { PutLe32(b, 4, 999); }), ESaveProblem::kBadVersion},
        {"version above", with([](auto& b) { PutLe32(b, 4, 1100); }), ESaveProblem::kBadVersion},
        {"version 1101", with([](auto& b) { PutLe32(b, 4, 1101); }), ESaveProblem::kBadVersion},
        {"negative length", with([](auto& b) { PutLe32(b, 8, -1); }), ESaveProblem::kBadLength},
        {"length beyond what the bytes can hold", with([](auto& b) { PutLe32(b, 8, 0x7FFFFFFF); }),
         ESaveProblem::kBadLength},
        {"length one more", with([length](auto& b) { PutLe32(b, 8, length + 1); }), ESaveProblem::kLengthMismatch},
        {"length one less", with([length](auto& b) { PutLe32(b, 8, length - 1); }), ESaveProblem::kLengthMismatch},
        {"zlib header", with([](auto& b) { b[12] ^= 0xFF; }), ESaveProblem::kBadCompression},
        {"zlib data", with([](auto& b) { b[b.size() / 2 + 6] ^= 0x55; }), ESaveProblem::kBadCompression},
        {"zlib checksum", with([](auto& b) { b.back() ^= 1; }), ESaveProblem::kBadCompression},
        {"truncated", with([](auto& b) { b.resize(b.size() - 5); }), ESaveProblem::kBadCompression},
        {"no stream", with([](auto& b) { b.resize(12); }), ESaveProblem::kBadLength},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        CSaveContainer decoded;
        // The version is preset to -7, so any write to the container on a refused decode would
        // show.
        decoded.version = -7;
        CSaveError error;
        EXPECT_TRUE(DecodeSaveFile(c.bytes.data(), c.bytes.size(), decoded, error));
        EXPECT_EQ(error.problem, c.problem) << SaveErrorToolText(error);
        EXPECT_EQ(decoded.version, -7);
        EXPECT_FALSE(SaveErrorLogText(error).empty());
        EXPECT_FALSE(SaveErrorToolText(error).empty());
    }
}

// A stored length of 1 << 30 is compared against what the compressed bytes could hold. The error
// carries the rejected value.
TEST(SaveContainer, LengthBeyondTheBytesIsRefusedBeforeInflating) {
    // 100 bytes of zlib data cannot hold a gigabyte: nothing is inflated or reserved for it.
    std::vector<std::uint8_t> bytes = Encoded(SampleStream());
    PutLe32(bytes, 8, 1 << 30);
    CSaveContainer decoded;
    CSaveError error;
    ASSERT_TRUE(DecodeSaveFile(bytes.data(), bytes.size(), decoded, error));
    EXPECT_EQ(error.problem, ESaveProblem::kBadLength);
    EXPECT_EQ(error.value, 1 << 30);
}

// Sizes include each value's length prefix: the int takes 4 bytes, "abc" takes 4 + 3 = 7, and the
// two strings take a 4-byte count plus 5 and 6. The data therefore ends at 4 + 7 + 15 = 26.
TEST(StreamLayout, ListsRootMembersWithTheirSizes) {
    CSerializer writer;
    writer.Put(7, std::int32_t{1});
    writer.Put(3, std::string("abc"));
    writer.Put(9, std::vector<std::string>{"x", "yz"});
    const CMemory stream = writer.Finish();
    CStreamLayout layout;
    ASSERT_FALSE(layout.Read(stream, CSerializer::kModeKeyed));
    ASSERT_EQ(layout.RootMembers().size(), 3u);
    EXPECT_EQ(layout.RootMembers()[0].key, 7);
    EXPECT_EQ(layout.RootMembers()[0].size, 4);
    EXPECT_EQ(layout.RootMembers()[1].key, 3);
    EXPECT_EQ(layout.RootMembers()[1].size, 7);
    EXPECT_EQ(layout.RootMembers()[2].key, 9);
    EXPECT_EQ(layout.RootMembers()[2].size, 4 + 5 + 6);
    EXPECT_EQ(layout.DataEnd(), 26);

    // In the legacy layout the string "hi" likewise takes 4 + 2 = 6 bytes.
    CLegacyScope legacy;
    legacy.Int(1, 5).String(2, "hi");
    CStreamLayout old;
    ASSERT_FALSE(old.Read(CMemory::FromString(legacy.Root()), CSerializer::kModeLegacy));
    ASSERT_EQ(old.RootMembers().size(), 2u);
    EXPECT_EQ(old.RootMembers()[1].key, 2);
    EXPECT_EQ(old.RootMembers()[1].size, 6);
}

TEST(StreamLayout, TablesPointingOutsideTheDataAreRefused) {
    CSerializer writer;
    writer.Put(1, std::int32_t{5});
    writer.BeginField(2);
    writer.BeginScope();
    writer.Put(1, std::string("inner"));
    writer.EndScope();
    const std::string good(writer.Finish().View());
    // Layout: data (4 + 9 bytes), then count, inner scope (position, 1 entry), root (position, 2 entries), offset.
    const std::size_t table = 13;
    const auto patched = [&good](std::size_t at, std::int32_t value) {
        std::string bytes = good;
        bytes.replace(at, 4, CLegacyScope::Le32(value));
        return bytes;
    };
    const std::pair<const char*, std::string> damaged[] = {
        {"offset beyond", patched(good.size() - 4, 1000)},
        {"offset negative", patched(good.size() - 4, -4)},
        {"scope count huge", patched(table, 0x10000000)},
        {"scope count zero", patched(table, 0)},
        {"inner scope position beyond the data", patched(table + 4, 14)},
        {"entry position beyond the data", patched(table + 16, 99)},
        {"entry count too large", patched(table + 8, 5)},
        {"root not at zero", patched(table + 20, 4)},
        {"cut", good.substr(0, good.size() - 1)},
        {"extra byte in the table", good.substr(0, good.size() - 4) + "x" + good.substr(good.size() - 4)},
    };
    // One layout object is reused for every case. A failed Read must leave RootMembers empty
    // rather than holding the previous result.
    CStreamLayout layout;
    // The good stream is parsed first. The emptiness checks that follow therefore show that a
    // failed Read clears members that were present.
    ASSERT_FALSE(layout.Read(CMemory::FromString(good), CSerializer::kModeKeyed));
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(layout.Read(CMemory::FromString(bytes), CSerializer::kModeKeyed));
        EXPECT_TRUE(layout.RootMembers().empty());
    }

    // A one-member legacy root is damaged in three ways. The four bytes at offset 8 are set to 100
    // or to 2, and the root is cut to 7 bytes. Each Read must fail.
    CLegacyScope legacy;
    legacy.Int(1, 5);
    const std::string root = legacy.Root();
    std::string beyond = root;
    beyond.replace(8, 4, CLegacyScope::Le32(100));
    std::string inTable = root;
    inTable.replace(8, 4, CLegacyScope::Le32(2));
    EXPECT_TRUE(layout.Read(CMemory::FromString(beyond), CSerializer::kModeLegacy));
    EXPECT_TRUE(layout.Read(CMemory::FromString(inTable), CSerializer::kModeLegacy));
    EXPECT_TRUE(layout.Read(CMemory::FromString(root.substr(0, 7)), CSerializer::kModeLegacy));
}

} // namespace
} // namespace velmora::test
