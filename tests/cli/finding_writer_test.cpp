#include <gtest/gtest.h>

#include "FindingWriter.h"

namespace zentrova::cli {
namespace {

std::string Json(std::string_view s) {
    std::string out;
    AppendJsonString(s, out);
    return out;
}

TEST(FindingWriter, JsonKeepsValidUtf8AndEscapesEverythingElse) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
        {"t\tn\nr\r\x01\x1f\x7f", "\"t\\tn\\nr\\r\\u0001\\u001f\\u007f\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"caf\xe9", "\"caf\\u00e9\""},  // Latin-1 byte
        {"\xff\xfe", "\"\\u00ff\\u00fe\""},
        {"\xc3", "\"\\u00c3\""},                                   // cut short at the end
        {"\xc3(", "\"\\u00c3(\""},                                 // bad continuation
        {"\xc0\xaf", "\"\\u00c0\\u00af\""},                        // overlong
        {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},             // UTF-16 surrogate
        {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},  // above U+10FFFF
        {std::string("a\0b", 3), "\"a\\u0000b\""},
    };
    for (const auto& c : cases) EXPECT_EQ(Json(c.in), c.out) << c.in;
}

TEST(FindingWriter, CsvQuotesOnlyWhereNeeded) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"\xff raw", "\xff raw"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendCsvField(c.in, out);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(FindingWriter, RecordsOfEachFormat) {
    Finding f;
    f.Text = "a\tb.jpg";
    f.TypeText = "Picture";
    f.MatchedWord = "xxx";
    f.PreviewTarget = "/d/a\tb.jpg";
    f.SiteHit = true;
    f.Source = FindingSource::History;
    std::string text, csv, json;
    AppendFinding(f, OutputFormat::Text, text);
    AppendFinding(f, OutputFormat::Csv, csv);
    AppendFinding(f, OutputFormat::Json, json);
    EXPECT_EQ(text, "a\\tb.jpg\tPicture\txxx\t/d/a\\tb.jpg\tred\n");
    EXPECT_EQ(csv, "a\tb.jpg,Picture,xxx,/d/a\tb.jpg,true,history\r\n");
    EXPECT_EQ(json,
              "{\"text\":\"a\\tb.jpg\",\"type\":\"Picture\",\"matched_word\":\"xxx\","
              "\"preview_target\":\"/d/a\\tb.jpg\",\"site_hit\":true,\"source\":\"history\"}\n");
    f.SiteHit = false;
    f.Source = FindingSource::Drive;
    text.clear();
    AppendFinding(f, OutputFormat::Text, text);
    EXPECT_EQ(text.substr(text.size() - 3), "\t-\n");
    EXPECT_EQ(FormatHeader(OutputFormat::Csv),
              "text,type,matched_word,preview_target,site_hit,source\r\n");
}

}  // namespace
}  // namespace zentrova::cli
