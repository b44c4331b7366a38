#pragma once
// Frameset documents: HoldsFrameset tells whether a document is one (a FRAMESET before any
// body content), ReadFrameset reads its FRAMESET and FRAME tags into a tree of framesets. The
// tree belongs to the viewer; the parser reaches it only through FramesetBuilder. The head
// items (TITLE, BASE, META, BGSOUND, SCRIPT) are read as for an ordinary page; no sections are
// built.

#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "htmldoc/attributes.h"
#include "htmldoc/document_builder.h"
#include "htmldoc/tokenizer.h"

namespace htmldoc {

// One frameset of the tree being read.
class FramesetBuilder {
  public:
    virtual ~FramesetBuilder() = default;
    // The FRAMESET tag's attributes (ROWS, COLS, BORDER, FRAMEBORDER).
    virtual void ApplyAttributes(const TAttributeList& attributes) = 0;
    // A nested FRAMESET: a new child set, appended to this set's children.
    virtual FramesetBuilder& NewChildSet() = 0;
    // A FRAME of the document named documentName; info holds the head items read so far.
    virtual void NewFrame(const TAttributeList* attributes, const std::string& documentName,
                          const DocumentInfo& info) = 0;
    // The end of this FRAMESET; info holds the title, base and base target read so far.
    virtual void CompleteFrameset(const DocumentInfo& info) = 0;
};

// Where a frame document comes from: a file, a memory block, lines or a stream.
struct FrameSource {
    int Kind = skTextFile;  // skTextFile, skMemoryBlock, skStringList or skStream
    std::string FileName;
    std::string_view Buffer;
    const std::vector<std::string>* Lines = nullptr;
    std::istream* Stream = nullptr;
};

// A file that cannot be opened raises std::runtime_error; any other failure answers false.
bool HoldsFrameset(const FrameSource& source, const TIncludeType& onInclude);

// Reads the framesets of the document into top (the outermost FRAMESET's attributes go to
// top itself) and answers whether a FRAMESET was read. A file that cannot be opened raises
// std::runtime_error; a malformed document ends the parse quietly and what was read stays.
// Framesets nested deeper than kMaxFramesetDepth, and tags beyond kMaxFramesetItems frames and
// sets in all, are read past.
struct FramesetHandlers {
    TIncludeType OnInclude;
    TScriptEvent OnScript;
    std::function<void(const std::string& src, int loop, bool terminate)> OnSoundRequest;
    std::function<void(const std::string& httpEquiv, const std::string& name,
                       const std::string& content)>
        OnMeta;
};
inline constexpr int kMaxFramesetDepth = 16;
inline constexpr int kMaxFramesetItems = 256;
bool ReadFrameset(FramesetBuilder& top, const FrameSource& source, const std::string& documentName,
                  const FramesetHandlers& handlers, DocumentInfo& info);

}  // namespace htmldoc
