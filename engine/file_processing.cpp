/*
 * Takes one file through the engine: it checks that the file's folder has room, loads the file
 * into SourceText with LF line ends, and reads the page's whitespace rules. It then parses the
 * page and hands the parsed lines to the compressor, formatter or trimmer for the current RunMode;
 * a restore run instead copies the backup back over the file. Free space is asked through a
 * replaceable query held in a function-local static, and a full disk ends the program through the
 * host. Backup naming, beside the file or mirrored under a numbered _BAK folder next to JobDir,
 * lives here as well. So do the protocol's report line and savings text, which also add to the job
 * totals.
 */
#include "engine/file_processing.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "engine/compressor.h"
#include "engine/engine_data.h"
#include "engine/formatter.h"
#include "engine/line_files.h"
#include "engine/line_output.h"
#include "engine/page_reads.h"
#include "engine/page_rescue.h"
#include "engine/text_routines.h"
#include "engine/tokenizer.h"
#include "engine/trimmer.h"
#include "engine/white_space_rules.h"
#include "platform/directory.h"
#include "platform/file_system.h"

namespace engine {

namespace fs = std::filesystem;
using platform::IsRegularFile;

namespace {

// Converts the platform's figure to 64 bits; an unknown figure stays nullopt, so CheckDiskSpace
// lets the file through.
std::optional<std::uint64_t> RealFreeSpace(const std::string& folder) {
    const auto free = platform::FreeSpaceInFolder(folder);
    if (!free) return std::nullopt;
    return static_cast<std::uint64_t>(*free);
}

// The active query lives in this static, set to RealFreeSpace on first use and replaced by
// SetFreeSpaceQuery.
FreeSpaceQuery& FreeSpace() {
    static FreeSpaceQuery query = RealFreeSpace;
    return query;
}

std::string FolderOf(const std::string& file) {
    std::error_code ec;
    // On error absolute leaves an empty path whose parent is empty too, so the answer falls back
    // to "/".
    const fs::path parent = fs::absolute(fs::path(file), ec).parent_path();
    return parent.empty() ? std::string("/") : parent.string();
}

// Every line end (CR LF, CR, LF) made LF, and an LF put after the last line; in place.
void NormalizeLineEnds(std::string& text) {
    const std::size_t n = text.size();
    // Progress is reported about every tenth of the text: 1000 bytes give a tenth of 101 and
    // reports at 0, 101, 202 and so on.
    const std::size_t tenth = n / 10 + 1;
    char* const s = text.data();
    std::size_t out = 0;
    std::size_t nextReport = 0;
    for (std::size_t i = 0; i < n;) {
        if (i >= nextReport) {
            SetProgressPos(0, ProgressValue(i));
            nextReport = (i / tenth + 1) * tenth;
        }
        // The run up to the next CR (or the next report) is kept as it stands.
        const std::size_t stop = std::min(n, nextReport);
        const void* cr = std::memchr(s + i, '\r', stop - i);
        const std::size_t end =
            cr == nullptr ? stop : static_cast<std::size_t>(static_cast<const char*>(cr) - s);
        // Each line end becomes a single LF, so output never runs ahead of input and the text can
        // be compacted in place.
        if (out != i) std::memmove(s + out, s + i, end - i);
        out += end - i;
        i = end;
        if (i < stop) {
            s[out++] = '\n';
            // A CR followed by LF is taken as one line end, and the test looks past stop, so a
            // pair split by a report boundary still counts once; "a\r\nb\rc" becomes "a\nb\nc"
            // before the final LF.
            i += i + 1 < n && s[i + 1] == '\n' ? 2 : 1;
        }
    }
    text.resize(out);
    // An empty text stays empty; any other text ends with an LF.
    if (!text.empty() && text.back() != '\n') text += '\n';
}

}  // namespace

void SetFreeSpaceQuery(FreeSpaceQuery query) {
    // An empty function puts RealFreeSpace back.
    FreeSpace() = query ? std::move(query) : FreeSpaceQuery(RealFreeSpace);
}

void EndForFullFolder(const std::string& folder) {
    // The trailing "/" is dropped for the message, except from "/" itself.
    const std::string name = folder.size() > 1 ? StripTrailingChar(folder, '/') : folder;
    Host().ShowMessage("Disk full: " + name + "\r\nProgram terminated.", 1);
    Host().EndProgram(kExitDiskFull);
}

void EndForFullDisk(const std::string& file) {
    EndForFullFolder(FolderOf(file));
}

bool CheckDiskSpace(const std::string& file) {
    const auto size = static_cast<std::uint64_t>(QueryFileSize(file));
    const std::optional<std::uint64_t> free = FreeSpace()(FolderOf(file));
    // The folder must hold four times the file's size, so a 1 MB page needs 4 MB free; unknown
    // free space passes.
    if (!free || *free >= 4 * size) return true;
    EndForFullDisk(file);
    return false;
}

int LoadSourceFile(const std::string& file) {
    if (!IsRegularFile(file)) return 0;
    ShowStatusLine("Loading: " + file);
    std::string bytes;
    if (!ReadPage(file, bytes)) return 0;
    // The bar's maximum is the byte count, so NormalizeLineEnds reports positions in bytes; the
    // bar is reset once it is done.
    InitProgressBar(0, ProgressValue(bytes.size()));
    // The page's first line end is taken from the raw bytes, before NormalizeLineEnds turns every
    // line end into LF.
    Data().PageLineEnd = FirstLineEndOf(bytes);
    NormalizeLineEnds(bytes);
    Data().SourceText = std::move(bytes);
    InitProgressBar(0, 0);
    return 1;
}

WhiteSpaceRules PageRules(std::string_view page, const std::string& file) {
    std::shared_ptr<StylesheetCache>& cache = Data().Stylesheets;
    if (!cache) cache = std::make_shared<StylesheetCache>();
    return ReadPageWhiteSpace(page, file, *cache);
}

int ProcessFile(const std::string& file) {
    EngineData& d = Data();
    if (!IsRegularFile(file)) return 0;
    if (!CheckDiskSpace(file)) return 0;
    // A restore run needs the backup (file plus BackupExt) and copies it over the file; the page
    // is never loaded or parsed.
    if (d.RunMode == kRestore) {
        d.BackupFile = MakeBackupName(file, d.Settings.BackupExt);
        if (!IsRegularFile(d.BackupFile)) return 0;
        const std::string failure = WriteKeepingOldBytes(file, [&d, &file] {
            return CopyFileKeepDate(d.BackupFile, file,
                                    {.kind = platform::WriteKind::kUserFile, .soleWriter = true});
        });
        if (failure.empty()) return 1;
        // Only a full disk ends the program; any other copy failure just skips the file.
        if (platform::LastErrorWasDiskFull()) EndForFullDisk(file);
        return 0;
    }
    // Cleared before loading, so a page that fails to load does not inherit the previous page's
    // flag.
    d.PageKeptWhole = false;
    if (LoadSourceFile(file) == 0) return 0;
    SetProgressPos(0, 0);
    // The page's own rules, its linked sheets beside it (read once per job, Stylesheets).
    const WhiteSpaceRules rules = PageRules(d.SourceText, file);
    d.PageKeptWhole = rules.KeepsWholePage();
    // Trim works on the loaded source text, so only the other modes parse it.
    if (d.RunMode != kTrim) ParseSource(rules);
    SetProgressPos(0, 0);
    // A failure to save the working files is fatal only when ProgramDir is set and the disk is
    // full; otherwise the run goes on.
    if (!SaveWorkFiles() && !d.ProgramDir.empty() && platform::LastErrorWasDiskFull()) {
        EndForFullFolder(d.ProgramDir);
        return 0;
    }
    switch (d.RunMode) {
        case kCompress:
            CompressParsedLines(rules);
            break;
        case kFormat:
            FormatParsedLines(rules);
            break;
        case kTrim:
            TrimAroundTags(rules);
            break;
        default:
            return 0;
    }
    return 1;
}

std::string MakeBackupName(const std::string& file, const std::string& extension) {
    // Plain concatenation: "page.htm" with ".bak" gives "page.htm.bak".
    return file + extension;
}

bool BackupExists() {
    EngineData& d = Data();
    const std::string& ext = d.Settings.BackupExt;
    switch (d.JobKind) {
        case kSingleFile:
            // BackupFile is set here as a side effect for the report line; an empty CurrentFile
            // answers false.
            d.BackupFile = MakeBackupName(d.CurrentFile, ext);
            return !d.CurrentFile.empty() && IsRegularFile(d.BackupFile);
        case kFileList:
            // One backup among the list's files is enough to offer Restore; other job kinds never
            // offer it.
            for (const std::string& f : d.JobFiles)
                if (IsRegularFile(MakeBackupName(f, ext))) return true;
            return false;
        default:
            return false;
    }
}

std::string FindFreeBackupDirName() {
    // A JobDir of "/" strips to "" and is refused. "/site/" gives "/site" and then the names
    // "/site_BAK00/" to "/site_BAK99/", with single digits padded (7 gives "_BAK07").
    const std::string root = StripTrailingChar(Data().JobDir, '/');
    if (root.empty()) return {};  // never beside the file-system root
    for (int k = 0; k < 100; ++k) {
        const std::string name = root + "_BAK" + (k < 10 ? "0" : "") + std::to_string(k) + "/";
        std::error_code ec;
        // Only an existing directory counts as taken.
        if (!fs::is_directory(name, ec)) return name;
    }
    return {};
}

bool CreateBackupDir() {
    EngineData& d = Data();
    d.BackupDir = FindFreeBackupDirName();
    if (d.BackupDir.empty()) {
        Host().ShowMessage("Too many existing BACKUP-Directories", 1);
        return false;
    }
    std::error_code ec;
    fs::create_directories(d.BackupDir, ec);
    if (ec || !fs::is_directory(d.BackupDir, ec)) {
        Host().ShowMessage("Cannot create the backup directory:\r\n" + d.BackupDir, 1);
        // Cleared so that MirrorPathInBackupDir answers empty after a failure.
        d.BackupDir.clear();
        return false;
    }
    return true;
}

std::string MirrorPathInBackupDir(const std::string& file) {
    const EngineData& d = Data();
    if (d.JobDir.empty() || d.BackupDir.empty() || !file.starts_with(d.JobDir)) return {};
    const fs::path rest(file.substr(d.JobDir.size()));
    // An absolute remainder or any ".." component is refused, so the result stays below BackupDir.
    // With JobDir "/site/" and BackupDir "/site_BAK00/", the file "/site/sub/a.htm" gives
    // "/site_BAK00/sub/a.htm".
    if (rest.empty() || rest.is_absolute()) return {};
    for (const fs::path& part : rest)
        if (part == "..") return {};
    return d.BackupDir + rest.string();
}

void AddReportLine(std::int64_t before, std::int64_t after, int result) {
    EngineData& d = Data();
    const std::string& file = d.CurrentFile;
    std::string line;
    // A skipped file still gets its line but adds nothing to the totals.
    if (result == 0) {
        line = "==> " + file + "   -  skip";
    } else {
        switch (d.RunMode) {
            case kCompress:
                line = "==> Compressed: " + file + " Size: " + std::to_string(before) + "->" +
                       std::to_string(after) + " byte";
                break;
            case kFormat:
                line = "==> Formatted: " + file;
                break;
            case kRestore:
                line = "==> " + file + "   -  RESTORED";
                break;
            case kTrim:
                line = "==> Trimmed: " + file;
                break;
            default:
                line = "==> " + file;
                break;
        }
        if (d.RunMode != kRestore) line += WholePageKeptNote();
        // The backup note follows the setting alone, so it appears in a restore run too.
        if (d.Settings.DoCreateBackUps) line += "   ==> Backup: " + d.BackupFile;
        d.TotalBefore += before;
        d.TotalAfter += after;
    }
    Host().AddReportLine(line);
}

std::string WholePageKeptNote() {
    return Data().PageKeptWhole
               ? "   (kept as written: the page's stylesheets keep its whitespace everywhere)"
               : std::string();
}

std::string MakeSavingsText(std::int64_t before, std::int64_t after) {
    std::int64_t percent = 0;
    // A zero before reports 0%.
    if (before != 0) {
        // The product is taken in 128 bits so that after * 100 cannot overflow, and the division
        // truncates. 1000->734 gives 100 - 73 = 27%, while a grown file gives a negative figure:
        // 100->120 gives -20%.
        percent = 100 - static_cast<std::int64_t>(static_cast<__int128>(after) * 100 / before);
    }
    return " " + std::to_string(before) + "->" + std::to_string(after) + " (" +
           std::to_string(before - after) + " bytes, " + std::to_string(percent) + "%) " +
           " saved ";
}

}  // namespace engine
