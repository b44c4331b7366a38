// Every real page in REAL_PAGES_DIR (skipped when it is not set) is tokenized to its end without
// an error, as a file, a memory block and a stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "htmldoc/tokenizer.h"
#include "tests/real_pages.h"

namespace htmldoc {
namespace {

// The three sources of a page are compared by these two numbers; the defaulted == fails on a
// difference in either the symbol count or the text bytes.
struct Counts {
    std::size_t symbols = 0;
    std::size_t textBytes = 0;
    friend bool operator==(const Counts&, const Counts&) = default;
};

// Takes the lines of a textarea and keeps none, since only the counts matter here.
struct NullTextArea : TextAreaSink {
    void AddLine(std::string) override {}
    void ResetValue() override {}
};

// Runs the tokenizer from Start to syEndOfInput, counting every symbol and the bytes of its
// TokenText.
Counts TokenizeAll(HtmlTokenizer& t) {
    Counts c;
    NullTextArea area;
    t.Start();
    while (t.CurrentSymbol != syEndOfInput) {
        // The tokenizer does not set InPreformatted itself, so the loop sets it at PRE and clears
        // it at its end.
        if (t.CurrentSymbol == syPre) t.InPreformatted = true;
        if (t.CurrentSymbol == syPreEnd) t.InPreformatted = false;
        // Textarea and script contents are taken with their own reads before the symbol is
        // counted; the script callback drops what it receives.
        if (t.CurrentSymbol == syTextArea) t.ReadTextAreaContents(area);
        if (t.CurrentSymbol == syScript)
            t.ReadScriptContents([](const std::string&, std::string) {});
        ++c.symbols;
        c.textBytes += t.TokenText.size();
        t.ReadSymbol();
    }
    return c;
}

TEST(RealPagesTest, EveryPageIsTokenizedToItsEnd) {
    const std::filesystem::path dir = real_pages::Folder();
    if (dir.empty()) GTEST_SKIP() << "REAL_PAGES_DIR is not set or not a folder";
    std::size_t pages = 0;
    for (const std::filesystem::path& path : real_pages::HtmlFilesBelow(dir)) {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        std::stringstream data;
        data << in.rdbuf();
        const std::string page = data.str();

        // The file is opened by the tokenizer itself, and the block and the stream get the bytes
        // read here, so all three see the same input.
        HtmlTokenizer fromFile, fromBlock, fromStream;
        ASSERT_TRUE(fromFile.SetSourceFile(path.string()));
        fromBlock.SetSourceBuffer(page);
        std::istringstream stream(page);
        fromStream.SetSourceStream(stream);
        Counts file, block, streamed;
        ASSERT_NO_THROW(file = TokenizeAll(fromFile));
        ASSERT_NO_THROW(block = TokenizeAll(fromBlock));
        ASSERT_NO_THROW(streamed = TokenizeAll(fromStream));
        EXPECT_GT(block.symbols, 0u);
        EXPECT_EQ(file, block);
        EXPECT_EQ(streamed, block);
        ++pages;
    }
    // A folder holding no HTML page fails rather than passing with nothing checked.
    EXPECT_GT(pages, 0u);
}

}  // namespace
}  // namespace htmldoc
