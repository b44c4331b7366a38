#include "engine/settings_storage.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "engine/file_collection.h"
#include "engine/tag_rules.h"
#include "engine/text_routines.h"
#include "platform/ini_file.h"

namespace engine {

namespace {

using platform::IniFile;

constexpr std::string_view kOptions = "OPTIONS";
constexpr std::string_view kPosition = "POSITION_MAIN";
constexpr std::string_view kColors = "COLORS";
constexpr std::string_view kTrimTags = "TRIMTAGS";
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

constexpr std::string_view kTrimHintHead = "<F7>: Trim specified tags and save file(s)";
constexpr std::string_view kPopupPrefix = "Format selection with: ";
constexpr std::size_t kMaxPopupStyles = 15;

bool ReadFlag(const IniFile& ini, std::string_view section, std::string_view key, bool def) {
    return ini.ReadInteger(section, key, def ? 1 : 0) != 0;
}

void WriteFlag(IniFile& ini, std::string_view section, std::string_view key, bool value) {
    ini.WriteInteger(section, key, FlagToNumber(value));
}

int ReadClamped(const IniFile& ini, std::string_view section, std::string_view key, int def,
                int low, int high) {
    return std::clamp(ini.ReadInteger(section, key, def), low, high);
}

std::string FileIn(const std::string& dir, std::string_view name) {
    return EnsureTrailingSlash(dir) + std::string(name);
}

// A stand-alone tag always sits on a line of its own.
void ForceOwnLine(TagRecord& r) {
    if (r.TreatAsText) return;
    if (r.CRLFLeading == 0) r.CRLFLeading = 1;
    if (r.CRLFFollowed == 0) r.CRLFFollowed = 1;
}

void ReadTagRecord(const IniFile& ini, const std::string& section, TagRecord& r) {
    auto text = [&](std::string_view key, std::size_t max) {
        return CutText(ini.ReadString(section, key, ""), max);
    };
    auto steps = [&](std::string_view key) {
        return ReadClamped(ini, section, key, 0, -kMaxRuleSteps, kMaxRuleSteps);
    };
    r.SectionName = CutText(section, kMaxTagText);
    r.TagOpen = text("TagOpen", kMaxTagText);
    r.TagClose = text("TagClose", kMaxTagText);
    r.isSelfIndent = steps("isSelfIndent");
    r.isContentIndent = steps("isContentIndent");
    r.CRLFLeading = steps("CRLFLeading");
    r.CRLFFollowed = steps("CRLFFollowed");
    r.DoGenerateSComment = ReadFlag(ini, section, "DoGenerateSComment", false);
    r.DoGenerateEComment = ReadFlag(ini, section, "DoGenerateEComment", false);
    r.StartComment = text("StartComment", kMaxCommentText);
    r.EndComment = text("EndComment", kMaxCommentText);
    r.CommentLength = ReadClamped(ini, section, "CommentLength", 40, 0, kMaxCommentLength);
    r.CommentSymbol = text("CommentSymbol", 1);
    r.TreatAsText = ReadFlag(ini, section, "TreatAsText", false);
    r.EnableCounter = ReadFlag(ini, section, "EnableCounter", false);
    r.Cindent = ReadFlag(ini, section, "CIndent", true);
    ForceOwnLine(r);
}

void WriteTagRecord(IniFile& ini, const TagRecord& r) {
    const std::string& s = r.SectionName;
    ini.WriteString(s, "TagOpen", r.TagOpen);
    ini.WriteString(s, "TagClose", r.TagClose);
    ini.WriteInteger(s, "isSelfIndent", r.isSelfIndent);
    ini.WriteInteger(s, "isContentIndent", r.isContentIndent);
    ini.WriteInteger(s, "CRLFLeading", r.CRLFLeading);
    ini.WriteInteger(s, "CRLFFollowed", r.CRLFFollowed);
    WriteFlag(ini, s, "DoGenerateSComment", r.DoGenerateSComment);
    WriteFlag(ini, s, "DoGenerateEComment", r.DoGenerateEComment);
    ini.WriteString(s, "StartComment", r.StartComment);
    ini.WriteString(s, "EndComment", r.EndComment);
    ini.WriteInteger(s, "CommentLength", r.CommentLength);
    ini.WriteString(s, "CommentSymbol", r.CommentSymbol);
    WriteFlag(ini, s, "TreatAsText", r.TreatAsText);
    WriteFlag(ini, s, "EnableCounter", r.EnableCounter);
    WriteFlag(ini, s, "CIndent", r.Cindent);
}

}  // namespace

IniFile& ProgramIni() {
    EngineData& d = Data();
    const std::string path = d.ProgramDir + "prg.ini";
    if (!d.ProgramIni || d.ProgramIni->Path() != path)
        d.ProgramIni = std::make_shared<IniFile>(path);
    return *d.ProgramIni;
}

void ReadProgramSettings() {
    EngineData& d = Data();
    d.ProgramIni = std::make_shared<IniFile>(d.ProgramDir + "prg.ini");
    const IniFile& ini = *d.ProgramIni;
    ProgramSettings& s = d.Settings;

    s.StyleName = ini.ReadString(kOptions, "StyleName", "_default");
    s.PopUpStyleName = ini.ReadString(kOptions, "PopUpStyleName", "_default");
    s.BackupExt =
        NormalizeBackupExt(ini.ReadString(kOptions, "BackupExt", ".pbak")).substr(0, kMaxBackupExt);
    s.DoCreateBackUps = ReadFlag(ini, kOptions, "DoCreateBackUps", true);
    s.DoValidate = ReadFlag(ini, kOptions, "DoValidate", false);
    s.LastSearch = ini.ReadString(kOptions, "LastSearch", "");
    s.LastReplace = ini.ReadString(kOptions, "LastReplace", "");
    s.DoLoadWallPapers = ReadFlag(ini, kOptions, "DoLoadWallPapers", true);
    s.DoAllowTabs = ReadFlag(ini, kOptions, "DoAllowTabs", true);

    int screenWidth = 0;
    int screenHeight = 0;
    Host().GetScreenSize(screenWidth, screenHeight);
    s.Top = ini.ReadInteger(kPosition, "Top", 50);
    s.Left = ini.ReadInteger(kPosition, "Left", 50);
    s.Width = ini.ReadInteger(kPosition, "Width", screenWidth * 8 / 10);
    s.Height = ini.ReadInteger(kPosition, "Height", screenHeight * 8 / 10);

    s.TextCol = ini.ReadInteger(kColors, "TextCol", kSchemeTextCol);
    s.TagCol = ini.ReadInteger(kColors, "TagCol", kSchemeTagCol);
    s.QuotedCol = ini.ReadInteger(kColors, "QuotedCol", kSchemeQuotedCol);
    s.CommentCol = ini.ReadInteger(kColors, "CommentCol", kSchemeCommentCol);
    s.DoColorTags = ReadFlag(ini, kColors, "DoColorTags", true);

    Host().SetWindowGeometry(s.Top, s.Left, s.Width, s.Height);
}

bool WriteProgramSettings() {
    ProgramSettings& s = Data().Settings;
    Host().ApplyColorScheme(1);
    s.TextCol = kSchemeTextCol;
    s.TagCol = kSchemeTagCol;
    s.QuotedCol = kSchemeQuotedCol;
    s.CommentCol = kSchemeCommentCol;

    int top = 0, left = 0, width = 0, height = 0;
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
    if (Host().GetScreenSize(screenWidth, screenHeight)) {
        width = std::min(screenWidth - 30, width);
        height = std::min(screenHeight - 30, height);
    }

    IniFile& ini = ProgramIni();
    ini.WriteString(kOptions, "StyleName", s.StyleName);
    ini.WriteString(kOptions, "PopUpStyleName", s.PopUpStyleName);
    ini.WriteString(kOptions, "BackupExt", s.BackupExt);
    WriteFlag(ini, kOptions, "DoCreateBackUps", s.DoCreateBackUps);
    WriteFlag(ini, kOptions, "DoValidate", s.DoValidate);
    ini.WriteString(kOptions, "LastSearch", s.LastSearch);
    ini.WriteString(kOptions, "LastReplace", s.LastReplace);
    WriteFlag(ini, kOptions, "DoLoadWallPapers", s.DoLoadWallPapers);
    ini.WriteInteger(kPosition, "Top", s.Top);
    ini.WriteInteger(kPosition, "Left", s.Left);
    // A size that was never known is not written, so the next start takes its default.
    if (width > 0) ini.WriteInteger(kPosition, "Width", width);
    if (height > 0) ini.WriteInteger(kPosition, "Height", height);
    ini.WriteInteger(kColors, "TextCol", s.TextCol);
    ini.WriteInteger(kColors, "TagCol", s.TagCol);
    ini.WriteInteger(kColors, "QuotedCol", s.QuotedCol);
    ini.WriteInteger(kColors, "CommentCol", s.CommentCol);
    WriteFlag(ini, kColors, "DoColorTags", s.DoColorTags);
    WriteFlag(ini, kOptions, "DoAllowTabs", s.DoAllowTabs);
    return ini.Flush();
}

void ReadStyleOptions(const std::string& styleDir) {
    const IniFile ini(FileIn(styleDir, "options.ini"));
    StyleOptions& o = Data().Style;
    o.StyleName = ini.ReadString(kOptions, "StyleName", "default");
    o.StyleDescription =
        ini.ReadString(kOptions, "StyleDescription", "(Please enter your style decription here)");
    o.LineSize = ReadClamped(ini, kOptions, "LineSize", 80, 0, kMaxLineSize);
    o.Spacing = ReadClamped(ini, kOptions, "Spacing", 4, 0, kMaxSpacing);
    o.DoDisableComments = ReadFlag(ini, kOptions, "DoDisableComments", false);
    o.DoPurgeComments = ReadFlag(ini, kOptions, "DoPurgeComments", true);
    o.BreakExcluder = ini.ReadString(kOptions, "BreakExcluder", "\"");
    o.TagCase = ini.ReadInteger(kOptions, "TagCase", 1);
    o.UserInfo = ini.ReadString(kOptions, "UserInfo", "Unknown User");
    o.DoIncludeUser = ReadFlag(ini, kOptions, "DoIncludeUser", true);
    o.DoIncludeVersion = ReadFlag(ini, kOptions, "DoIncludeVersion", true);
    o.DoIncludeDate = ReadFlag(ini, kOptions, "DoIncludeDate", true);
    o.DoIncludeTime = ReadFlag(ini, kOptions, "DoIncludeTime", true);
    o.DoIncludeStyle = ReadFlag(ini, kOptions, "DoIncludeStyle", true);
    // A style without these keys keeps the choice of the style loaded before it.
    o.UseWhileCompress = ReadFlag(ini, kOptions, "UseWhileCompress", o.UseWhileCompress);
    o.UseWhileFormat = ReadFlag(ini, kOptions, "UseWhileFormat", o.UseWhileFormat);
}

bool WriteStyleOptions(const std::string& styleDir) {
    IniFile ini(FileIn(styleDir, "options.ini"));
    const StyleOptions& o = Data().Style;
    ini.WriteString(kOptions, "StyleName", o.StyleName);
    ini.WriteString(kOptions, "StyleDescription", o.StyleDescription);
    ini.WriteInteger(kOptions, "LineSize", o.LineSize);
    ini.WriteInteger(kOptions, "Spacing", o.Spacing);
    WriteFlag(ini, kOptions, "DoDisableComments", o.DoDisableComments);
    WriteFlag(ini, kOptions, "DoPurgeComments", o.DoPurgeComments);
    ini.WriteString(kOptions, "BreakExcluder", o.BreakExcluder);
    ini.WriteInteger(kOptions, "TagCase", o.TagCase);
    ini.WriteString(kOptions, "UserInfo", o.UserInfo);
    WriteFlag(ini, kOptions, "DoIncludeUser", o.DoIncludeUser);
    WriteFlag(ini, kOptions, "DoIncludeVersion", o.DoIncludeVersion);
    WriteFlag(ini, kOptions, "DoIncludeDate", o.DoIncludeDate);
    WriteFlag(ini, kOptions, "DoIncludeTime", o.DoIncludeTime);
    WriteFlag(ini, kOptions, "DoIncludeStyle", o.DoIncludeStyle);
    WriteFlag(ini, kOptions, "UseWhileCompress", o.UseWhileCompress);
    WriteFlag(ini, kOptions, "UseWhileFormat", o.UseWhileFormat);
    return ini.Flush();
}

void ReadTagTable(const std::string& styleDir) {
    const IniFile ini(FileIn(styleDir, "tag.ini"));
    ClearTagTable();
    const std::vector<std::string> sections = ini.SectionNames();
    TagTableData& table = Data().TagTable;
    table.TagCount = static_cast<int>(std::min<std::size_t>(sections.size(), kTagSlots));
    for (int i = 1; i <= table.TagCount; ++i) {
        // The keys are read from the section as named in the file, even when the stored
        // name is cut to its maximum length.
        ReadTagRecord(ini, sections[static_cast<std::size_t>(i - 1)], table[i]);
        table[i].Index = i;
    }
}

bool WriteTagTable(const std::string& styleDir) {
    IniFile ini(FileIn(styleDir, "tag.ini"));
    TagTableData& table = Data().TagTable;
    for (int i = 1; i <= table.TagCount; ++i) {
        ForceOwnLine(table[i]);
        WriteTagRecord(ini, table[i]);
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
        list.push_back((on ? "1" : "0") + tag);
    }
    UpdateTrimHint();
}

bool WriteTrimTags(const std::string& dir) {
    IniFile ini(FileIn(dir, "trim.ini"));
    for (const std::string& line : Data().TrimTagList) {
        if (line.size() < 2) continue;
        const int flag = line.front() >= '0' && line.front() <= '9' ? line.front() - '0' : 0;
        ini.WriteInteger(kTrimTags, line.substr(1), flag);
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
    if (ListStyleDirs(d.StylesDir, d.StyleList) == 0) return 0;
    std::string real = d.StyleList.front();
    const std::string wanted = UpperCaseText(name);
    for (const std::string& style : d.StyleList) {
        if (UpperCaseText(style) == wanted) {
            real = style;
            break;
        }
    }
    const std::string dir = EnsureTrailingSlash(d.StylesDir) + real + "/";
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
