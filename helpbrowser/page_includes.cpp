#include "helpbrowser/page_includes.h"

#include <QLocale>

#include "helpbrowser/print_decoration.h"
#include "platform/directory.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"

namespace helpbrowser {

namespace {

// The file name of a first parameter FILE="name"; "" when there is none.
std::string IncludedFileName(const std::vector<std::string>& params) {
    if (params.empty()) return {};
    const std::string key = "FILE=\"";
    const std::size_t at = params.front().find(key);
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size();
    const std::size_t end = params.front().find('"', start);
    return params.front().substr(start, end == std::string::npos ? end : end - start);
}

}  // namespace

std::string IncludeText(const std::string& command, const std::vector<std::string>& params,
                        const std::string& base_dir, const QDateTime& now) {
    const std::string folded = platform::AsciiFold(command);
    if (folded == "date") return ShortDateText(now.date());
    if (folded == "time") return QLocale().toString(now.time(), QLocale::ShortFormat).toStdString();
    if (folded != "include") return {};
    std::string name = IncludedFileName(params);
    if (name.empty()) return {};
    if (name.front() != '/' && !base_dir.empty())
        name = base_dir + (base_dir.back() == '/' ? "" : "/") + name;
    std::string bytes;
    // A regular file of stored data only, read without waiting, and at most a document's size.
    if (!platform::ReadRegularFile(name, bytes)) return {};
    return bytes;
}

}  // namespace helpbrowser
