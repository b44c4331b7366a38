// Frameset documents: which documents are framesets, and the tree of framesets and frames
// read from them.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "htmldoc/frameset_parser.h"
#include "htmldoc/symbols.h"

namespace htmldoc {
namespace {

// Wraps the text as an in-memory source so each case below can be a plain string.
bool Holds(const std::string& text) {
    FrameSource source;
    source.Kind = skMemoryBlock;
    source.Buffer = text;
    return HoldsFrameset(source, nullptr);
}

// The cases show that title, meta, script and comment tags before a frameset still count as a
// frameset document. Body or text content before it does not count, and neither does an empty
// document or a frameset inside a comment that is never closed.
TEST(HoldsFrameset, TellsFramesetDocuments) {
    struct Case {
        std::string text;
        bool expected;
    } cases[] = {
        {"<title>t</title><meta name=x content=y><frameset cols=*><frame></frameset>", true},
        {"<body><frameset>", false},
        {"<p>text<frameset>", false},
        {"<script>document.write('<body>')</script><frameset rows=*>", true},
        {"<html><head><!-- <body> --></head><frameset>", true},
        {"", false},
        {"<!-- open comment <frameset>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Holds(c.text), c.expected) << c.text;
}

// The string-list and stream kinds are read like a memory block. A source given only a FileName
// that names a missing file makes HoldsFrameset throw std::runtime_error.
TEST(HoldsFrameset, ReadsFilesStringsAndStreams) {
    const std::vector<std::string> lines{"<title>x</title>", "<frameset cols=\"50%,50%\">"};
    FrameSource strings;
    strings.Kind = skStringList;
    strings.Lines = &lines;
    EXPECT_TRUE(HoldsFrameset(strings, nullptr));
    std::istringstream in("<frameset rows=*>");
    FrameSource stream;
    stream.Kind = skStream;
    stream.Stream = &in;
    EXPECT_TRUE(HoldsFrameset(stream, nullptr));
    FrameSource missing;
    missing.FileName = "/no/such/folder/frames.htm";
    EXPECT_THROW(HoldsFrameset(missing, nullptr), std::runtime_error);
}

// Records the tree as text: "set(ROWS|COLS)[children]" and "frame(NAME)".
class RecordingSet : public FramesetBuilder {
  public:
    // When both attributes are present they are joined without a separator, as "rows=...cols=...".
    void ApplyAttributes(const TAttributeList& attributes) override {
        if (const TAttribute* a = attributes.Find(saRows)) sizes = "rows=" + a->Text;
        if (const TAttribute* a = attributes.Find(saCols)) sizes += "cols=" + a->Text;
    }
    // Each child lives in its own unique_ptr, so the reference returned and the pointer kept in
    // order stay valid when children grows.
    FramesetBuilder& NewChildSet() override {
        children.push_back(std::make_unique<RecordingSet>());
        order.push_back(children.back().get());
        return *children.back();
    }
    // The attribute list may be null, and then the frame is recorded with an empty name. Each
    // entry reads "name@documentName@base".
    void NewFrame(const TAttributeList* attributes, const std::string& documentName,
                  const DocumentInfo& info) override {
        const TAttribute* name = attributes ? attributes->Find(saName) : nullptr;
        frames.push_back((name ? name->Text : std::string()) + "@" + documentName + "@" +
                         info.Base);
        order.push_back(nullptr);
    }
    // Only a completed set ends with "]" in Text. A set that never got this call ends with "...",
    // so the expected strings also check completion.
    void CompleteFrameset(const DocumentInfo& info) override {
        completed = true;
        baseTarget = info.BaseTarget;
    }
    // Each non-null entry in order takes the next child set, and each null entry takes the next
    // frame, which rebuilds document order. For example, a set with cols=* holding frame a gives
    // "set(cols=*)[frame(a@doc@)]".
    std::string Text() const {
        std::string text = "set(" + sizes + ")[";
        std::size_t frame = 0, child = 0;
        for (const RecordingSet* item : order) {
            if (item)
                text += children[child++]->Text();
            else
                text += "frame(" + frames[frame++] + ")";
        }
        return text + (completed ? "]" : "...");
    }

    std::string sizes, baseTarget;
    std::vector<std::unique_ptr<RecordingSet>> children;
    std::vector<std::string> frames;
    // Holds one entry per NewChildSet or NewFrame call, with nullptr standing for a frame.
    std::vector<const RecordingSet*> order;
    bool completed = false;
};

struct ReadResult {
    bool found;
    std::string tree;
    DocumentInfo info;
    std::vector<std::string> metas;
    // The builder ReadFrameset fills; tree is its Text taken after the read.
    RecordingSet top;
};

std::unique_ptr<ReadResult> Read(const std::string& text) {
    auto r = std::make_unique<ReadResult>();
    FrameSource source;
    source.Kind = skMemoryBlock;
    source.Buffer = text;
    FramesetHandlers handlers;
    // Records each meta as http-equiv and content joined by "=", ignoring the middle argument.
    handlers.OnMeta = [&r](const std::string& httpEquiv, const std::string&,
                           const std::string& content) {
        r->metas.push_back(httpEquiv + "=" + content);
    };
    // "/pages/doc.htm" is the document name every frame receives.
    r->found = ReadFrameset(r->top, source, "/pages/doc.htm", handlers, r->info);
    r->tree = r->top.Text();
    return r;
}

TEST(ReadFrameset, BuildsNestedSetsInDocumentOrder) {
    const auto r = Read(
        "<title>Help</title><base href=\"/other/\" target=main>"
        "<meta http-equiv=refresh content=\"5; url=next.htm\">"
        "<frameset cols=\"30%,*\"><frame name=toc src=toc.htm>"
        "<frameset rows=\"100,*\"><frame name=top><frame name=main></frameset>"
        "<noframes><frame name=hidden></noframes>"
        "</frameset><body><frameset><frame name=late></frameset>");
    EXPECT_TRUE(r->found);
    // Frames inside noframes are absent. The frameset after body is not read either. The base href
    // "/other/" reaches every frame, and the base target reaches CompleteFrameset of the top set.
    EXPECT_EQ(r->tree,
              "set(cols=30%,*)[frame(toc@/pages/doc.htm@/other/)"
              "set(rows=100,*)[frame(top@/pages/doc.htm@/other/)"
              "frame(main@/pages/doc.htm@/other/)]]");
    EXPECT_EQ(r->info.Title, "Help");
    EXPECT_EQ(r->top.baseTarget, "main");
    EXPECT_EQ(r->metas, std::vector<std::string>{"refresh=5; url=next.htm"});
}

TEST(ReadFrameset, AMalformedDocumentKeepsWhatWasRead) {
    // The open comment ends the parse; the set still gets completed.
    const auto r =
        Read("<frameset rows=\"50%,50%\"><frame name=a>\n<frame name=b><!-- never closed");
    EXPECT_TRUE(r->found);
    // rfind with position 0 checks only the prefix, so frame a must come first and nothing after
    // it is pinned.
    EXPECT_EQ(r->tree.rfind("set(rows=50%,50%)[frame(a@/pages/doc.htm@)", 0), 0u) << r->tree;
    EXPECT_TRUE(r->top.completed);
    EXPECT_FALSE(Read("<p>no frames here")->found);
}

TEST(ReadFrameset, DeepOrWideDocumentsAreCapped) {
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<frameset>";
    deep += "<frame name=x>";
    const auto r = Read(deep);
    EXPECT_TRUE(r->found);
    int depth = 0;
    // Follows the first child down to a set without children and counts the levels below top.
    for (const RecordingSet* s = &r->top; !s->children.empty(); s = s->children.front().get())
        ++depth;
    // 200000 nested framesets stop at kMaxFramesetDepth - 1 levels under the top set, and the
    // document still counts as found.
    EXPECT_EQ(depth, kMaxFramesetDepth - 1);

    std::string wide = "<frameset>";
    for (int i = 0; i < 5000; ++i)
        wide += "<frame>";
    // Of 5000 frames in one set, kMaxFramesetItems - 1 are kept.
    EXPECT_EQ(Read(wide)->top.frames.size(), static_cast<std::size_t>(kMaxFramesetItems - 1));
}

}  // namespace
}  // namespace htmldoc
