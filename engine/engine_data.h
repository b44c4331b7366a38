#pragma once
// The engine's program-wide working data, gathered in one struct.
// Every engine routine and the application parts that drive it read and write it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_host.h"
#include "engine/line_list.h"

namespace platform {
class IniFile;
}

namespace engine {

struct StylesheetCache;

using Lines = std::vector<std::string>;

inline constexpr std::size_t kMaxTagText = 20;      // SectionName, TagOpen, TagClose
inline constexpr std::size_t kMaxCommentText = 30;  // StartComment, EndComment
inline constexpr int kTagSlots = 100;

// The rules for one tag of a style.
struct TagRecord {
    std::string SectionName;
    bool TreatAsText = false;
    std::string TagOpen;
    std::string TagClose;
    int isSelfIndent = 0;
    int isContentIndent = 0;
    int CRLFLeading = 0;
    int CRLFFollowed = 0;
    bool DoGenerateSComment = false;
    bool DoGenerateEComment = false;
    std::string StartComment;
    std::string EndComment;
    int CommentLength = 40;
    std::string CommentSymbol = "*";
    bool Cindent = true;
    bool EnableCounter = false;
    int Counter = 0;
    std::string CounterStack;
    int Index = 0;
    bool CleanInside = true;

    bool operator==(const TagRecord&) const = default;
};

// Slots 1..kTagSlots; slot 0 is unused so that slot numbers read as stored.
struct TagTableData {
    std::array<TagRecord, kTagSlots + 1> slots{};
    int TagCount = 0;

    TagRecord& operator[](int i) { return slots[static_cast<std::size_t>(i)]; }
    const TagRecord& operator[](int i) const { return slots[static_cast<std::size_t>(i)]; }
};

struct NoFormatPair {
    std::string_view open;
    std::string_view close;
};

// The openings and closings whose content is copied without formatting, numbered 1..13.
// Closings 4..11 stop before the ">" so that "</PRE >" still matches. A comment also ends at
// "--!>", a PRE at the closing that matches its nesting, a SCRIPT where HTML ends it (not inside
// its comment-escaped part); PLAINTEXT runs to the end of the page.
inline constexpr std::array<NoFormatPair, 14> kNoFormatPairs{{
    {"", ""},
    {"<!--", "-->"},
    {"<!--~", "~-->"},
    {"<%", "%>"},
    {"<PRE>", "</PRE"},
    {"<TD>", "</TD"},
    {"<SCRIPT>", "</SCRIPT"},
    {"<STYLE>", "</STYLE"},
    {"<TEXTAREA>", "</TEXTAREA"},
    {"<TITLE>", "</TITLE"},
    {"<XMP>", "</XMP"},
    {"<LISTING>", "</LISTING"},
    {"<PLAINTEXT>", ""},
    {"<![CDATA[", "]]>"},
}};
enum NoFormatPairNumbers {
    kPairComment = 1,
    kPairOwnComment = 2,
    kPairServerScript = 3,
    kPairPre = 4,
    kPairTd = 5,
    kPairScript = 6,
    kPairStyle = 7,
    kPairTextarea = 8,
    kPairTitle = 9,
    kPairXmp = 10,
    kPairListing = 11,
    kPairPlaintext = 12,
    kPairCdata = 13,
    kPairCount = 14,
};

// The current style's general options (options.ini).
struct StyleOptions {
    std::string StyleName = "default";
    std::string StyleDescription = "(Please enter your style description here)";
    int LineSize = 80;
    int Spacing = 4;
    bool DoDisableComments = false;
    bool DoPurgeComments = true;
    std::string BreakExcluder = "\"";
    int TagCase = 1;
    std::string UserInfo = "Unknown User";
    bool DoIncludeUser = true;
    bool DoIncludeVersion = true;
    bool DoIncludeDate = true;
    bool DoIncludeTime = true;
    bool DoIncludeStyle = true;
    bool UseWhileCompress = false;
    bool UseWhileFormat = false;
};

// The formatter's program-wide settings (prg.ini).
struct ProgramSettings {
    std::string StyleName = "_default";
    std::string PopUpStyleName = "_default";
    std::string BackupExt = ".pbak";
    bool DoCreateBackUps = true;
    bool DoValidate = false;
    std::string LastSearch;
    std::string LastReplace;
    bool DoLoadWallPapers = true;
    bool DoAllowTabs = true;
    int Top = 50;
    int Left = 50;
    int Width = 0;  // 0: not read yet (the window takes 8/10 of the screen)
    int Height = 0;
    int TextCol = 0;
    int TagCol = 0xFF0000;
    int QuotedCol = 255;
    int CommentCol = 0x808000;
    bool DoColorTags = true;
};

// A local date and time as the documentation header shows it.
struct ClockTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;  // 0..23
    int minute = 0;
};

enum RunModes : std::uint8_t { kRunNone = 0, kCompress = 1, kFormat = 2, kRestore = 3, kTrim = 4 };
enum JobKinds : std::uint8_t { kJobNone = 0, kSingleFile = 10, kFileList = 20, kDirTree = 30 };
// What the command line asked for: nothing, a run on its page, or the same run unattended
// (the letter A: no questions, the program ends after it).
enum class CmdLineStates { kNone, kRun, kUnattended };

// A page's bytes with the file's identity when they were read.
struct KeptPage {
    std::string path;
    std::string identity;
    std::string bytes;
};

struct EngineData {
    // Tag rules of the current style.
    TagTableData TagTable;
    TagRecord DefaultTag;
    TagRecord CurrentTag;
    std::array<NoFormatPair, kPairCount> NoFormatPairs = kNoFormatPairs;  // pairs 1..13

    StyleOptions Style;
    ProgramSettings Settings;

    // Working data.
    std::string SourceText;
    // The line end of the page in SourceText: "\r\n" when its first line end is CR LF, else
    // "\n" (also for a page without any). Its result is written back with it.
    std::string_view PageLineEnd = "\n";
    std::int64_t SourceLength = 0;
    std::string LastBlockMarker;
    LineList ParsedLines;
    // Tokenizer's own record of which ParsedLines entries are block markers (parallel to
    // ParsedLines), so that a text line beginning "###" is never mistaken for one.
    std::vector<bool> ParsedIsMarker;
    // The ParsedLines rows, rising, of the text lines that hold a comment, script or other
    // block as written (the tokenizer left it there, touching the text): no line is cut in it.
    std::vector<std::size_t> ParsedRawRows;
    LineList NoFormatBlocks;
    LineList OutputLines;
    Lines TrimTagList;
    Lines JobFiles;
    Lines StyleList;
    int IndentLevel = 0;
    std::uint8_t RunMode = kRunNone;
    std::uint8_t JobKind = kJobNone;
    std::string CurrentFile;
    std::string JobDir;
    std::string BackupDir;
    std::string BackupFile;
    std::int64_t TotalBefore = 0;
    std::int64_t TotalAfter = 0;
    bool PreviewRun = false;
    bool PartialRun = false;
    // A trim pass follows this format or compress pass: the tokenizer reads the page as the
    // trim leaves it (no whitespace after a trim opening, none before a trim closing), so that
    // a second run of both passes changes nothing.
    bool TrimFollows = false;
    std::string BaseIndent;
    CmdLineStates CmdLineState = CmdLineStates::kNone;
    bool UserBreak = false;

    // Paths, each with a trailing "/".
    std::string ProgramDir;
    std::string StylesDir;
    std::string CurrentStyleDir;

    // File-type choice of the tree dialog (0 .htm only, 1 all HTML types, 2 .asp, 3 .sht,
    // 4 .dht, 5 .cfm, 6 .xml), read by the tree walk.
    int TreeFilterIndex = 0;
    // Application title; the main window caption starts with it.
    std::string ProgramTitle = "Vornic HTML v3.7 ";
    // prg.ini, opened once and kept for the whole run; the dialogs keep their [PATHS] keys in
    // the same object so that nothing written meanwhile is lost when the settings are saved.
    std::shared_ptr<platform::IniFile> ProgramIni;
    // Rows of NoFormatBlocks that hold block markers, in marker-number order (block n's marker
    // is at NoFormatMarkerRows[n - 1]); kept by the tokenizer beside the list.
    std::vector<std::size_t> NoFormatMarkerRows;
    // Per block (block n at n - 1): the source had whitespace between the block and the text
    // line that follows it (for a table cell: whatever follows it). The compressor keeps a
    // blank there.
    std::vector<bool> BlockBlankAfter;
    // Where the documentation header takes the date and time from; empty: the local clock.
    std::function<ClockTime()> Clock;
    // The page last read to check it, kept for the run that loads it next (see page_reads.h).
    KeptPage KeptPageRead;
    // The page that ProcessFile handled last: its own stylesheets keep all of it as written
    // (WholePageKeptNote).
    bool PageKeptWhole = false;
    // The linked stylesheets read for the pages' own rules (PageRules, which makes it), each
    // once per job while its file stays the same.
    std::shared_ptr<StylesheetCache> Stylesheets;
};

// The one instance of the working data.
EngineData& Data();
// Puts the working data back to its start state (tests); keeps the installed host.
void ResetEngineData();

// The host the engine reports to; never null (a QuietHost when none was installed).
EngineHost& Host();
// Installs a host (not owned); nullptr restores the quiet one.
void SetHost(EngineHost* host);

}  // namespace engine
