/*
 * Reads the head of an HTML document with the tokenizer until the first body-content tag or end of
 * input. On the way it reports TITLE, BASE, META and BGSOUND items and hands scripts to a handler.
 * FRAMESET tags met in that head are read recursively by FramesetReader into a FramesetBuilder
 * tree. One item counter for the whole document and a depth bound limit how much of the tree is
 * built. HoldsFrameset makes a lighter pass that stops at the first FRAMESET or body tag without
 * building anything. Both open the source before their try block, so only failures while parsing
 * are caught and end the read.
 */
#include "htmldoc/frameset_parser.h"

#include <stdexcept>

#include "htmldoc/symbols.h"

namespace htmldoc {

namespace {

// Meeting any of these tags ends the head scan in both Read and HoldsFrameset, so a FRAMESET that
// comes after them is never seen.
bool IsBodySymbol(int symbol) {
    switch (symbol) {
        case syBody:
        case syP:
        case syH:
        case syHr:
        case syOl:
        case syUl:
        case syDir:
        case syMenu:
        case syDl:
        case syAddress:
        case syBlockquote:
        case syPre:
        case syImg:
        case syTable:
        case syForm:
            return true;
        default:
            return false;
    }
}

// Answers an empty string when the tag lacks the attribute, so callers need no null checks.
std::string TextOf(const TAttributeList& attributes, int code) {
    const TAttribute* a = attributes.Find(code);
    return a ? a->Text : std::string();
}

// Opens the source on the tokenizer; a file that cannot be opened raises.
void OpenSource(HtmlTokenizer& tok, const FrameSource& source) {
    // A null Lines or Stream pointer gives the tokenizer an empty buffer instead; the default
    // branch covers skMemoryBlock and any other Kind by reading Buffer.
    switch (source.Kind) {
        case skTextFile:
            tok.OpenSourceFile(source.FileName);
            break;
        case skStringList:
            if (source.Lines)
                tok.SetSourceStrings(*source.Lines);
            else
                tok.SetSourceBuffer({});
            break;
        case skStream:
            if (source.Stream) {
                // Clearing the stream's state flags and rewinding to 0 lets a stream that was
                // already read, for example by HoldsFrameset on the same FrameSource, be read
                // again from its start.
                source.Stream->clear();
                source.Stream->seekg(0);
                tok.SetSourceStream(*source.Stream);
            } else {
                tok.SetSourceBuffer({});
            }
            break;
        default:
            tok.SetSourceBuffer(source.Buffer);
            break;
    }
}

// Holds the tokenizer and counters of one ReadFrameset call; documentName_, handlers_ and info_
// are references, so a reader must not outlive the arguments it was built from.
class FramesetReader {
  public:
    FramesetReader(const std::string& documentName, const FramesetHandlers& handlers,
                   DocumentInfo& info)
        : documentName_(documentName), handlers_(handlers), info_(info) {
        tok_.OnInclude = handlers.OnInclude;
        // Title is appended to while reading, so without this reset a reused DocumentInfo would
        // keep an older title in front of the new one.
        info_ = {};
    }

    HtmlTokenizer& Tokenizer() { return tok_; }

    bool Found() const { return found_; }

    // Each pass ends by reading the next symbol; the TITLE case uses continue instead, because its
    // inner loop already stopped on the first non-text symbol, which must be examined rather than
    // skipped.
    void Read(FramesetBuilder& top) {
        tok_.Start();
        while (Symbol() != syEndOfInput && !IsBodySymbol(Symbol())) {
            switch (Symbol()) {
                case syTitle:
                    tok_.ReadSymbol();
                    while (Symbol() == syText) {
                        info_.Title += tok_.TokenText;
                        tok_.ReadSymbol();
                    }
                    continue;
                case syBase:
                    info_.Base = TextOf(tok_.AttributeList, saHref);
                    info_.BaseTarget = TextOf(tok_.AttributeList, saTarget);
                    break;
                case syFrameset:
                    // Every top-level FRAMESET is parsed into the same top builder, so a second
                    // one applies its attributes to top again and adds its children there.
                    if (items_ < kMaxFramesetItems) {
                        ++items_;
                        found_ = true;
                        ParseFramesetContents(top, 1);
                    }
                    break;
                case syNoFrames:
                case syScript:
                    SkipNoFramesOrScript();
                    break;
                case syBgSound:
                    // Reports only when SRC is present and a handler is set; a missing LOOP
                    // attribute gives 1.
                    if (const TAttribute* src = tok_.AttributeList.Find(saSrc);
                        src && handlers_.OnSoundRequest) {
                        const TAttribute* loop = tok_.AttributeList.Find(saLoop);
                        handlers_.OnSoundRequest(src->Text, loop ? loop->Number : 1, false);
                    }
                    break;
                case syMeta:
                    if (handlers_.OnMeta)
                        handlers_.OnMeta(TextOf(tok_.AttributeList, saHttpEquiv),
                                         TextOf(tok_.AttributeList, saName),
                                         TextOf(tok_.AttributeList, saContent));
                    break;
                default:
                    break;
            }
            // After a FRAMESET parse or a NOFRAMES skip the current symbol is that block's end
            // tag, so this read steps past it.
            tok_.ReadSymbol();
        }
    }

  private:
    int Symbol() const { return tok_.CurrentSymbol; }

    // Reads past a NOFRAMES block (up to its end tag) or a SCRIPT (through the script handler).
    void SkipNoFramesOrScript() {
        if (Symbol() == syScript) {
            tok_.ReadScriptContents(handlers_.OnScript);
            return;
        }
        // Tags inside NOFRAMES are only read past, so a FRAMESET inside it is never parsed.
        while (Symbol() != syNoFramesEnd && Symbol() != syEndOfInput)
            tok_.ReadSymbol();
    }

    // Reads one FRAMESET (its tag is the current symbol) into set, up to its end tag.
    // Every set read is completed, also when the document ends in an error inside it.
    struct Completion {
        FramesetBuilder& set;
        const DocumentInfo& info;
        // CompleteFrameset sees info as it stands when the parse leaves; its exceptions are
        // swallowed because a destructor that throws while an exception is unwinding would end the
        // program.
        ~Completion() {
            try {
                set.CompleteFrameset(info);
            } catch (...) {
            }
        }
    };

    // Depth is 1 for a top-level set and nesting continues only while depth < kMaxFramesetDepth,
    // so a set at depth 16 that meets another FRAMESET calls SkipFrameset.
    void ParseFramesetContents(FramesetBuilder& set, int depth) {
        // Declared first, so its destructor runs after everything else in this call, including
        // when ApplyAttributes or a read throws.
        const Completion completion{set, info_};
        set.ApplyAttributes(tok_.AttributeList);
        tok_.ReadSymbol();
        // Stops with the end tag current for the caller to step over; end of input also stops it.
        while (Symbol() != syFramesetEnd && Symbol() != syEndOfInput) {
            switch (Symbol()) {
                case syFrameset:
                    if (depth < kMaxFramesetDepth && items_ < kMaxFramesetItems) {
                        ++items_;
                        ParseFramesetContents(set.NewChildSet(), depth + 1);
                    } else {
                        // Too deep or too many: the set is read past, its frames go nowhere.
                        SkipFrameset();
                    }
                    break;
                case syFrame:
                    // Beyond kMaxFramesetItems, FRAME tags are dropped while the loop still runs
                    // on to the end tag.
                    if (items_ < kMaxFramesetItems) {
                        ++items_;
                        set.NewFrame(&tok_.AttributeList, documentName_, info_);
                    }
                    break;
                case syNoFrames:
                case syScript:
                    SkipNoFramesOrScript();
                    break;
                default:
                    break;
            }
            tok_.ReadSymbol();
        }
    }

    // Reads past a FRAMESET and everything inside it, counting nested ones without recursion.
    void SkipFrameset() {
        // Counts FRAMESET tags still open, starting with the skipped one: FRAMESET FRAMESET
        // /FRAMESET /FRAMESET gives 1, 2, 1, 0 and returns with the outer end tag current.
        int open = 1;
        tok_.ReadSymbol();
        while (Symbol() != syEndOfInput) {
            if (Symbol() == syFrameset) ++open;
            if (Symbol() == syFramesetEnd && --open == 0) return;
            tok_.ReadSymbol();
        }
    }

    HtmlTokenizer tok_;
    const std::string& documentName_;
    const FramesetHandlers& handlers_;
    DocumentInfo& info_;
    // Framesets and frames accepted so far, top-level and nested together, checked against
    // kMaxFramesetItems.
    int items_ = 0;
    bool found_ = false;
};

}  // namespace

// Script contents are consumed as a whole with no handler, so their text is never taken for tags;
// end of input without either tag answers false.
bool HoldsFrameset(const FrameSource& source, const TIncludeType& onInclude) {
    HtmlTokenizer tok;
    tok.OnInclude = onInclude;
    OpenSource(tok, source);
    try {
        tok.Start();
        while (tok.CurrentSymbol != syEndOfInput) {
            if (tok.CurrentSymbol == syFrameset) return true;
            if (IsBodySymbol(tok.CurrentSymbol)) return false;
            if (tok.CurrentSymbol == syScript) tok.ReadScriptContents(nullptr);
            tok.ReadSymbol();
        }
    } catch (const std::exception&) {
        // An open comment or unreadable text: not a frameset document.
    }
    return false;
}

// The reader is built before the source is opened, so OnInclude is already set on the tokenizer
// and info is already reset even if OpenSource raises; Found is answered also after a caught
// exception, so a document cut off inside a FRAMESET still counts.
bool ReadFrameset(FramesetBuilder& top, const FrameSource& source, const std::string& documentName,
                  const FramesetHandlers& handlers, DocumentInfo& info) {
    FramesetReader reader(documentName, handlers, info);
    OpenSource(reader.Tokenizer(), source);
    try {
        reader.Read(top);
    } catch (const std::exception&) {
        // A malformed document ends the parse; what was built stays.
    }
    return reader.Found();
}

}  // namespace htmldoc
