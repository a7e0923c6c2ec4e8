// The expression evaluator: operators, passes, literals, computed names and failures.
#include "file/CharCode.h"
#include "variables/VelmoraVariables.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Every test that uses m_store starts from a store that reads UTF-8 and treats the single quote as
// a string delimiter. Tests that need a different setup build their own CCompute instead.
class ComputeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_store.SetCharCode(kCharCodeUtf8);
        m_store.AddQuoteChar('\'');
    }
    CVelmoraVariables m_store;
};

// As the cases show, division truncates toward zero (-7/2 is -3) and division or modulo by zero
// gives the empty failure result. Sums wrap at 32 bits (2147483647+1 is -2147483648), while
// literals too large clamp to the int range. + adds when both sides read as numbers ('1'+'2' is 3)
// and concatenates otherwise ('a'+1 is a1). '05'==5 is 0 while '5'==5 is 1. A minus followed by a
// space, a name or a parenthesis fails.
TEST_F(ComputeTest, ExpressionsGiveTheirStringResults) {
    m_store.SetString("s007", "007");
    m_store.SetInteger("i7", 7);
    m_store.SetString("word", "abc");
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"7/2", "3"},
        {"-7/2", "-3"},
        {"7%0", ""},
        {"7/0", ""},
        {"-7%3", "-1"},
        {"'1'+'2'", "3"},
        {"'a'+1", "a1"},
        {"'a'-1", "-1"},
        {"1 + 2 * 3 == 7 && 4 > 3", "1"},
        {"(1+2)*3", "9"},
        {"2*(3+(4-1))", "12"},
        {"10-4-3", "3"},
        {"100/10/5", "2"},
        {"0x10+1", "17"},
        {"0XfF", "255"},
        {"2147483647+1", "-2147483648"},
        {"99999999999", "2147483647"},
        {"-99999999999", "-2147483648"},
        {"0xFFFFFFFF", "2147483647"},
        {"-2147483648/-1", "-2147483648"},
        {"-2147483648%-1", "0"},
        {"65536*65536", "0"},
        {"1 - -1", "2"},
        {"1--1", "2"},
        {"3 * +2", "6"},
        {"1<2", "1"},
        {"2<1", "0"},
        {"3>=3", "1"},
        {"2<=1", "0"},
        {"2>1", "1"},
        {"1!=2", "1"},
        {"1==1", "1"},
        {"'a'=='a'", "1"},
        {"'a'!='b'", "1"},
        {"'5'==5", "1"},
        {"'05'==5", "0"},
        {"0||0", "0"},
        {"0||3", "1"},
        {"2&&0", "0"},
        {"1 || 0 && 0", "1"},
        {"1 < 2 == 1", "1"},
        {"'it\\'s'", "it's"},
        {"'a' + 'b' + 1", "ab1"},
        {"'日本'+'語'", "日本語"},
        {"2*'3'", "6"},
        {" \t\r\n1 +\n2 ", "3"},
        {"s007 == i7", "0"},
        {"s007 + 0", "7"},
        {"s007", "007"},
        {"word", "abc"},
        {"'x", ""},
        {"1 + 'x", ""},
        {"", ""},
        {"()", ""},
        {"(1", ""},
        {"1)", ""},
        {")", ""},
        {"1 2", ""},
        {"1 +", ""},
        {"+", ""},
        {"* 2", ""},
        {"1 * * 2", ""},
        {"-x", ""},
        {"-(1)", ""},
        {"- 1", ""},
        {"'a' 'b'", ""},
        {"(1)(2)", ""},
    };
    // The loop runs inside one test, so each failure message names its expression.
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(m_store.Evaluate(expression), expected) << "expression: " << expression;
}

// Evaluating an unknown name creates it as a non-string zero. The "a=b", "p&q" and "!r" cases show
// that =, &, | and ! are not operators here but part of names, so each of those becomes a new
// variable.
TEST_F(ComputeTest, UnknownNamesAreCreatedAsZero) {
    EXPECT_EQ(m_store.Evaluate("x"), "0");
    const CVariant* x = m_store.Find("x");
    ASSERT_NE(x, nullptr);
    EXPECT_FALSE(x->IsString());
    EXPECT_EQ(m_store.Evaluate("0-x"), "0");
    EXPECT_EQ(m_store.Evaluate("a=b"), "0");
    EXPECT_NE(m_store.Find("a=b"), nullptr);
    EXPECT_EQ(m_store.Evaluate("p&q + p|q + !r"), "0");
    EXPECT_NE(m_store.Find("p&q"), nullptr);
    EXPECT_NE(m_store.Find("!r"), nullptr);
}

TEST_F(ComputeTest, ComputedNamesSubstituteInnerExpressions) {
    m_store.SetInteger("i", 3);
    m_store.SetInteger("a3.x", 5);
    m_store.SetString("key", "name");
    m_store.SetString("t.name", "found");
    EXPECT_EQ(m_store.Evaluate("a(i).x"), "5");
    EXPECT_EQ(m_store.Evaluate("a(i).x * 2"), "10");
    EXPECT_EQ(m_store.Evaluate("a(i+1).x"), "0");
    EXPECT_NE(m_store.Find("a4.x"), nullptr);
    EXPECT_EQ(m_store.Evaluate("t.(key)"), "found");
    EXPECT_EQ(m_store.Evaluate("b(i)(i)"), "0");
    EXPECT_NE(m_store.Find("b33"), nullptr);
    EXPECT_EQ(m_store.Evaluate("a(i"), "");
    EXPECT_EQ(m_store.Evaluate("a(1/0).x"), "");
}

// Each leading $ evaluates the rest once more: $pointer yields pointer's value "target", and
// $$pointer evaluates that again to 42. Text without $ comes back unchanged, and a lone $ gives
// empty.
TEST_F(ComputeTest, DollarParametersEvaluateOncePerDollar) {
    m_store.SetString("pointer", "target");
    m_store.SetInteger("target", 42);
    EXPECT_EQ(m_store.EvaluateParameter("$"), "");
    EXPECT_EQ(m_store.EvaluateParameter("$1+1"), "2");
    EXPECT_EQ(m_store.EvaluateParameter("$pointer"), "target");
    EXPECT_EQ(m_store.EvaluateParameter("$$pointer"), "42");
    EXPECT_EQ(m_store.EvaluateParameter("plain text"), "plain text");
}

// This uses a bare CCompute rather than the fixture, so no quote character is registered until
// AddQuoteChar is called.
TEST_F(ComputeTest, QuoteCharactersAreConfigurable) {
    CCompute plain;
    EXPECT_EQ(plain.Evaluate("'a'"), "0"); // without a registered quote it is a name
    plain.AddQuoteChar('"');
    EXPECT_EQ(plain.Evaluate("\"a\" + \"b\""), "ab");
}

TEST_F(ComputeTest, ShiftJisStringsAreScannedWhole) {
    CCompute sjis;
    sjis.SetCharCode(kCharCodeShiftJis);
    sjis.AddQuoteChar('\'');
    // 表 ends in 0x5C: the quote after it closes the literal instead of being escaped.
    EXPECT_EQ(sjis.Evaluate("'\x95\x5c'+'x'"), "\x95\x5cx");
    // A multibyte name is scanned as one token as well, so it resolves to the variable set here: 9
    // + 1 is 10.
    sjis.SetInteger("\x95\x5c", 9);
    EXPECT_EQ(sjis.Evaluate("\x95\x5c+1"), "10");
}

// Deep nesting fails with the empty result, while a flat sum of similar length still evaluates, to
// 100001. A NUL and a 0xFF byte after an open parenthesis also fail.
TEST_F(ComputeTest, HostileExpressionsFailQuietly) {
    EXPECT_EQ(m_store.Evaluate(std::string(100000, '(') + "1" + std::string(100000, ')')), "");
    std::string longSum = "1";
    for (int i = 0; i < 100000; ++i)
        longSum += "+1";
    EXPECT_EQ(m_store.Evaluate(longSum), "100001");
    EXPECT_EQ(m_store.Evaluate(std::string("(\x00\xff", 3)), "");
}

} // namespace
} // namespace velmora
