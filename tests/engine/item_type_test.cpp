#include <gtest/gtest.h>

#include "Finding.h"

namespace zentrova {
namespace {

TEST(ItemTypeText, FirstRuleThatOccursAnywhereWins) {
    const struct {
        const char* text;
        const char* type;
    } cases[] = {
        {"http://example.org/photo.jpg", "Web Page"},  // scheme wins over extension
        {"https://example.org/", "Web Page"},
        {"FTP://files.example.org/a.txt", "Web Page"},
        {"gopher://old.example.org", "Web Page"},
        {"Cookie:user@example.org/", "Cookies"},
        {"index.html", "WEB Page"},
        {"page.HTM", "WEB Page"},
        {"page.shtml", ""},  // contains neither ".htm" nor ".html"
        {"report.doc.txt", "Document"},
        {"notes.docx", "Document"},
        {"notes.txt", "Text"},
        {"PHOTO.JPG", "Picture"},
        {"diagram.bmp", "Picture"},
        {"a.gif.exe", "Picture"},
        {"movie.avi", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ItemTypeText(c.text), c.type) << c.text;
}

}  // namespace
}  // namespace zentrova
