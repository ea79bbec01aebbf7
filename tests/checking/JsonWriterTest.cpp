/*
 * Tests the parts from which the JSON reports are built: the quoting of text with any bytes, the
 * nesting and commas of the stream writer, and the UTF-8 check. The quoting table runs as a
 * parameterised suite, one test for each row, while the writer gets a fixed series of calls and
 * its whole output is compared.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "checking/JsonWriter.h"

namespace {

struct QuoteCase {
    const char* what;
    std::string text;
    std::string quoted;
};

// GoogleTest prints a parameter through this function; the description reads better than the raw
// bytes, some of which are not valid UTF-8.
void PrintTo(const QuoteCase& c, std::ostream* os)
{
    *os << c.what;
}

class JsonQuoting : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(JsonQuoting, EscapesAndKeepsValidUtf8)
{
    EXPECT_EQ(JsonQuoted(GetParam().text), GetParam().quoted);
}

// The tests are named Case0, Case1 and so on by position, since GoogleTest does not accept the
// blanks of the descriptions in a test name.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonQuoting,
    ::testing::Values(QuoteCase{"plain", "abc", "\"abc\""},
                      QuoteCase{"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                      QuoteCase{"named controls", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
                      QuoteCase{"other controls", std::string("\x01\x1f\0", 3), "\"\\u0001\\u001f\\u0000\""},
                      QuoteCase{"slash and delete stay", "/\x7f", "\"/\x7f\""},
                      QuoteCase{"Cyrillic and four-byte", "Ка\xF0\x9F\x98\x80", "\"Ка\xF0\x9F\x98\x80\""},
                      QuoteCase{"lone Windows-1251 byte",
                                "a\xCA"
                                "b",
                                "\"a\xEF\xBF\xBD"
                                "b\""},
                      QuoteCase{"cut sequence at the end", "a\xD0", "\"a\xEF\xBF\xBD\""},
                      QuoteCase{"overlong slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
                      QuoteCase{"surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}),
    [](const ::testing::TestParamInfo<QuoteCase>& info) { return "Case" + std::to_string(info.index); });

TEST(JsonWriter, NestsWithCommasInTheRightPlaces)
{
    std::ostringstream out;
    JsonWriter json(out);
    // The caller gives only structure and values; commas, line breaks and indents come from the
    // writer. Inside an object, a Key goes before its value.
    json.BeginObject();
    json.Key("a");
    json.BeginArray();
    json.Number(1);
    json.Null();
    // An empty object or array closes on the same line, as {} or [].
    json.BeginObject();
    json.EndObject();
    json.EndArray();
    json.Key("b");
    json.BeginArray();
    json.EndArray();
    json.Key("c");
    json.String("x");
    // Closing the outermost object also ends the output with a line break.
    json.EndObject();
    EXPECT_EQ(out.str(), "{\n  \"a\": [\n    1,\n    null,\n    {}\n  ],\n  \"b\": [],\n  \"c\": \"x\"\n}\n");
}

TEST(JsonWriter, ValidUtf8)
{
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("Карта"));
    // CA opens a two-byte sequence, but E0 is no continuation byte, so the check fails at the
    // first letter.
    EXPECT_FALSE(IsValidUtf8("\xCA\xE0\xF0\xF2\xE0"));
}

}  // namespace
