// The checker's JSON: every text quoted as JSON wants it, whatever its bytes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "checking/CheckReports.h"
#include "checking/OpenDiscToCheck.h"

namespace {

struct QuoteCase {
    const char* what;
    std::string text;
    std::string quoted;
};

// The error report carries the text as the value of "error".
TEST(CheckReportsTest, EscapesAndKeepsValidUtf8)
{
    const QuoteCase cases[] = {
        {"plain", "abc", "\"abc\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"named controls", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {"other controls", std::string("\x01\x1f\0", 3), "\"\\u0001\\u001f\\u0000\""},
        {"slash and delete stay", "/\x7f", "\"/\x7f\""},
        {"Cyrillic and four-byte", "Ка\xF0\x9F\x98\x80", "\"Ка\xF0\x9F\x98\x80\""},
        {"lone Windows-1251 byte",
         "a\xCA"
         "b",
         "\"a\xEF\xBF\xBD"
         "b\""},
        {"cut sequence at the end", "a\xD0", "\"a\xEF\xBF\xBD\""},
        {"overlong slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const QuoteCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        checking::WriteJsonError("/disc", c.text, out);
        EXPECT_EQ(out.str(), "{\n  \"root\": \"/disc\",\n  \"error\": " + c.quoted + "\n}\n");
    }
}

TEST(CheckReportsTest, TheReportNestsEveryKindInOrder)
{
    checking::CheckReport report;
    report.lists = 2;
    report.programs = 3;
    report.findings.push_back(
        {checking::FindingKind::MissingInstaller, "\\EpocList\\a.txt", 4, "Game", "no installer"});
    std::ostringstream out;
    WriteJsonReport("/disc", report, out);
    const std::string json = out.str();
    EXPECT_EQ(json.rfind("{\n  \"root\": \"/disc\",\n  \"discFolder\": null,\n  \"lists\": 2,\n  \"programs\": 3,", 0),
              0u)
        << json;
    EXPECT_NE(json.find("\"unreadable-list\": [],\n    \"missing-installer\": [\n      {\n        \"file\": "
                        "\"\\\\EpocList\\\\a.txt\",\n        \"line\": 4,\n        \"name\": \"Game\",\n"),
              std::string::npos)
        << json;
    EXPECT_EQ(json.substr(json.size() - 4), "}\n}\n");
}

}  // namespace
