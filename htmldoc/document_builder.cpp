/*
 * Builds a document's section tree from a stream of tokens, either HTML symbols or raw plain-text
 * characters. A private builder pulls symbols from its HtmlTokenizer. It keeps an open section,
 * the cell that receives closed sections, a stack of fonts and the current link, alignment, style
 * and form. ParseBody dispatches symbols and recurses for lists, CENTER and DIV blocks and tables.
 * Those nest through a shared depth counter, and each saves and restores the state it changes. The
 * public Read functions build a builder on the root, give its tokenizer a source and then parse;
 * the builder's destructor adds the last open section.
 */
#include "htmldoc/document_builder.h"

#include <algorithm>
#include <bitset>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>

#include "htmldoc/attributes.h"
#include "htmldoc/form_controls.h"
#include "htmldoc/image_map.h"
#include "htmldoc/simple_sections.h"
#include "htmldoc/symbols.h"
#include "htmldoc/table_model.h"
#include "htmldoc/viewer_utils.h"
#include "htmldoc/windows1252.h"

namespace htmldoc {

namespace {

using SymbolSet = std::bitset<256>;

// A symbol outside 0..255 makes std::bitset::set throw std::out_of_range.
SymbolSet Set(std::initializer_list<int> symbols) {
    SymbolSet s;
    for (int sy : symbols)
        s.set(static_cast<std::size_t>(sy));
    return s;
}

// The range check makes any code, negative ones included, test false instead of throwing.
bool In(const SymbolSet& set, int symbol) {
    return symbol >= 0 && symbol < 256 && set.test(static_cast<std::size_t>(symbol));
}

// BLOCKQUOTE is read as one more kind of list; any of these ends stops the list being read,
// whichever list it belongs to.
const SymbolSet kListEnds = Set({syOlEnd, syUlEnd, syDirEnd, syMenuEnd, syDlEnd, syBlockquoteEnd});
const SymbolSet kListStarts = Set({syOl, syUl, syDir, syMenu, syDl, syBlockquote});
// The end set for text read inside a table: the next cell, row or caption tag, or the table's end,
// hands control back to ParseTable.
const SymbolSet kTableEnds =
    Set({syTableEnd, syTd, syTdEnd, syTr, syTrEnd, syTh, syThEnd, syCaption, syCaptionEnd});
// The symbols the dispatcher handles (everything else is structure or ignored).
const SymbolSet kContent = Set({
    syP,          syPEnd,     syB,         syBEnd,     syI,           syIEnd,      syBr,
    syH,          syHEnd,     syEm,        syEmEnd,    syStrong,      syStrongEnd, syU,
    syUEnd,       syCite,     syCiteEnd,   syVar,      syVarEnd,      syTt,        syCode,
    syKbd,        sySamp,     syTtEnd,     syCodeEnd,  syKbdEnd,      sySampEnd,   syAddress,
    syAddressEnd, syPre,      syImg,       syA,        syAEnd,        syText,      syTable,
    syInput,      syForm,     syFormEnd,   syTextArea, syTextAreaEnd, sySelect,    syFont,
    syFontEnd,    syBaseFont, sySub,       sySubEnd,   sySup,         sySupEnd,    syBig,
    syBigEnd,     sySmall,    sySmallEnd,  syMap,      syPage,        syScript,    syS,
    sySEnd,       syStrike,   syStrikeEnd,
});

// Counts the base font too, so at most 24 fonts can be pushed on it.
constexpr std::size_t kFontStackSize = 25;
// A TAB in preformatted text moves on to the next column that is a multiple of this.
constexpr int kTabColumns = 8;
// Lists, CENTER and DIV blocks and tables nest at most this deep; deeper starts are read as
// unknown tags, so that no page can exhaust the stack.
constexpr int kMaxNesting = 200;

// ALIGN lower-cased: left 1, center 2, right 3; 0 for a missing or unknown value.
int AlignOf(const TAttributeList& attributes) {
    // ALIGN=Center lower-cases to "center" and gives 2; ALIGN=justify gives 0, which callers read
    // as "keep the inherited alignment".
    const TAttribute* a = attributes.Find(saAlign);
    if (!a) return 0;
    const std::string v = LowerCase1252(a->Text);
    return v == "left" ? 1 : v == "center" ? 2 : v == "right" ? 3 : 0;
}

// VALIGN lower-cased: top and baseline 0, middle 1, bottom 2; otherwise fallback.
int VAlignOf(const TAttributeList& attributes, int fallback) {
    // VALIGN=Bottom gives 2; an unknown word gives fallback, which is 1 (middle) for rows.
    const TAttribute* a = attributes.Find(saVAlign);
    if (!a) return fallback;
    const std::string v = LowerCase1252(a->Text);
    return v == "top" || v == "baseline" ? 0 : v == "middle" ? 1 : v == "bottom" ? 2 : fallback;
}

// A missing attribute and an empty one both give an empty string.
std::string TextOf(const TAttributeList& attributes, int code) {
    const TAttribute* a = attributes.Find(code);
    return a ? a->Text : std::string();
}

// Keeps the text of a TEXTAREA when the control does not take it.
class DiscardingTextArea : public TextAreaSink {
  public:
    // Both calls do nothing, so the tokenizer still reads the contents past the document while
    // they are thrown away.
    void AddLine(std::string) override {}
    void ResetValue() override {}
};

// Reads one document into root. cell_ and section_ say where content goes, fonts_ holds the font
// stack, and the remaining fields carry the inline and block state that the parsing methods share
// and restore.
class DocumentBuilder {
  public:
    // The info is cleared before anything is read, so a reused DocumentInfo keeps no title or base
    // from an earlier document.
    DocumentBuilder(TSectionList& root, const ParseHandlers& handlers, DocumentInfo& info)
        : root_(root), handlers_(handlers), info_(info) {
        tok_.OnInclude = handlers.OnInclude;
        info_ = {};
        // The base font is built from the root's defaults at HTML size 12 and stays at index 0;
        // PopFont never removes it.
        auto base = std::make_unique<TMyFont>();
        base->SetName(root.Defaults.DefaultFontName);
        base->SetColor(root.Defaults.DefaultTextColor);
        base->SetHtmlSize(root.Defaults, 12);
        base->SetCharset(root.Defaults.DefaultCharset);
        fonts_.push_back(std::move(base));
        cell_ = &root;
        section_ = MakeSection<TSection>(0, Top(), nullptr, 1);
    }

    // The destructor also runs while an exception unwinds, so it must not throw; the open section
    // goes to whatever cell_ is current.
    ~DocumentBuilder() {
        // Whatever happened, what was read stays in the document.
        try {
            CloseSection();
        } catch (...) {
        }
    }

    HtmlTokenizer& Tokenizer() { return tok_; }

    // The empty end set means only the end of input or a BODY end stops the top-level loop.
    void ParseHtml() {
        tok_.Start();
        ParseBody(0, SymbolSet());
    }

    // No markup is read here: every raw character up to the end of input is text, and each line
    // end closes the current fixed-pitch line section and opens the next. The first section,
    // opened by the constructor, is dropped unused.
    void ParsePlainText() {
        section_.reset();
        PushFixedFont(10);
        OpenPre();
        tok_.NextRawChar();
        std::string pending;
        while (tok_.CurrentChar != kEndOfInputChar) {
            if (tok_.CurrentChar == kLineEndChar) {
                EndPreLine(pending);
            } else {
                AppendPreChar(pending, static_cast<char>(tok_.CurrentChar));
                // A long line reaches its section in pieces of a little over 200 characters; the
                // pieces join in the same section.
                if (pending.size() > 200) FlushPending(pending);
            }
            tok_.NextRawChar();
        }
        FlushPending(pending);
        CloseSection();
    }

  private:
    // ---- fonts, sections, links

    TMyFont& Top() { return *fonts_.back(); }

    // Answers false and pushes nothing once the stack holds kFontStackSize fonts. Otherwise the
    // new top starts as a copy of the old top, reusing a popped font object when one is spare.
    bool PushFont() {
        if (fonts_.size() >= kFontStackSize) return false;
        if (spareFonts_.empty()) {
            fonts_.push_back(std::make_unique<TMyFont>(Top()));
        } else {
            spareFonts_.back()->Assign(Top());
            fonts_.push_back(std::move(spareFonts_.back()));
            spareFonts_.pop_back();
        }
        return true;
    }

    // The popped font is kept in spareFonts_ for the next push, and the base font is never popped,
    // so an unmatched end tag does nothing.
    void PopFont() {
        if (fonts_.size() <= 1) return;
        spareFonts_.push_back(std::move(fonts_.back()));
        fonts_.pop_back();
    }

    // The font is pushed before it is changed, so the caller's font below is untouched; false when
    // the stack is full.
    bool PushFixedFont(int size) {
        if (!PushFont()) return false;
        Top().SetName(root_.Defaults.DefaultFixedFontName);
        Top().UsesFixedPitch = true;
        Top().SetHtmlSize(root_.Defaults, size);
        return true;
    }

    // Every section gets the current text style and the screen canvas after the caller's own
    // arguments.
    template <class T, class... Args>
    std::unique_ptr<T> MakeSection(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)..., style_, root_.ScreenCanvas());
        // Known to the root from the start, so that an anchor in a section that is freed
        // before it is added goes with it.
        s->RootList = &root_;
        return s;
    }

    // The link a new section starts in: none while there is no URL or target (a section
    // starts without one anyway).
    const TUrlTarget* OpenLink() const {
        // Points at url_ itself, so a section starting inside a link sees the link as it stands
        // then.
        return url_.Url.empty() && url_.Target.empty() ? nullptr : &url_;
    }

    // Ownership moves into cell_, which must be non-null whenever a section is open; section_ is
    // empty afterwards.
    void CloseSection() {
        if (section_) cell_->AddSection(std::move(section_));
    }

    void OpenSection(int level, int alignment) {
        section_ = MakeSection<TSection>(level, Top(), OpenLink(), alignment);
    }

    // Content that needs a section opens one lazily with the alignment in force.
    void OpenIfNone(int level) {
        if (!section_) OpenSection(level, defaultAlignment_);
    }

    void ApplyFont() {
        if (section_) section_->SwitchFont(root_, Top(), style_);
    }

    // Pops only the font that Anchor pushed; the section is told the link ended even when none was
    // open.
    void EndLink() {
        if (linkOpen_) {
            url_.ClearBoth();
            linkOpen_ = false;
            PopFont();
        }
        if (section_) section_->SwitchLink(syAEnd, root_, nullptr, Top(), style_);
    }

    // The open section is closed first, so text read before the added section stays ahead of it.
    void Add(std::unique_ptr<TSectionBase> section) {
        CloseSection();
        cell_->AddSection(std::move(section));
    }

    void Next() { tok_.ReadSymbol(); }
    int Symbol() const { return tok_.CurrentSymbol; }
    const TAttributeList& Attributes() const { return tok_.AttributeList; }

    // Controls outside any FORM share one form made on first use without attributes; root_.Forms
    // owns it and form_ only points to it.
    ThtmlForm& CurrentForm() {
        if (!form_) form_ = root_.Forms.Add(std::make_unique<ThtmlForm>(root_, nullptr));
        return *form_;
    }

    // ---- body

    void ParseBody(int level, const SymbolSet& endSet) {
        // A symbol in endSet is left unread for the caller to handle, while the end of input or
        // BODY end is consumed by the Next after the loop.
        while (Symbol() != syEndOfInput && Symbol() != syBodyEnd) {
            const int sy = Symbol();
            switch (sy) {
                // Consecutive text symbols after TITLE are joined into the title; the first other
                // symbol is handled by the loop as usual.
                case syTitle:
                    Next();
                    while (Symbol() == syText) {
                        info_.Title += tok_.TokenText;
                        Next();
                    }
                    break;
                case syBody:
                    ReadBody();
                    Next();
                    break;
                case syHr:
                    Add(std::make_unique<THorzLine>(Attributes()));
                    Next();
                    break;
                case syBase:
                    if (const TAttribute* a = Attributes().Find(saHref)) info_.Base = a->Text;
                    if (const TAttribute* a = Attributes().Find(saTarget))
                        info_.BaseTarget = a->Text;
                    Next();
                    break;
                case syOl:
                case syUl:
                case syDir:
                case syMenu:
                case syDl:
                case syBlockquote:
                    // Closed here as well as in ParseList, so the section before a BLOCKQUOTE ends
                    // even when the nesting limit turns the block away.
                    if (sy == syBlockquote) CloseSection();
                    // A list inside a list item's block is one level deeper than the item.
                    ParseList(level + 1, sy, endSet);
                    // The end tag is consumed only when it is a list end; text stopped by an outer
                    // end set leaves that symbol for the loop.
                    ReadPastListEnd();
                    break;
                case syCenter:
                case syDiv:
                    ParseAlignedBlock(level, endSet);
                    break;
                case syBgSound:
                    if (const TAttribute* src = Attributes().Find(saSrc);
                        src && handlers_.OnSoundRequest) {
                        const TAttribute* loop = Attributes().Find(saLoop);
                        handlers_.OnSoundRequest(src->Text, loop ? loop->Number : 1, false);
                    }
                    Next();
                    break;
                case syMeta:
                    if (handlers_.OnMeta)
                        handlers_.OnMeta(TextOf(Attributes(), saHttpEquiv),
                                         TextOf(Attributes(), saName),
                                         TextOf(Attributes(), saContent));
                    Next();
                    break;
                default:
                    // kContent is tested first, so a symbol in both sets is handled as content,
                    // never as an end.
                    if (In(kContent, sy)) {
                        Dispatch(level);
                    } else if (In(endSet, sy)) {
                        return;
                    } else {
                        Next();
                    }
            }
        }
        // Consumes the BODY end or the end of input that stopped the loop.
        Next();
    }

    // The BODY tag takes effect only while nothing has been added to the document. Text read
    // before it is kept (only an empty open section is dropped).
    void ReadBody() {
        // Once any section has been added, BODY is skipped entirely, its colours and background
        // included.
        if (!cell_->empty()) return;
        if (section_ && section_->TextBuffer.empty())
            section_.reset();
        else
            CloseSection();
        for (const TAttribute& a : Attributes()) {
            Color c = 0;
            switch (a.Code) {
                case saText:
                    if (ColorFromString(a.Text, c)) {
                        // Only the base font takes the new text colour; fonts already pushed keep
                        // theirs. A value ColorFromString cannot read leaves every colour as it
                        // was.
                        fonts_.front()->SetColor(c | kPaletteRelativeFlag);
                        root_.Defaults.DefaultTextColor = c | kPaletteRelativeFlag;
                    }
                    break;
                case saLink:
                    if (ColorFromString(a.Text, c))
                        root_.Defaults.DefaultLinkColor = c | kPaletteRelativeFlag;
                    break;
                case saBgColor:
                    if (ColorFromString(a.Text, c))
                        root_.ChangeBackgroundColor(c | kPaletteRelativeFlag);
                    break;
                case saBackground:
                    root_.SetBackgroundName(a.Text);
                    break;
                default:
                    break;
            }
        }
        // The new section starts from the base font, which now carries the BODY text colour.
        section_ = MakeSection<TSection>(0, *fonts_.front(), nullptr, defaultAlignment_);
    }

    void ReadPastListEnd() {
        if (In(kListEnds, Symbol())) Next();
    }

    // Counts one level of nesting for its scope; false when the limit is reached.
    class Nesting {
      public:
        // The counter is lowered on every way out of the scope, early returns and exceptions
        // included, and lists, blocks and tables share it.
        explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
        ~Nesting() { --depth_; }
        // Checked after the increment: 200 nested starts are read, and the 201st is refused.
        bool Allowed() const { return depth_ <= kMaxNesting; }

      private:
        int& depth_;
    };

    void ParseAlignedBlock(int level, const SymbolSet& endSet) {
        const Nesting nesting(depth_);
        // A refused start tag is consumed and ignored; its content is read as if it were part of
        // the enclosing block.
        if (!nesting.Allowed()) return Next();
        CloseSection();
        const int saved = defaultAlignment_;
        // CENTER always centres; DIV changes the alignment only with a valid ALIGN and otherwise
        // keeps the inherited one.
        if (Symbol() == syCenter)
            defaultAlignment_ = 2;
        else if (const int align = AlignOf(Attributes()))
            defaultAlignment_ = align;
        OpenSection(level, defaultAlignment_);
        Next();
        // Either end tag stops the block, so a DIV end also ends a CENTER; the enclosing end set
        // still stops it too.
        SymbolSet inner = endSet;
        inner.set(syCenterEnd);
        inner.set(syDivEnd);
        ParseBody(level, inner);
        // The block's last section is closed before the alignment is restored, and a fresh section
        // is opened so that text after the block uses the restored alignment.
        CloseSection();
        defaultAlignment_ = saved;
        OpenSection(level, defaultAlignment_);
        // The end tag is consumed only if it is what stopped the block; an enclosing end is left
        // for the caller.
        if (Symbol() == syCenterEnd || Symbol() == syDivEnd) Next();
    }

    // ---- content

    void Dispatch(int level) {
        // Cases that read ahead themselves return at once; every other case leaves its symbol to
        // the Next at the end.
        const int sy = Symbol();
        switch (sy) {
            case syP:
            case syPEnd:
                Paragraph(level);
                return;
            case syB:
            case syStrong:
                SetStyle(fsBold, true);
                break;
            case syBEnd:
            case syStrongEnd:
                SetStyle(fsBold, false);
                break;
            case syI:
            case syEm:
            case syCite:
            case syVar:
                SetStyle(fsItalic, true);
                break;
            case syIEnd:
            case syEmEnd:
            case syCiteEnd:
            case syVarEnd:
                SetStyle(fsItalic, false);
                break;
            case syU:
                SetStyle(fsUnderline, true);
                break;
            case syUEnd:
                SetStyle(fsUnderline, false);
                break;
            case syS:
            case syStrike:
                SetStyle(fsStrikeOut, true);
                break;
            case sySEnd:
            case syStrikeEnd:
                SetStyle(fsStrikeOut, false);
                break;
            case sySub:
            case sySup:
                OpenIfNone(level);
                // 1 means subscript and 2 superscript; the states do not nest, so any SUB or SUP
                // end goes back to the normal baseline.
                style_.SubSupState = sy == sySub ? 1 : 2;
                ApplyFont();
                break;
            case sySubEnd:
            case sySupEnd:
                style_.SubSupState = 0;
                ApplyFont();
                break;
            case syBr: {
                // The alignment survives the break: PrepareBreak answers the open section's
                // alignment, and with no open section the default is used. A section is always
                // opened, so the break's CLEAR attribute can be applied to it.
                const int alignment = section_ ? section_->PrepareBreak() : defaultAlignment_;
                CloseSection();
                OpenSection(level, alignment);
                section_->ApplyClear(Attributes());
                break;
            }
            case syH:
                Heading(level);
                break;
            case syHEnd:
                // Adds the space after the heading and pops the heading font; with only the base
                // font on the stack nothing is done.
                if (fonts_.size() > 1) {
                    Add(std::make_unique<THeadingSpace>(tok_.HeadingLevel));
                    PopFont();
                }
                break;
            case syTt:
            case syCode:
            case syKbd:
            case sySamp:
                if (PushFixedFont(10)) ApplyFont();
                break;
            case syTtEnd:
            case syCodeEnd:
            case syKbdEnd:
            case sySampEnd:
            case syFontEnd:
            case syBigEnd:
            case sySmallEnd:
                PopFont();
                ApplyFont();
                break;
            case syAddress:
                CloseSection();
                if (PushFont()) Top().SetStyle(Top().Style() | fsItalic);
                OpenSection(level, defaultAlignment_);
                break;
            case syAddressEnd:
                CloseSection();
                PopFont();
                break;
            case syPre:
                ParsePreformatted(level);
                return;
            case syImg:
                OpenIfNone(level);
                section_->InsertImage(Attributes(), cell_);
                break;
            case syA:
                Anchor(level);
                break;
            case syAEnd:
                EndLink();
                break;
            case syText:
                OpenIfNone(level);
                section_->AppendText(tok_.TokenText);
                break;
            case syTable:
                ParseTable(level);
                return;
            case syInput:
            case sySelect: {
                OpenIfNone(level);
                TFormControlObj& control =
                    section_->InsertFormControl(sy, root_, CurrentForm(), Attributes(), cell_);
                // The options are read now, up to the SELECT end, which the Next below then
                // consumes.
                if (sy == sySelect) ParseSelectOptions(control);
                break;
            }
            case syForm:
                // Every FORM tag starts a new form, and its end clears form_, so a control after
                // it goes to a fresh implicit form.
                form_ = root_.Forms.Add(std::make_unique<ThtmlForm>(root_, &Attributes()));
                break;
            case syFormEnd:
                form_ = nullptr;
                break;
            case syTextArea: {
                OpenIfNone(level);
                TFormControlObj& control =
                    section_->InsertFormControl(sy, root_, CurrentForm(), Attributes(), cell_);
                DiscardingTextArea discard;
                // A control that takes no text gets a discarding sink, so the contents are still
                // read and never appear as document text.
                auto* sink = dynamic_cast<TextAreaSink*>(&control);
                tok_.ReadTextAreaContents(sink ? *sink : discard);
                break;
            }
            case syTextAreaEnd:
                break;
            case syFont:
            case syBaseFont:
                ApplyFontTag(kProportionalFontSizes);
                break;
            case syBig:
            case sySmall:
                StepFontSize(sy == syBig);
                break;
            case syMap:
                ParseMap();
                return;
            case syPage:
                Add(std::make_unique<TPage>());
                break;
            case syScript:
                // The script's contents are read by the tokenizer and handed to the root's script
                // event, never shown as text.
                tok_.ReadScriptContents(root_.Events.OnScript);
                break;
            default:
                break;
        }
        Next();
    }

    // The flag lives in style_, not in the font, and ApplyFont hands style_ to the open section.
    void SetStyle(unsigned flag, bool on) {
        style_.StyleFlags = on ? (style_.StyleFlags | flag) : (style_.StyleFlags & ~flag);
        ApplyFont();
    }

    int AlignmentOf(const TAttributeList& attributes) const {
        const int align = AlignOf(attributes);
        return align ? align : defaultAlignment_;
    }

    // A run of P and P-end tags gives one paragraph space and one new section, aligned by the last
    // tag in the run.
    void Paragraph(int level) {
        CloseSection();
        // Once it adds a space the guard is raised, and it stays up until the tokenizer lowers it,
        // so no second space is added until then.
        if (!tok_.ParagraphSpaceGuard) cell_->AddSection(std::make_unique<TParagraphSpace>());
        tok_.SkipBlanks();
        // For <P ALIGN=center></P><P>, the run gives 2, then the default for the P end, then
        // AlignmentOf for the last P, so the section opens with the default alignment.
        int alignment = Symbol() == syP ? AlignmentOf(Attributes()) : defaultAlignment_;
        tok_.ParagraphSpaceGuard = true;
        Next();
        while (Symbol() == syP || Symbol() == syPEnd) {
            alignment = Symbol() == syP ? AlignmentOf(Attributes()) : defaultAlignment_;
            Next();
        }
        OpenSection(level, alignment);
    }

    // A full stack ignores the heading; no font is pushed, and the heading's end pops only if
    // fonts beyond the base remain.
    void Heading(int level) {
        if (fonts_.size() >= kFontStackSize) return;
        CloseSection();
        // Indexed by the clamped level: H2 gets size 18 and bold, H6 gets 8. Level 0 keeps 12 and
        // is not bold.
        static const int kSizes[] = {12, 24, 18, 15, 12, 10, 8};
        const int h = std::clamp(tok_.HeadingLevel, 0, 6);
        PushFont();
        if (h >= 1) Top().SetStyle(Top().Style() | fsBold);
        Top().SetHtmlSize(root_.Defaults, kSizes[h]);
        cell_->AddSection(std::make_unique<THeadingSpace>(h));
        OpenSection(level, AlignmentOf(Attributes()));
    }

    // Attributes are handled in the order given. A non-empty HREF pushes an underlined font in the
    // link colour and tells the open section a link starts.
    void Anchor(int level) {
        for (const TAttribute& a : Attributes()) {
            if (a.Code == saHref) {
                // Links never nest: a new HREF ends any open link first, so an empty HREF just
                // ends the one before it.
                if (linkOpen_) EndLink();
                if (!a.Text.empty()) {
                    const TAttribute* target = Attributes().Find(saTarget);
                    url_.Url = a.Text;
                    url_.Target = target ? target->Text : std::string();
                    linkOpen_ = true;
                    PushFont();
                    Top().SetStyle(Top().Style() | fsUnderline);
                    Top().SetColor(root_.Defaults.DefaultLinkColor);
                    if (section_) section_->SwitchLink(saHref, root_, &url_, Top(), style_);
                }
            } else if (a.Code == saName && !a.Text.empty()) {
                OpenIfNone(level);
                // Names are stored upper-cased, so a lookup that upper-cases too finds them
                // whatever the case; the name points at the open section, opened here if needed.
                root_.NameList.Add(UpperCase1252(a.Text), section_.get());
            }
        }
    }

    // Reads SIZE, COLOR and FACE, then pushes one font carrying them. BASEFONT only sets the base
    // size, and it pushes a font only while the root document is still empty.
    void ApplyFontTag(const std::array<int, 7>& table) {
        const bool isBaseFont = Symbol() == syBaseFont;
        int size = 0;
        std::optional<Color> color;
        std::string face;
        bool applied = false;
        for (const TAttribute& a : Attributes()) {
            if (a.Code == saSize) {
                long long n = a.Number;
                // A signed SIZE is relative to baseFontSize_: with base 3, "+2" gives 5 and table
                // entry 4, while "-5" gives -2 and is clamped to 1. A lone "+" is not relative.
                if (a.Text.size() > 1 && (a.Text[0] == '+' || a.Text[0] == '-')) n += baseFontSize_;
                size = static_cast<int>(std::clamp(n, 1LL, 7LL));
                if (isBaseFont) baseFontSize_ = size;
                applied = true;
            } else if (a.Code == saColor && !isBaseFont) {
                Color c = 0;
                if (ColorFromString(a.Text, c)) {
                    color = c;
                    applied = true;
                }
            } else if (a.Code == saFace && !isBaseFont && !a.Text.empty()) {
                // FACE keeps at most 50 characters and only its first name: "Arial, Helvetica"
                // gives "Arial".
                std::string v = a.Text.substr(0, 50);
                v = TrimBlanks(v.substr(0, v.find(',')));
                if (!v.empty()) {
                    face = v;
                    applied = true;
                }
            }
        }
        // BASEFONT outside the empty root stops here, after baseFontSize_ has been updated.
        if (isBaseFont && !(cell_ == &root_ && root_.empty())) return;
        // The push comes before applied is tested, so a FONT with nothing usable still pushes a
        // copy of the current font, and its FONT end pops that copy.
        if (!PushFont() || !applied) return;
        if (color) Top().SetColor(*color | kPaletteRelativeFlag);
        if (size) Top().SetHtmlSize(root_.Defaults, table[static_cast<std::size_t>(size - 1)]);
        if (!face.empty()) {
            // A face the screen has no font of takes the default font: every unknown name
            // then shares one font instead of each making its own.
            if (!root_.ScreenCanvas().knowsFontFamily(face))
                face = Top().UsesFixedPitch ? root_.Defaults.DefaultFixedFontName
                                            : root_.Defaults.DefaultFontName;
            Top().SetName(face);
        }
        ApplyFont();
    }

    // BIG and SMALL always push a font, one step up or down the size table from the size in
    // use (sizes between table entries step to the next entry), so their end tags pop it.
    void StepFontSize(bool bigger) {
        // The size in use is compared with the proportional size table without pushing anything
        // yet.
        const int current = Top().HtmlSize;
        const auto& t = kProportionalFontSizes;
        int index = 0;  // 0-based
        if (bigger) {
            // BIG takes the first entry above the current size: if entries 0 to 2 are at most the
            // current size and entry 3 is above it, index 3. Above every entry it stays at 6.
            while (index < 6 && t[static_cast<std::size_t>(index)] <= current)
                ++index;
        } else {
            index = 6;
            // SMALL takes the last entry below the current size: in the same case it stops at
            // index 2, and below every entry it stays at 0.
            while (index > 0 && t[static_cast<std::size_t>(index)] >= current)
                --index;
        }
        if (!PushFont()) return;
        Top().SetHtmlSize(root_.Defaults, t[static_cast<std::size_t>(index)]);
        ApplyFont();
    }

    // ---- lists

    void ParseList(int level, int listSymbol, const SymbolSet& endSet) {
        // Reads the list's items until any list end, the end of input or a symbol in endSet, which
        // the caller consumes. Items are numbered or bulleted by list kind.
        const Nesting nesting(depth_);
        if (!nesting.Allowed()) return Next();
        int number = 1;
        char numbering = '1';
        bool plain = false;
        if (listSymbol == syOl) {
            // A negative or missing START counts from 1, and TYPE keeps only its first character.
            if (const TAttribute* a = Attributes().Find(saStart); a && a->Number >= 0)
                number = a->Number;
            if (const TAttribute* a = Attributes().Find(saType); a && !a->Text.empty())
                numbering = a->Text[0];
        } else if (listSymbol == syUl) {
            plain = Attributes().Find(saPlain) != nullptr;
        }
        CloseSection();
        Next();
        int itemLevel = level;
        // CENTER and DIV inside an item are read by ParseBody up to the next item, any list end or
        // an outer end, so the rest of the item goes with the block.
        SymbolSet blockEnds = kListEnds | endSet;
        blockEnds.set(syEndOfInput);
        blockEnds.set(syLi);
        blockEnds.set(syDt);
        blockEnds.set(syDd);
        // Any list end stops this list, even one that belongs to an outer list.
        while (!In(kListEnds, Symbol()) && Symbol() != syEndOfInput) {
            const int sy = Symbol();
            if (sy == syLi) {
                CloseSection();
                if (listSymbol == syOl) {
                    // An item opens with the link in force, so an open link carries on into it.
                    section_ = MakeSection<TOListItem>(level, number, numbering, Top(), OpenLink());
                    // The count stops at INT_MAX instead of overflowing.
                    if (number < std::numeric_limits<int>::max()) ++number;
                } else {
                    auto item = MakeSection<TUListItem>(level, Top(), OpenLink());
                    item->Plain = plain;
                    section_ = std::move(item);
                }
                tok_.SkipBlanks();
                Next();
                // A P right after LI is skipped, so an item gets no paragraph space at its start.
                if (Symbol() == syP) Next();
                itemLevel = level;
            } else if (sy == syDt || sy == syDd) {
                CloseSection();
                // A DT sits one level to the left of the DD items, and later content in the item
                // keeps that level.
                itemLevel = sy == syDt ? level - 1 : level;
                section_ = MakeSection<TDListItem>(itemLevel, Top(), OpenLink());
                Next();
            } else if (In(kListStarts, sy)) {
                CloseSection();
                ParseList(level + 1, sy, endSet);
                ReadPastListEnd();
            } else if (sy == syHr) {
                Add(std::make_unique<THorzLine>(Attributes()));
                Next();
            } else if (sy == syCenter || sy == syDiv) {
                // ParseBody sees the CENTER or DIV as its first symbol and hands it to
                // ParseAlignedBlock.
                ParseBody(itemLevel, blockEnds);
            } else if (sy == syTable) {
                if (section_) section_->PrepareBreak();
                ParseTable(itemLevel);
            } else if (In(kContent, sy)) {
                Dispatch(itemLevel);
            } else if (In(endSet, sy)) {
                break;
            } else {
                Next();
            }
        }
        CloseSection();
    }

    // ---- preformatted text

    void OpenPre() {
        // The line's list level comes from level_, which stays 0 for plain text; the column
        // restarts with every line.
        section_ = MakeSection<TPreFormated>(level_, Top());
        preColumn_ = 0;
    }

    // One character of a preformatted line; a TAB becomes the blanks up to the next tab stop.
    void AppendPreChar(std::string& pending, char c) {
        if (c != '\t') {
            pending.push_back(c);
            ++preColumn_;
            return;
        }
        // At column 5 a TAB adds 3 blanks and reaches column 8; at column 8 it adds a full 8.
        const int blanks = kTabColumns - preColumn_ % kTabColumns;
        pending.append(static_cast<std::size_t>(blanks), ' ');
        preColumn_ += blanks;
    }

    // The text of a symbol in preformatted lines: each CR ends the line (but the first one
    // when skipLineEnd is up, which any character takes down). Answers whether the text ends
    // with a line end that ended a line.
    bool AppendPreText(std::string& pending, std::string_view text, bool& skipLineEnd) {
        // For "ab\rcd", "ab" is added, the line ends, "cd" is added and false is returned; "ab\r"
        // returns true. A lone "\r" with skipLineEnd up starts no line and lowers the flag.
        bool endedLine = false;
        while (!text.empty()) {
            const std::size_t cr = text.find(static_cast<char>(kLineEndChar));
            const std::string_view piece = text.substr(0, cr);
            if (piece.find('\t') == std::string_view::npos) {
                pending.append(piece);
                preColumn_ += static_cast<int>(piece.size());
            } else {
                for (char c : piece)
                    AppendPreChar(pending, c);
            }
            if (!piece.empty()) {
                skipLineEnd = false;
                endedLine = false;
            }
            if (cr == std::string_view::npos) return endedLine;
            // Only the first CR can be skipped: skipLineEnd is lowered after each CR, skipped or
            // not.
            if (!skipLineEnd) {
                EndPreLine(pending);
                endedLine = true;
            }
            skipLineEnd = false;
            text.remove_prefix(cr + 1);
        }
        return endedLine;
    }

    // pending is cleared even when no section is open to take the text.
    void FlushPending(std::string& pending) {
        if (pending.empty()) return;
        if (section_) section_->AppendText(pending);
        pending.clear();
    }

    // Every preformatted line is its own section; opening the next one restarts the column at 0.
    void EndPreLine(std::string& pending) {
        FlushPending(pending);
        CloseSection();
        OpenPre();
    }

    // Lines of preformatted text, each its own section; markup inside still changes styles,
    // links, fonts and adds pictures and controls. A "<" that starts no tag stays text. A line
    // end right after the PRE tag starts no line, and one right before the block's end only
    // ends the last line.
    void ParsePreformatted(int level) {
        // Reads until PRE end, a cell end or the end of input. Tags not listed below, TABLE and
        // headings among them, are skipped.
        CloseSection();
        level_ = level;
        const bool pushed = PushFixedFont(10);
        OpenPre();
        tok_.InPreformatted = true;
        std::string pending;
        // Starts up so a CR right after the PRE tag starts no empty line.
        bool skipLineEnd = true;
        bool lineEndLast = false;  // the last symbol ended with a line end that ended a line
        bool dropEmptyLine = false;
        Next();
        bool done = false;
        while (!done) {
            const int sy = Symbol();
            const bool afterLineEnd = lineEndLast;
            lineEndLast = false;
            switch (sy) {
                case syEndOfInput:
                    // If the last text ended a line, the section opened for the next line is empty
                    // and is dropped below.
                    dropEmptyLine = afterLineEnd;
                    done = true;
                    continue;
                case syText:
                case syOtherChar:
                    // pending is flushed into the section once it passes 200 characters, so a long
                    // line is stored in several pieces.
                    lineEndLast = AppendPreText(pending, tok_.TokenText, skipLineEnd);
                    if (pending.size() > 200) FlushPending(pending);
                    Next();
                    continue;
                case syP:
                case syBr:
                    // P and BR end the line, and the flag is raised so that a CR right after the
                    // tag adds no second line.
                    EndPreLine(pending);
                    skipLineEnd = true;
                    Next();
                    continue;
                case syPreEnd:
                case syTdEnd:
                case syThEnd:
                    dropEmptyLine = afterLineEnd;
                    done = true;
                    continue;
                case syFont:
                case syBaseFont:
                    FlushPending(pending);
                    ApplyFontTag(kFixedFontSizes);
                    Next();
                    continue;
                case syPage:
                    FlushPending(pending);
                    CloseSection();
                    cell_->AddSection(std::make_unique<TPage>());
                    OpenPre();
                    Next();
                    continue;
                case syB:
                case syBEnd:
                case syI:
                case syIEnd:
                case syEm:
                case syEmEnd:
                case syStrong:
                case syStrongEnd:
                case syU:
                case syUEnd:
                case syCite:
                case syCiteEnd:
                case syVar:
                case syVarEnd:
                case syS:
                case sySEnd:
                case syStrike:
                case syStrikeEnd:
                case sySub:
                case sySubEnd:
                case sySup:
                case sySupEnd:
                case syImg:
                case syA:
                case syAEnd:
                case syInput:
                case sySelect:
                case syForm:
                case syFormEnd:
                case syTextArea:
                case syFontEnd:
                case syMap:
                case syScript:
                    // Text read so far goes in before the tag's effect, and Dispatch consumes the
                    // tag itself.
                    FlushPending(pending);
                    Dispatch(level);
                    // When the dispatched tag left no open section, a fresh preformatted line is
                    // opened to take the next text.
                    if (!section_) OpenPre();
                    skipLineEnd = false;
                    continue;
                // Skipped symbols do not change lineEndLast, which was already cleared for this
                // symbol.
                default:
                    Next();
                    continue;
            }
        }
        FlushPending(pending);
        // Only an empty section is dropped; a line holding text or inserted objects is kept.
        if (dropEmptyLine && section_ && section_->Length() == 0) section_.reset();
        CloseSection();
        tok_.InPreformatted = false;
        if (pushed) PopFont();
        // Consumes whichever symbol ended the block, a TD or TH end included.
        Next();
    }

    // ---- tables, option lists, maps

    // A TABLE becomes a table of rows and cells; each cell's content is read by the body loop
    // into the cell's own TCell. Text between cells goes to the enclosing cell, before the
    // table.
    void ParseTable(int level) {
        // The table is added to the enclosing cell only when it ends, so text read between cells
        // lands ahead of it.
        const Nesting nesting(depth_);
        if (!nesting.Allowed()) return Next();
        if (linkOpen_) EndLink();
        // The font depth, alignment and style flags at the table's start are restored at each new
        // cell and at the table's end, so a tag left open in one cell does not reach the next.
        const std::size_t depth = fonts_.size();
        TCell* const enclosing = cell_;
        const int savedAlignment = defaultAlignment_;
        const unsigned savedFlags = style_.StyleFlags;
        CloseSection();
        auto table =
            std::make_unique<ThtmlTable>(root_, Attributes(), defaultAlignment_, enclosing, level);
        // cell_ is null between cells; it points at a cell only while that cell's content is read.
        cell_ = nullptr;
        Next();
        std::unique_ptr<TCellList> row;
        std::unique_ptr<TCellObj> cellObj;  // the cell being read
        // 1 is middle in VAlignOf's codes, the default for cells of a row without VALIGN.
        int rowVAlign = 1;
        int rowAlign = 0;
        auto popFonts = [&] {
            while (fonts_.size() > depth)
                PopFont();
            style_.StyleFlags = savedFlags;
        };
        // The cell is added only when a row exists; TD and TH make a row when none is open.
        auto finishCell = [&] {
            if (section_ && cell_) cell_->AddSection(std::move(section_));
            section_.reset();
            if (cellObj && row) table->AddCell(*row, std::move(cellObj));
            cellObj.reset();
            cell_ = nullptr;
        };
        auto finishRow = [&] {
            finishCell();
            if (row) table->AddRow(std::move(row));
        };
        // Whatever happens (a parse error), what was read stays: the table goes to the
        // enclosing cell, and the builder is left in that cell.
        auto finishTable = [&] {
            if (linkOpen_) EndLink();
            popFonts();
            finishRow();
            cell_ = enclosing;
            cell_->AddSection(std::move(table));
            style_.StyleFlags = savedFlags;
            defaultAlignment_ = savedAlignment;
        };
        try {
            while (Symbol() != syTableEnd && Symbol() != syEndOfInput) {
                const int sy = Symbol();
                switch (sy) {
                    // Text outside any cell is read into the enclosing cell up to the next table
                    // tag, then cell_ returns to the open cell, if any.
                    case syText:
                        cell_ = enclosing;
                        ParseBody(0, kTableEnds);
                        CloseSection();
                        cell_ = cellObj ? &cellObj->Cell : nullptr;
                        break;
                    case syTd:
                    case syTh: {
                        if (linkOpen_) EndLink();
                        // Each cell starts from the table's starting fonts and style.
                        popFonts();
                        if (row) {
                            finishCell();
                        } else {
                            row = std::make_unique<TCellList>();
                            rowVAlign = 1;
                            rowAlign = 0;
                        }
                        // Row ALIGN first, else TH centres and TD aligns left; the cell's own
                        // ALIGN overrides both.
                        defaultAlignment_ = rowAlign ? rowAlign : (sy == syTh ? 2 : 1);
                        if (const int align = AlignOf(Attributes())) defaultAlignment_ = align;
                        if (sy == syTh)
                            style_.StyleFlags |= fsBold;
                        else
                            style_.StyleFlags &= ~static_cast<unsigned>(fsBold);
                        // The cell's vertical alignment falls back to the row's VALIGN, which
                        // defaults to middle.
                        cellObj = std::make_unique<TCellObj>(root_, &Attributes(),
                                                             VAlignOf(Attributes(), rowVAlign));
                        cell_ = &cellObj->Cell;
                        tok_.SkipBlanks();
                        // The guard is up before the cell's first symbol is read, so that text
                        // starting the cell clears it and a later P still gets its space.
                        tok_.ParagraphSpaceGuard = true;
                        Next();
                        ParseBody(0, kTableEnds);
                        break;
                    }
                    case syTdEnd:
                    case syThEnd:
                        finishCell();
                        Next();
                        break;
                    // A TR ends the open cell and row; the new row's ALIGN and VALIGN become the
                    // defaults for its cells.
                    case syTr:
                        if (linkOpen_) EndLink();
                        finishRow();
                        row = std::make_unique<TCellList>();
                        rowAlign = AlignOf(Attributes());
                        rowVAlign = VAlignOf(Attributes(), 1);
                        row->ApplyRowAttributes(Attributes());
                        Next();
                        break;
                    case syTrEnd:
                        if (linkOpen_) EndLink();
                        finishRow();
                        Next();
                        break;
                    case syCaption:
                        if (linkOpen_) EndLink();
                        popFonts();
                        finishCell();
                        // The caption goes above unless ALIGN is "bottom", in any case.
                        table->CaptionAbove =
                            LowerCase1252(TextOf(Attributes(), saAlign)) != "bottom";
                        cell_ = &table->Caption->Cell;
                        defaultAlignment_ = 2;
                        Next();
                        ParseBody(0, kTableEnds);
                        CloseSection();
                        cell_ = nullptr;
                        if (Symbol() == syCaptionEnd) Next();
                        break;
                    default:
                        Next();
                        break;
                }
            }
        } catch (...) {
            finishTable();
            throw;
        }
        finishTable();
        // Consumes the TABLE end or the end of input.
        Next();
    }

    // Collects OPTION items until the SELECT end, which is left for Dispatch's Next. For <OPTION
    // VALUE=a SELECTED> One <OPTION>Two, it adds ("One", "a", selected) then ("Two", "", not
    // selected).
    void ParseSelectOptions(TFormControlObj& control) {
        std::string text;
        std::string value;
        bool selected = false;
        bool pending = false;
        auto finish = [&] {
            const std::string t = TrimBlanks(text);
            if (pending && !t.empty()) control.AddOption(t, value, selected);
        };
        Next();
        while (Symbol() != sySelectEnd && Symbol() != syEndOfInput) {
            // Text counts only inside an open OPTION and is cut to 80 characters; options whose
            // trimmed text is empty are left out.
            if (Symbol() == syText && pending) {
                text = (text + tok_.TokenText).substr(0, 80);
            } else if (Symbol() == syOption || Symbol() == syOptionEnd) {
                finish();
                text.clear();
                pending = Symbol() == syOption;
                // An OPTION end closes the pending option without starting a new one, so text
                // after it is ignored.
                selected = pending && Attributes().Find(saSelected) != nullptr;
                value = pending ? TextOf(Attributes(), saValue).substr(0, 80) : std::string();
            }
            Next();
        }
        finish();
        control.ResetValue();
    }

    // Gathers AREA tags up to the MAP end; the map's name is upper-cased for lookup.
    void ParseMap() {
        auto map = std::make_unique<TMapItem>();
        map->MapName = UpperCase1252(TextOf(Attributes(), saName));
        Next();
        while (Symbol() != syMapEnd && Symbol() != syEndOfInput) {
            if (Symbol() == syArea) map->AddArea(Attributes());
            Next();
        }
        // A map without an end tag is not registered.
        if (Symbol() == syMapEnd) root_.ImageMaps.Add(std::move(map));
        Next();
    }

    TSectionList& root_;
    const ParseHandlers& handlers_;
    DocumentInfo& info_;
    HtmlTokenizer tok_;
    std::vector<std::unique_ptr<TMyFont>> fonts_;
    std::vector<std::unique_ptr<TMyFont>> spareFonts_;  // popped, for the next push to reuse
    // Not owning; null while ParseTable is between cells.
    TCell* cell_;
    // The section text is going into; null when none is open.
    std::unique_ptr<TSection> section_;
    TUrlTarget url_;
    // True while Anchor's link font sits on the font stack.
    bool linkOpen_ = false;
    TextStyleState style_;
    // 1 left, 2 centred, 3 right, as AlignOf answers.
    int defaultAlignment_ = 1;
    // HTML size 1 to 7; relative FONT sizes are counted from it.
    int baseFontSize_ = 3;
    // Not owning; root_.Forms owns every form.
    ThtmlForm* form_ = nullptr;
    int level_ = 0;      // list level of the preformatted lines being read
    int preColumn_ = 0;  // characters on the preformatted line so far
    int depth_ = 0;      // lists, blocks and tables open
};

}  // namespace

// Only parse errors are caught, and the builder's destructor still adds the open section; any
// other exception reaches the caller.
void ReadDocumentFile(TSectionList& root, const std::string& fileName,
                      const ParseHandlers& handlers, DocumentInfo& info) {
    DocumentBuilder builder(root, handlers, info);
    builder.Tokenizer().OpenSourceFile(fileName);
    try {
        builder.ParseHtml();
    } catch (const EParseError&) {
        // What was read before the open comment stays.
    }
}

// Any exception reaches the caller, but the destructor still adds what was read.
void ReadDocumentBuffer(TSectionList& root, std::string_view buffer, const ParseHandlers& handlers,
                        DocumentInfo& info) {
    DocumentBuilder builder(root, handlers, info);
    builder.Tokenizer().SetSourceBuffer(buffer);
    builder.ParseHtml();
}

void ReadDocumentStrings(TSectionList& root, const std::vector<std::string>& lines,
                         const ParseHandlers& handlers, DocumentInfo& info) {
    DocumentBuilder builder(root, handlers, info);
    builder.Tokenizer().SetSourceStrings(lines);
    builder.ParseHtml();
}

void ReadDocumentStream(TSectionList& root, std::istream& stream, const ParseHandlers& handlers,
                        DocumentInfo& info) {
    DocumentBuilder builder(root, handlers, info);
    // Flags are cleared and the stream rewound, so the whole stream is read even after an earlier
    // read or failure.
    stream.clear();
    stream.seekg(0);
    builder.Tokenizer().SetSourceStream(stream);
    builder.ParseHtml();
}

// No handlers are called, and the document info is thrown away after reading.
void ReadPlainTextFile(TSectionList& root, const std::string& fileName) {
    const ParseHandlers none;
    DocumentInfo info;
    DocumentBuilder builder(root, none, info);
    builder.Tokenizer().OpenSourceFile(fileName);
    builder.ParsePlainText();
}

void ReadPlainTextStrings(TSectionList& root, const std::vector<std::string>& lines) {
    const ParseHandlers none;
    DocumentInfo info;
    DocumentBuilder builder(root, none, info);
    builder.Tokenizer().SetSourceStrings(lines);
    builder.ParsePlainText();
}

}  // namespace htmldoc
