/*
 * Finds the per-user settings folder from XDG_CONFIG_HOME, HOME or the account entry, and creates
 * a folder path one part at a time, judging success only by a final stat.
 */
#include "platform/user_config_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // A relative or empty HOME is ignored in favour of the account's home folder.
    if (home != nullptr && home[0] == '/') return home;
    const passwd* account = ::getpwuid(::geteuid());
    return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "";
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string UserConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base = config != nullptr && config[0] == '/' ? config : "";
    if (base.empty()) {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        base = WithSlash(home) + ".config";
    }
    return WithSlash(base) + "vornichtml/";
}

bool MakePrivateFolders(const std::string& folder) {
    // Each prefix that ends before a slash is made in turn, starting past a leading slash: "/a/b"
    // makes "/a", then "/a/b"; mkdir errors such as EEXIST are ignored.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty()) (void)::mkdir(part.c_str(), 0700);
        if (slash == std::string::npos) break;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
