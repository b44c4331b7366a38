/*
 * Reads and writes the program's prg.ini, a style's options.ini and tag.ini, and trim.ini, moving
 * their keys to and from the shared engine data that Data() returns. Each record's keys are listed
 * once, in a template that takes either an IniReader or an IniWriter, so reading and writing walk
 * the same keys in the same order. Reading clamps numbers and cuts texts to their limits, while
 * writing stores the values as they stand. ProgramIni keeps one IniFile object in the engine data,
 * and each writer ends with Flush and returns its result.
 */
#include "engine/settings_storage.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/file_collection.h"
#include "engine/tag_rules.h"
#include "engine/text_routines.h"
#include "engine/trimmer.h"
#include "platform/ini_file.h"

namespace engine {

namespace {

using platform::IniFile;

constexpr std::string_view kOptions = "OPTIONS";
constexpr std::string_view kPosition = "POSITION_MAIN";
constexpr std::string_view kColors = "COLORS";
constexpr std::string_view kTrimTags = "TRIMTAGS";
// Longest backup extension kept: after NormalizeBackupExt, a longer one read from the file is cut
// to its first five characters.
constexpr std::size_t kMaxBackupExt = 5;

// Limits that keep a damaged settings file from driving the engines into absurd work
// (billions of blank lines or indentation columns); real styles stay far inside them.
constexpr int kMaxRuleSteps = 99;
constexpr int kMaxCommentLength = 1000;
constexpr int kMaxSpacing = 100;
constexpr int kMaxLineSize = 100000;

// Colours of scheme 1, which is what prg.ini always receives.
constexpr int kSchemeTextCol = 0x000000;
constexpr int kSchemeTagCol = 0xFF0000;
constexpr int kSchemeQuotedCol = 0x0000FF;
constexpr int kSchemeCommentCol = 0x808000;

// First line of the trim hint; TrimHintText adds a CRLF and then the names of the tags that are
// switched on.
constexpr std::string_view kTrimHintHead = "<F7>: Trim specified tags and save file(s)";
constexpr std::string_view kPopupPrefix = "Format selection with: ";
// At most this many styles follow the popup's five fixed items; any further entries of StyleList
// are left out.
constexpr std::size_t kMaxPopupStyles = 15;

// Reads the fields that a record describes to it (see the ...Fields functions below).
struct IniReader {
    const IniFile& ini;
    std::string_view section;

    // max goes to CutText; the default, npos, is for texts that have no limit.
    void Text(std::string_view key, std::string& v, std::string_view def,
              std::size_t max = std::string::npos) const {
        v = CutText(ini.ReadString(section, key, def), max);
    }
    void Number(std::string_view key, int& v, int def, int low = INT_MIN,
                int high = INT_MAX) const {
        // A number outside low..high becomes the nearer bound, and so does the default: a LineSize
        // of 500000 in the file reads as 100000.
        v = std::clamp(ini.ReadInteger(section, key, def), low, high);
    }
    // Any non-zero number reads as true.
    void Flag(std::string_view key, bool& v, bool def) const {
        v = ini.ReadInteger(section, key, FlagToNumber(def)) != 0;
    }
};

// Writes the same fields: integers in decimal, flags as 1 or 0.
struct IniWriter {
    IniFile& ini;
    std::string_view section;

    // The default and the limit are ignored, so a text longer than its limit is written whole and
    // cut only when it is next read.
    void Text(std::string_view key, const std::string& v, std::string_view, std::size_t = 0) const {
        ini.WriteString(section, key, v);
    }
    // Bounds are not applied here either; a value is written as it is held.
    void Number(std::string_view key, int v, int, int = 0, int = 0) const {
        ini.WriteInteger(section, key, v);
    }
    void Flag(std::string_view key, bool v, bool) const {
        ini.WriteInteger(section, key, FlagToNumber(v));
    }
};

// The fields of each record in file order, with their defaults on reading.
template <class Io, class Options>
void StyleOptionFields(const Io& io, Options& o) {
    // The style record's default name is "default", while [OPTIONS] of prg.ini defaults to
    // "_default".
    io.Text("StyleName", o.StyleName, "default");
    io.Text("StyleDescription", o.StyleDescription, "(Please enter your style description here)");
    io.Number("LineSize", o.LineSize, 80, 0, kMaxLineSize);
    io.Number("Spacing", o.Spacing, 4, 0, kMaxSpacing);
    io.Flag("DoDisableComments", o.DoDisableComments, false);
    io.Flag("DoPurgeComments", o.DoPurgeComments, true);
    io.Text("BreakExcluder", o.BreakExcluder, "\"");
    io.Number("TagCase", o.TagCase, 1);
    io.Text("UserInfo", o.UserInfo, "Unknown User");
    io.Flag("DoIncludeUser", o.DoIncludeUser, true);
    io.Flag("DoIncludeVersion", o.DoIncludeVersion, true);
    io.Flag("DoIncludeDate", o.DoIncludeDate, true);
    io.Flag("DoIncludeTime", o.DoIncludeTime, true);
    io.Flag("DoIncludeStyle", o.DoIncludeStyle, true);
    // A style without these keys keeps the choice of the style loaded before it.
    io.Flag("UseWhileCompress", o.UseWhileCompress, o.UseWhileCompress);
    io.Flag("UseWhileFormat", o.UseWhileFormat, o.UseWhileFormat);
}

// Texts are cut to kMaxTagText or kMaxCommentText, indents and line counts are held to -99..99,
// and CommentSymbol is cut to one character.
template <class Io, class Record>
void TagRuleFields(const Io& io, Record& r) {
    io.Text("TagOpen", r.TagOpen, "", kMaxTagText);
    io.Text("TagClose", r.TagClose, "", kMaxTagText);
    io.Number("isSelfIndent", r.isSelfIndent, 0, -kMaxRuleSteps, kMaxRuleSteps);
    io.Number("isContentIndent", r.isContentIndent, 0, -kMaxRuleSteps, kMaxRuleSteps);
    io.Number("CRLFLeading", r.CRLFLeading, 0, -kMaxRuleSteps, kMaxRuleSteps);
    io.Number("CRLFFollowed", r.CRLFFollowed, 0, -kMaxRuleSteps, kMaxRuleSteps);
    io.Flag("DoGenerateSComment", r.DoGenerateSComment, false);
    io.Flag("DoGenerateEComment", r.DoGenerateEComment, false);
    io.Text("StartComment", r.StartComment, "", kMaxCommentText);
    io.Text("EndComment", r.EndComment, "", kMaxCommentText);
    io.Number("CommentLength", r.CommentLength, 40, 0, kMaxCommentLength);
    io.Text("CommentSymbol", r.CommentSymbol, "", 1);
    io.Flag("TreatAsText", r.TreatAsText, false);
    io.Flag("EnableCounter", r.EnableCounter, false);
    // The key is spelled "CIndent" while the field is Cindent; the key must stay as it is for
    // existing tag.ini files to match.
    io.Flag("CIndent", r.Cindent, true);
}

// [OPTIONS] of prg.ini.
template <class Io, class Settings>
void ProgramOptionFields(const Io& io, Settings& s) {
    io.Text("StyleName", s.StyleName, "_default");
    io.Text("PopUpStyleName", s.PopUpStyleName, "_default");
    io.Text("BackupExt", s.BackupExt, ".pbak");
    io.Flag("DoCreateBackUps", s.DoCreateBackUps, true);
    io.Flag("DoValidate", s.DoValidate, false);
    io.Text("LastSearch", s.LastSearch, "");
    io.Text("LastReplace", s.LastReplace, "");
    io.Flag("DoLoadWallPapers", s.DoLoadWallPapers, true);
    io.Flag("DoAllowTabs", s.DoAllowTabs, true);
}

// [COLORS] of prg.ini.
template <class Io, class Settings>
void ColorFields(const Io& io, Settings& s) {
    io.Number("TextCol", s.TextCol, kSchemeTextCol);
    io.Number("TagCol", s.TagCol, kSchemeTagCol);
    io.Number("QuotedCol", s.QuotedCol, kSchemeQuotedCol);
    io.Number("CommentCol", s.CommentCol, kSchemeCommentCol);
    io.Flag("DoColorTags", s.DoColorTags, true);
}

// EnsureTrailingSlash makes "styles/a" and "styles/a/" give the same file path.
std::string FileIn(const std::string& dir, std::string_view name) {
    return EnsureTrailingSlash(dir) + std::string(name);
}

// A stand-alone tag always sits on a line of its own.
void ForceOwnLine(TagRecord& r) {
    // Only a count of 0 becomes 1; negative and larger counts are kept, so CRLFLeading 0 with
    // CRLFFollowed 2 becomes 1 and 2. It runs on both read and write.
    if (r.TreatAsText) return;
    if (r.CRLFLeading == 0) r.CRLFLeading = 1;
    if (r.CRLFFollowed == 0) r.CRLFFollowed = 1;
}

}  // namespace

IniFile& ProgramIni() {
    EngineData& d = Data();
    const std::string path = d.ProgramDir + "prg.ini";
    // A new object is made when there is none or ProgramDir has changed; otherwise the same object
    // is reused, with its unflushed writes.
    if (!d.ProgramIni || d.ProgramIni->Path() != path)
        d.ProgramIni = std::make_shared<IniFile>(path);
    return *d.ProgramIni;
}

void ReadProgramSettings() {
    EngineData& d = Data();
    // Pending changes of an earlier object reach the disk before the file is read again.
    if (d.ProgramIni) d.ProgramIni->Flush();
    // Dropping the object makes the ProgramIni call below build a new one that reads the file as
    // it now is on disk.
    d.ProgramIni.reset();
    const IniFile& ini = ProgramIni();
    ProgramSettings& s = d.Settings;

    ProgramOptionFields(IniReader{ini, kOptions}, s);
    s.BackupExt = NormalizeBackupExt(s.BackupExt).substr(0, kMaxBackupExt);
    ColorFields(IniReader{ini, kColors}, s);

    int screenWidth = 0;
    int screenHeight = 0;
    // The result is ignored here: when the size is not known, both values stay 0 and the default
    // width and height are 0.
    Host().GetScreenSize(screenWidth, screenHeight);
    const IniReader position{ini, kPosition};
    position.Number("Top", s.Top, 50);
    position.Number("Left", s.Left, 50);
    // The default is 80% of the screen, so a width of 1920 gives 1536 (integer division).
    position.Number("Width", s.Width, screenWidth * 8 / 10);
    position.Number("Height", s.Height, screenHeight * 8 / 10);
    Host().SetWindowGeometry(s.Top, s.Left, s.Width, s.Height);
}

bool WriteProgramSettings() {
    ProgramSettings& s = Data().Settings;
    // Saving always resets the colours to scheme 1, on the host and in the settings, so prg.ini
    // receives only these four colours.
    Host().ApplyColorScheme(1);
    s.TextCol = kSchemeTextCol;
    s.TagCol = kSchemeTagCol;
    s.QuotedCol = kSchemeQuotedCol;
    s.CommentCol = kSchemeCommentCol;

    int top = 0, left = 0, width = 0, height = 0;
    // The window's geometry replaces the stored one only when the host reports it; otherwise the
    // values read at start are written back.
    if (Host().GetWindowGeometry(top, left, width, height)) {
        s.Top = top;
        s.Left = left;
        s.Width = width;
        s.Height = height;
    }
    width = s.Width;
    height = s.Height;
    int screenWidth = 0;
    int screenHeight = 0;
    // Only the written size is held to the screen less 30: a width of 1400 on a 1366 screen is
    // saved as 1336, while s.Width keeps 1400.
    if (Host().GetScreenSize(screenWidth, screenHeight)) {
        width = std::min(screenWidth - 30, width);
        height = std::min(screenHeight - 30, height);
    }

    IniFile& ini = ProgramIni();
    ProgramOptionFields(IniWriter{ini, kOptions}, std::as_const(s));
    ini.WriteInteger(kPosition, "Top", s.Top);
    ini.WriteInteger(kPosition, "Left", s.Left);
    // A size that was never known is not written, so the next start takes its default.
    if (width > 0) ini.WriteInteger(kPosition, "Width", width);
    if (height > 0) ini.WriteInteger(kPosition, "Height", height);
    ColorFields(IniWriter{ini, kColors}, std::as_const(s));
    return ini.Flush();
}

void ReadStyleOptions(const std::string& styleDir) {
    const IniFile ini(FileIn(styleDir, "options.ini"));
    StyleOptionFields(IniReader{ini, kOptions}, Data().Style);
}

bool WriteStyleOptions(const std::string& styleDir) {
    IniFile ini(FileIn(styleDir, "options.ini"));
    StyleOptionFields(IniWriter{ini, kOptions}, std::as_const(Data().Style));
    return ini.Flush();
}

void ReadTagTable(const std::string& styleDir) {
    const IniFile ini(FileIn(styleDir, "tag.ini"));
    ClearTagTable();
    const std::vector<std::string> sections = ini.SectionNames();
    TagTableData& table = Data().TagTable;
    // Only the first kTagSlots sections are read; records are numbered from 1, so table[1] through
    // table[TagCount] hold them in file order.
    table.TagCount = static_cast<int>(std::min<std::size_t>(sections.size(), kTagSlots));
    for (int i = 1; i <= table.TagCount; ++i) {
        // The keys are read from the section as named in the file, even when the stored
        // name is cut to its maximum length.
        const std::string& section = sections[static_cast<std::size_t>(i - 1)];
        TagRecord& r = table[i];
        TagRuleFields(IniReader{ini, section}, r);
        ForceOwnLine(r);
        r.SectionName = CutText(section, kMaxTagText);
        r.Index = i;
    }
}

bool WriteTagTable(const std::string& styleDir) {
    IniFile ini(FileIn(styleDir, "tag.ini"));
    TagTableData& table = Data().TagTable;
    // Only the sections of used records are written; EraseTagSection is what removes a section by
    // name.
    for (int i = 1, n = UsedTagCount(table); i <= n; ++i) {
        // This changes the record held in memory too, not only what is written.
        ForceOwnLine(table[i]);
        TagRuleFields(IniWriter{ini, table[i].SectionName}, std::as_const(table[i]));
    }
    return ini.Flush();
}

bool EraseTagSection(const std::string& styleDir, const std::string& sectionName) {
    IniFile ini(FileIn(styleDir, "tag.ini"));
    ini.EraseSection(sectionName);
    return ini.Flush();
}

void ReadTrimTags(const std::string& dir) {
    const IniFile ini(FileIn(dir, "trim.ini"));
    Lines& list = Data().TrimTagList;
    list.clear();
    for (const std::string& tag : ini.KeyNames(kTrimTags)) {
        // Any value other than 0 switches the tag on; the flag is always one digit.
        const bool on = ini.ReadInteger(kTrimTags, tag, 0) != 0;
        // Each entry is the flag digit followed by the key, so key TD with value 2 becomes "1TD".
        list.push_back((on ? "1" : "0") + tag);
    }
    UpdateTrimHint();
}

bool WriteTrimTags(const std::string& dir) {
    IniFile ini(FileIn(dir, "trim.ini"));
    for (const std::string& line : Data().TrimTagList) {
        // An entry needs a flag and at least one name character. A non-digit flag writes 0, so
        // "xTD" stores TD=0, and the name is cut to kMaxTrimTag.
        if (line.size() < 2) continue;
        const int flag = line.front() >= '0' && line.front() <= '9' ? line.front() - '0' : 0;
        ini.WriteInteger(kTrimTags, line.substr(1, kMaxTrimTag), flag);
    }
    return ini.Flush();
}

std::string TrimHintText() {
    std::string hint = std::string(kTrimHintHead) + "\r\n";
    for (const std::string& line : Data().TrimTagList)
        if (line.size() > 1 && line.front() == '1') hint += line.substr(1);
    return hint;
}

void UpdateTrimHint() {
    Host().SetTrimHint(TrimHintText());
}

int LoadStyle(const std::string& name) {
    EngineData& d = Data();
    // When no style folder is listed, 0 is returned and the current style stays loaded.
    if (ListStyleDirs(d.StylesDir, d.StyleList) == 0) return 0;
    // An unmatched name falls back to the first listed style. The match ignores case through
    // UpperCaseText, so "web" loads the folder "Web".
    std::string real = d.StyleList.front();
    const std::string wanted = UpperCaseText(name);
    for (const std::string& style : d.StyleList) {
        if (UpperCaseText(style) == wanted) {
            real = style;
            break;
        }
    }
    const std::string dir = EnsureTrailingSlash(d.StylesDir) + real + "/";
    // Options are read before the tag table, and CurrentStyleDir is set only after both.
    ReadStyleOptions(dir);
    ReadTagTable(dir);
    d.CurrentStyleDir = dir;
    d.Style.StyleName = real;
    d.Settings.StyleName = real;
    Host().SetCaption(d.ProgramTitle + " - Style: " + real);
    return 1;
}

std::vector<std::string> StylePopupCaptions() {
    const EngineData& d = Data();
    auto item = [](const std::string& style) {
        return std::string(kPopupPrefix) + "\"" + style + "\"";
    };
    // Fixed head: the popup style first, then "-" separators around the compress and trim items.
    std::vector<std::string> captions = {item(d.Settings.PopUpStyleName), "-", "Compress Selection",
                                         "Trim Selection", "-"};
    const std::size_t n = std::min(kMaxPopupStyles, d.StyleList.size());
    for (std::size_t i = 0; i < n; ++i)
        captions.push_back(item(d.StyleList[i]));
    return captions;
}

void BuildStylePopup() {
    Host().SetStylePopup(StylePopupCaptions());
}

}  // namespace engine
