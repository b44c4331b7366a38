#pragma once
// The parse entries: HTML (from a file, a memory block, lines or a stream) or plain text is
// read into a document root. The root should be cleared and given its defaults
// (TSectionList::ClearDocument, ApplyViewerDefaults) first. Anchors go to root.NameList;
// the title and base come back in DocumentInfo (filled also when the parse ends in an error).

#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "htmldoc/section_model.h"
#include "htmldoc/tokenizer.h"

namespace htmldoc {

// The viewer's handlers the parse calls; each may be empty.
struct ParseHandlers {
    // A server-side include directive: (command, NAME="value" lines) -> text to read instead.
    TIncludeType OnInclude;
    // BGSOUND: (SRC, LOOP (1 when missing), terminate = false).
    std::function<void(const std::string& src, int loop, bool terminate)> OnSoundRequest;
    // META: (HTTP-EQUIV, NAME, CONTENT), each empty when missing.
    std::function<void(const std::string& httpEquiv, const std::string& name,
                       const std::string& content)>
        OnMeta;
};

struct DocumentInfo {
    std::string Title;
    std::string Base;        // BASE HREF
    std::string BaseTarget;  // BASE TARGET
};

// A file that cannot be opened raises std::runtime_error; an open comment at the end of the
// file is swallowed and what was read stays.
void ReadDocumentFile(TSectionList& root, const std::string& fileName,
                      const ParseHandlers& handlers, DocumentInfo& info);
// These pass EParseError on (after adding what was read).
void ReadDocumentBuffer(TSectionList& root, std::string_view buffer, const ParseHandlers& handlers,
                        DocumentInfo& info);
void ReadDocumentStrings(TSectionList& root, const std::vector<std::string>& lines,
                         const ParseHandlers& handlers, DocumentInfo& info);
void ReadDocumentStream(TSectionList& root, std::istream& stream, const ParseHandlers& handlers,
                        DocumentInfo& info);

// Plain text: one preformatted line per line of the text, no markup.
void ReadPlainTextFile(TSectionList& root, const std::string& fileName);
void ReadPlainTextStrings(TSectionList& root, const std::vector<std::string>& lines);

}  // namespace htmldoc
