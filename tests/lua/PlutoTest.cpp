// pluto.persist and pluto.unpersist: round trips of every persistable kind, shared tables and cycles, permanents,
// and damaged or forged strings, which must end in a Lua error.
#include "FakeLuaServices.h"

#include <gtest/gtest.h>
#include <nettle/hmac.h>
#include <zlib.h>

#include <cstring>
#include <functional>

namespace velmora::test {
namespace {

// Encodes seven bits at a time, lowest first, with 0x80 set on every byte but the last. For
// example, 300 gives 0xAC then 0x02. Zero still gives the single byte 0x00 because the body runs
// before the loop test.
std::string Varint(std::uint64_t value) {
    std::string out;
    do {
        const auto low = static_cast<char>(value & 0x7F);
        value >>= 7;
        out += value ? static_cast<char>(low | 0x80) : low;
    } while (value);
    return out;
}

// The first five bytes are the magic and a version byte, and the sixth holds the flags; the "other
// version" and "unknown flag" cases below alter byte 4 and byte 5.
std::string Header(char flags) {
    return std::string("VLPS\x01", 5) + flags;
}

// A body sealed as a string without bytecode.
std::string SealCrc(const std::string& body) {
    std::string out = Header(0) + body;
    // The CRC-32 covers the header as well as the body and is appended low byte first. An empty
    // body therefore seals to 10 bytes, which the "header only" case keeps whole.
    const auto crc = static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(out.data()), out.size()));
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return out;
}

// A body sealed as a string with bytecode, under key.
std::string SealMac(const std::string& body, const std::string& key) {
    // The HMAC-SHA256 is taken over header and body together and its 32 bytes are appended, so
    // sealing under another key changes only those trailing bytes.
    std::string out = Header(1) + body;
    hmac_sha256_ctx context;
    hmac_sha256_set_key(&context, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
    hmac_sha256_update(&context, out.size(), reinterpret_cast<const std::uint8_t*>(out.data()));
    std::string digest(SHA256_DIGEST_SIZE, '\0');
    hmac_sha256_digest(&context, SHA256_DIGEST_SIZE, reinterpret_cast<std::uint8_t*>(digest.data()));
    return out + digest;
}

class Pluto : public ::testing::Test {
protected:
    // The string persist makes of the value of a Lua expression.
    std::string Persisted(const std::string& expr, const std::string& permanents = "{}") {
        // The chunk hands the persisted string out through e:setHttpResponse, and the fixture's
        // Text() then returns it; permanents is Lua source for the first argument.
        EXPECT_FALSE(fx.Run("e:setHttpResponse(pluto.persist(" + permanents + ", " + expr + "))")) << fx.lua->Text();
        return fx.lua->Text();
    }

    // The error unpersist raises for bytes, or "no error".
    std::string UnpersistError(const std::string& bytes) {
        // The bytes reach Lua through the fake file table rather than through source text, so any
        // byte value arrives unescaped. The "chunk failed" prefix keeps a failing fixture apart
        // from an unpersist error.
        fx.files.files["blob"] = bytes;
        if (fx.Run("local ok, err = pcall(pluto.unpersist, {}, e:file('blob'))\n"
                   "e:setHttpResponse(ok and 'no error' or tostring(err))"))
            return "chunk failed: " + fx.lua->Text();
        return fx.lua->Text();
    }

    // Members are built in declaration order, so this scope exists before fx is constructed and is
    // destroyed after it.
    CCharCodeScope m_code{kCharCodeUtf8};
    CLuaFixture fx;
};

TEST_F(Pluto, DataValuesComeBackAsTheyWere) {
    static const char* const kValues[] = {
        "nil",
        "true",
        "false",
        "0",
        "-1.5",
        "1e308",
        "1/0",
        "-1/0",
        "2^53 + 1",
        "''",
        "'a\\0b\\255'",
        "('xy'):rep(100000)",
        "{}",
        "{1, 2, 3, nil, 5}",
        "{a = {b = {c = 'd'}}}",
        "{[true] = false, [1.5] = 'x', [-1] = 0, [''] = {}}",
    };
    // Both sides go through show() rather than ==, so a fresh table with equal contents matches.
    // 2^53 + 1 rounds to 2^53 as a double, and the repeated string is 200000 bytes.
    for (const char* value : kValues) {
        SCOPED_TRACE(value);
        EXPECT_EQ(
            fx.Eval(std::string("show(pluto.unpersist({}, pluto.persist({}, ") + value + "))) == show(" + value + ")"),
            "true");
    }
    // NaN fails every equality, so it is checked by r ~= r. Negative zero is checked by the sign
    // of 1 / r, which a comparison with 0 would miss.
    EXPECT_EQ(fx.Eval("(function(r) return r ~= r end)(pluto.unpersist({}, pluto.persist({}, 0/0)))"), "true");
    EXPECT_EQ(fx.Eval("1 / pluto.unpersist({}, pluto.persist({}, -0))"), "-inf");
    EXPECT_EQ(fx.Eval("require('pluto') == pluto"), "true");
}

TEST_F(Pluto, SharedTablesAndCyclesStayShared) {
    // r ~= t and r.a ~= shared show the result is a new copy, while the other checks show that
    // identity inside it survives, including a shared table used as a key.
    EXPECT_EQ(fx.Eval(R"((function()
        local shared = {n = 1}
        local t = {a = shared, b = shared}
        t.self = t
        shared.back = t
        t[shared] = 'as a key'
        local r = pluto.unpersist({}, pluto.persist({}, t))
        return r ~= t and r.a ~= shared and r.a == r.b and r.self == r and r.a.back == r and r[r.a] == 'as a key'
            and r.a.n == 1
    end)())"),
              "true");
}

TEST_F(Pluto, MetatablesComeAlongAndStayShared) {
    // locked has a __metatable field, so getmetatable answers 'locked'. r[3].z still reaches its
    // __index, which needs the real metatable to come along. rawset stores own without calling the
    // erroring __newindex and returns the table.
    EXPECT_EQ(fx.Eval(R"((function()
        local mt = {__index = {k = 5}}
        local locked = setmetatable({}, {__metatable = 'locked', __index = {z = 1},
                                         __newindex = function() error('never called') end})
        locked = rawset(locked, 'own', 2)
        local r = pluto.unpersist({}, pluto.persist({}, {setmetatable({}, mt), setmetatable({}, mt), locked}))
        return r[1].k == 5 and getmetatable(r[1]) == getmetatable(r[2]) and r[3].z == 1 and r[3].own == 2
            and getmetatable(r[3]) == 'locked'
    end)())"),
              "true");
}

TEST_F(Pluto, FunctionsComeBackWithTheirUpvalues) {
    // Traced: r.add(5) is 5 + 10 = 15 and raises r.shared.count to 1 while the original
    // shared.count stays 0. The copied closure's upvalue is therefore the copied table. fact
    // reaches itself through its own upvalue for 5! = 120.
    EXPECT_EQ(fx.Eval(R"((function()
        local base = 10
        local shared = {count = 0}
        local function add(x) shared.count = shared.count + 1 return x + base end
        local function fact(n) if n <= 1 then return 1 end return n * fact(n - 1) end
        local r = pluto.unpersist({}, pluto.persist({}, {add = add, fact = fact, shared = shared}))
        return {r.add(5), r.fact(5), r.shared.count, shared.count, r.add ~= add}
    end)())"),
              "{1=15,2=120,3=1,4=0,5=true}");
}

TEST_F(Pluto, PermanentsStandForWhatCannotBePersisted) {
    // The persist side maps values to names and the unpersist side maps names back to values; e
    // appears twice, so a permanent may be referenced more than once.
    EXPECT_EQ(fx.Eval(R"((function()
        local s = pluto.persist({[e] = 'engine', [print] = 'print'}, {obj = e, fn = print, twice = {e}})
        local r = pluto.unpersist({engine = e, print = print}, s)
        return r.obj == e and r.fn == print and r.twice[1] == e
    end)())"),
              "true");
    // An empty permanents table leaves the name "engine" unresolved, which must raise an error
    // instead of giving nil.
    EXPECT_EQ(fx.Eval("select(2, pcall(pluto.unpersist, {}, pluto.persist({[e] = 'engine'}, {e})))"),
              "\"unpersist: a permanent is missing from the permanents table\"");
}

TEST_F(Pluto, WhatIsNotDataCannotBePersistedWithoutAPermanent) {
    struct CCase {
        const char* value;
        const char* error;
    };
    static const CCase kCases[] = {
        {"print", "persist: cannot persist a C function"},
        {"{deep = {print}}", "persist: cannot persist a C function"},
        {"(function() local p = print return function() p() end end)()", "persist: cannot persist a C function"},
        {"e", "persist: cannot persist a userdata"},
        {"coroutine.create(function() end)", "persist: cannot persist a thread"},
    };
    // A C function is refused wherever it sits, also nested in a table or held as a closure's
    // upvalue.
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(fx.Eval(std::string("select(2, pcall(pluto.persist, {}, ") + c.value + "))"),
                  std::string("\"") + c.error + "\"");
    }
    // Wrong argument types surface as ordinary Lua argument errors, matched here by substring
    // only.
    EXPECT_NE(fx.Eval("select(2, pcall(pluto.persist, nil, 1))").find("bad argument #1"), std::string::npos);
    EXPECT_NE(fx.Eval("select(2, pcall(pluto.unpersist, {}))").find("bad argument #2"), std::string::npos);
}

TEST_F(Pluto, NestingIsLimitedBothWays) {
    // nest(n) starts from one table and wraps it n - 1 times, so nest(200) is 200 levels deep and
    // loads, while nest(201) is refused.
    const char* nest = "local function nest(n) local t = {} for i = 1, n - 1 do t = {t} end return t end\n";
    EXPECT_FALSE(fx.Run(std::string(nest) + "local r = pluto.unpersist({}, pluto.persist({}, nest(200)))"))
        << fx.lua->Text();
    EXPECT_EQ(
        fx.Eval(std::string("(function() ") + nest + "return select(2, pcall(pluto.persist, {}, nest(201))) end)()"),
        "\"persist: values nest too deeply\"");
    // 201 repeated two-byte pairs, sealed with a valid checksum so that only the depth limit can
    // refuse them.
    std::string deep;
    for (int i = 0; i < 201; ++i)
        deep += std::string("\x07\x00", 2);
    EXPECT_EQ(UnpersistError(SealCrc(deep)), "unpersist: values nest too deeply");
}

TEST_F(Pluto, DamagedOrForeignStringsRaiseLuaErrors) {
    // With a key set, a persisted function comes out in the signed form that the function cases
    // below use.
    fx.lua->SetPersistKey("test key");
    const std::string good = Persisted("{a = 1, s = 'text'}");
    const std::string function = Persisted("function(x) return x end");
    // string.dump gives genuine bytecode to seal by hand; badHeader is that bytecode with one
    // header byte changed.
    EXPECT_FALSE(fx.Run("e:setHttpResponse(string.dump(function(a) return a end))"));
    const std::string bytecode = fx.lua->Text();
    ASSERT_GT(bytecode.size(), 20u);
    std::string badHeader = bytecode;
    badHeader[7] = 9; // the size of an int
    const std::string nan("\x03\x00\x00\x00\x00\x00\x00\xf8\x7f", 9);

    // Flipping bit 0x20 alters one byte and keeps the length, so only the seal can catch it.
    const auto flipped = [](std::string s, std::size_t at) {
        s[at] = static_cast<char>(s[at] ^ 0x20);
        return s;
    };
    struct CCase {
        const char* what;
        std::string bytes;
        const char* error; // the start of the message
    };
    // The cases built with SealCrc or SealMac carry a correct seal, so their errors must come from
    // reading the body. The others cut, extend or alter a real persisted string.
    const CCase kCases[] = {
        {"empty", "", "unpersist: not a persisted string"},
        {"magic only", "VLPS", "unpersist: not a persisted string"},
        {"other magic", "XLPS" + good.substr(4), "unpersist: not a persisted string"},
        {"other version", flipped(good, 4), "unpersist: unknown format version"},
        {"unknown flag", good.substr(0, 5) + '\x02' + good.substr(6), "unpersist: unknown format flags"},
        {"truncated", good.substr(0, good.size() - 1), "unpersist: the string is damaged"},
        {"extended", good + "x", "unpersist: the string is damaged"},
        {"body byte changed", flipped(good, 8), "unpersist: the string is damaged"},
        {"header only", SealCrc("").substr(0, 10), "unpersist: the string is too short"},
        {"function byte changed", flipped(function, function.size() / 2),
         "unpersist: the string is damaged or was signed with another key"},
        {"string past the end", SealCrc("\x04" + Varint(0xFFFFFFFFFFull) + "abc"),
         "unpersist: a length runs past the end of the string"},
        {"endless varint", SealCrc("\x04" + std::string(10, '\x80')), "unpersist: a number is too long"},
        {"reference ahead", SealCrc(std::string("\x05\x01", 2)), "unpersist: a reference names no object"},
        {"reference zero", SealCrc(std::string("\x05\x00", 2)), "unpersist: a reference names no object"},
        {"unknown tag", SealCrc("\x09"), "unpersist: unknown value tag"},
        {"unterminated table", SealCrc(std::string("\x07\x00\x02\x02", 4)), "unpersist: the string ends early"},
        {"bytes after the value", SealCrc(std::string("\x01\x01", 2)), "unpersist: bytes follow the value"},
        {"NaN key", SealCrc(std::string("\x07\x00", 2) + nan + "\x01" + std::string(1, '\0')),
         "unpersist: a table key is NaN"},
        {"metatable not a table", SealCrc(std::string("\x07\x01\x00", 3)), "unpersist: a metatable is not a table"},
        {"missing permanent", SealCrc("\x06\x04\x01k"), "unpersist: a permanent is missing"},
        {"function under a checksum", SealCrc("\x08" + Varint(bytecode.size()) + bytecode + '\x00'),
         "unpersist: function bytecode in a string that is not signed for it"},
        {"source text as code", SealMac("\x08" + Varint(8) + "return 1" + '\x00', "test key"),
         "unpersist: function code is not bytecode"},
        {"wrong upvalue count", SealMac("\x08" + Varint(bytecode.size()) + bytecode + '\x03', "test key"),
         "unpersist: the upvalue count does not match the function"},
        {"bytecode for another machine", SealMac("\x08" + Varint(bytecode.size()) + badHeader + '\x00', "test key"),
         "unpersist: bad header in precompiled chunk"},
        {"cut bytecode", SealMac("\x08" + Varint(20) + bytecode.substr(0, 20) + '\x00', "test key"),
         "unpersist: unexpected end in precompiled chunk"},
        {"signed with another key", SealMac("\x08" + Varint(bytecode.size()) + bytecode + '\x00', "other key"),
         "unpersist: the string is damaged or was signed with another key"},
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string error = UnpersistError(c.bytes);
        // rfind at position 0 matches only at the start, so the message must begin with the
        // expected text and may carry detail after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    // The same signed forms do load when they are sound.
    EXPECT_EQ(UnpersistError(SealMac("\x08" + Varint(bytecode.size()) + bytecode + '\x00', "test key")), "no error");
    EXPECT_EQ(UnpersistError(good), "no error");
    EXPECT_EQ(UnpersistError(function), "no error");
}

// Two fixtures stand for two installations with separate keys, and strings move between them
// through the second fixture's fake file table.
TEST(PlutoKeys, FunctionStringsNeedTheKeyTheyWereSignedWithButDataMovesFreely) {
    CLuaFixture first;
    CLuaFixture second;
    first.lua->SetPersistKey("installation one");
    second.lua->SetPersistKey("installation two");
    ASSERT_FALSE(first.Run("e:setHttpResponse(pluto.persist({}, {f = function() return 42 end}))"));
    second.files.files["fn"] = first.lua->Text();
    ASSERT_FALSE(first.Run("e:setHttpResponse(pluto.persist({}, {n = 42}))"));
    second.files.files["data"] = first.lua->Text();

    // Plain data loads under any key. The function string is refused until the second fixture
    // takes the first one's key.
    EXPECT_EQ(second.Eval("pluto.unpersist({}, e:file('data')).n"), "42");
    EXPECT_EQ(second.Eval("select(2, pcall(pluto.unpersist, {}, e:file('fn')))"),
              "\"unpersist: the string is damaged or was signed with another key\"");
    second.lua->SetPersistKey("installation one");
    EXPECT_EQ(second.Eval("pluto.unpersist({}, e:file('fn')).f()"), "42");
}

} // namespace
} // namespace velmora::test
