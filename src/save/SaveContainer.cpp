// The BOW container: zlib deflate and inflate around the serializer buffer.
#include "save/SaveContainer.h"

#include "file/Serializer.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace velmora {

namespace {

// The current header is "BOW", a kind byte, a 32-bit version and the 32-bit stored length. Older
// versions end after the version, at 8 bytes.
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kOldHeaderSize = 8;
// Deflate never does better than about 1032 to 1, so a larger stored length cannot belong to these bytes.
constexpr std::uint64_t kMaxInflateRatio = 1032;

std::int32_t ReadLe32(const std::uint8_t* p) {
    // The top byte is widened to unsigned before the 24-bit shift, so it never shifts into a
    // signed int's sign bit.
    return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

void AppendLe32(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    // Writes the low byte first, matching ReadLe32.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Inflates into a buffer that grows with the output, so a damaged stream cannot make us reserve what it claims.
bool Inflate(const std::uint8_t* data, std::size_t size, std::size_t expected, std::vector<std::uint8_t>& out,
             CSaveError& outError) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        outError = {ESaveProblem::kBadCompression};
        return true;
    }
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(std::min<std::size_t>(size, UINT_MAX));
    // The first buffer is four times the input, at least 4096 bytes, and never more than expected.
    // Example: 100 input bytes expecting 50000 give 4096, which doubles to 8192, 16384 and 32768,
    // then is capped at 50000.
    out.resize(std::min<std::size_t>(expected, std::max<std::size_t>(size * 4, 4096)));
    std::size_t produced = 0;
    int status = Z_OK;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() >= expected) {
                // Full, yet the stream goes on: it holds more than the stored length says. One spare byte tells
                // a stream that ends right here from one that does not.
                if (out.size() > expected)
                    break;
                // Only a stream holding more than `expected` bytes can fill this spare byte. If it
                // does, the loop stops on the next pass.
                out.resize(expected + 1);
            } else {
                out.resize(std::min(expected, out.size() * 2));
            }
        }
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - produced, UINT_MAX));
        const uInt before = zs.avail_out;
        status = inflate(&zs, Z_NO_FLUSH);
        produced += before - zs.avail_out;
        // Z_BUF_ERROR only means no progress with the current buffers. The loop then grows the
        // output, unless the input is used up.
        if (status == Z_STREAM_END || (status != Z_OK && status != Z_BUF_ERROR))
            break;
        if (status == Z_BUF_ERROR && zs.avail_in == 0)
            break; // the input ended before the stream did
    }
    inflateEnd(&zs);
    // Stopping with more output than expected is reported as a length mismatch. Any other stop
    // before the stream's end is reported as bad compression.
    if (status != Z_STREAM_END) {
        outError = produced > expected ? CSaveError{ESaveProblem::kLengthMismatch, static_cast<std::int64_t>(expected)}
                                       : CSaveError{ESaveProblem::kBadCompression};
        return true;
    }
    // Covers a stream that ended short of the stored length, or one that ended inside the spare
    // byte.
    if (produced != expected) {
        outError = {ESaveProblem::kLengthMismatch, static_cast<std::int64_t>(expected)};
        return true;
    }
    out.resize(produced);
    return false;
}

} // namespace

bool DecodeSaveFile(const std::uint8_t* data, std::size_t size, CSaveContainer& out, CSaveError& outError) {
    // Checks run in order: size, magic, kind, version. The first failure fills outError and stops.
    if (size < kOldHeaderSize) {
        outError = {ESaveProblem::kTooShort, static_cast<std::int64_t>(size)};
        return true;
    }
    if (std::memcmp(data, "BOW", 3) != 0) {
        outError = {ESaveProblem::kBadMagic};
        return true;
    }
    if (!IsSaveKind(data[3])) {
        outError = {ESaveProblem::kBadKind, data[3]};
        return true;
    }
    const std::int32_t version = ReadLe32(data + 4);
    if (version < kSaveOldestVersion || version > kSaveNewestReadable) {
        outError = {ESaveProblem::kBadVersion, version};
        return true;
    }
    CSaveContainer result;
    result.kind = static_cast<ESaveKind>(data[3]);
    result.version = version;
    result.fileSize = size;
    // Only the oldest version uses the legacy serializer mode. Every later version, including the
    // uncompressed one, is keyed.
    result.mode = version == kSaveOldestVersion ? CSerializer::kModeLegacy : CSerializer::kModeKeyed;
    // In uncompressed versions everything after the 8-byte header is the stream, and storedLength
    // stays -1.
    if (version < kSaveFirstCompressed) {
        result.stream = CMemory::FromBytes(data + kOldHeaderSize, size - kOldHeaderSize);
        out = std::move(result);
        return false;
    }
    if (size < kHeaderSize) {
        outError = {ESaveProblem::kTooShort, static_cast<std::int64_t>(size)};
        return true;
    }
    const std::int32_t stored = ReadLe32(data + 8);
    const std::size_t compressed = size - kHeaderSize;
    // Example: 10 compressed bytes allow a stored length of at most 10320. Larger or negative
    // lengths fail before any memory is reserved.
    if (stored < 0 || static_cast<std::uint64_t>(stored) > compressed * kMaxInflateRatio) {
        outError = {ESaveProblem::kBadLength, stored};
        return true;
    }
    std::vector<std::uint8_t> inflated;
    if (Inflate(data + kHeaderSize, compressed, static_cast<std::size_t>(stored), inflated, outError))
        return true;
    result.storedLength = stored;
    result.compressedSize = compressed;
    result.stream = CMemory::FromBytes(inflated.data(), inflated.size());
    out = std::move(result);
    return false;
}

bool EncodeSaveFile(ESaveKind kind, const CMemory& stream, std::vector<std::uint8_t>& outBytes) {
    // The stored length field is a signed 32-bit value, so a longer stream cannot be described.
    if (stream.Size() > static_cast<std::size_t>(INT32_MAX))
        return true;
    z_stream zs{};
    // Uses compression level 9 with a 15-bit window, which gives the zlib format that inflateInit
    // reads back.
    if (deflateInit2(&zs, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return true;
    // Sized for the whole deflate stream: data that does not compress grows a little.
    std::vector<std::uint8_t> bytes(kHeaderSize + deflateBound(&zs, static_cast<uLong>(stream.Size())));
    zs.next_in = const_cast<Bytef*>(stream.Data());
    zs.avail_in = static_cast<uInt>(stream.Size());
    zs.next_out = bytes.data() + kHeaderSize;
    zs.avail_out = static_cast<uInt>(bytes.size() - kHeaderSize);
    // One Z_FINISH call into a deflateBound-sized buffer must end the stream. Any other status is
    // treated as failure.
    const int status = deflate(&zs, Z_FINISH);
    const std::size_t compressed = zs.total_out;
    deflateEnd(&zs);
    if (status != Z_STREAM_END)
        return true;
    bytes.resize(kHeaderSize + compressed);
    // The header is written last, into the 12 reserved bytes, with the current version and the
    // uncompressed stream size as the stored length.
    std::vector<std::uint8_t> header = {'B', 'O', 'W', static_cast<std::uint8_t>(kind)};
    AppendLe32(header, kSaveVersion);
    AppendLe32(header, static_cast<std::int32_t>(stream.Size()));
    std::copy(header.begin(), header.end(), bytes.begin());
    outBytes = std::move(bytes);
    return false;
}

} // namespace velmora
