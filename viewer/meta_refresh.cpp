/*
 * Checks that a META is a refresh and reads its delay in seconds and its address, giving nothing
 * unless both are usable.
 */
#include "viewer/meta_refresh.h"

#include "htmldoc/viewer_utils.h"
#include "htmldoc/windows1252.h"

namespace viewer {

std::optional<MetaRefresh> ReadMetaRefresh(const std::string& httpEquiv,
                                           const std::string& content) {
    if (htmldoc::UpperCase1252(httpEquiv) != "REFRESH") return std::nullopt;
    int delay = -1;
    if (const auto semicolon = content.find(';'); semicolon != std::string::npos) {
        const std::string number = htmldoc::TrimBlanks(content.substr(0, semicolon));
        // Digits only, at most nine of them, so std::stoi cannot overflow; "5; URL=a.htm" gives 5.
        if (!number.empty() && number.size() < 10 &&
            number.find_first_not_of("0123456789") == std::string::npos)
            delay = std::stoi(number);
    }
    const auto url = htmldoc::UpperCase1252(content).find("URL=");
    if (delay <= 0 || url == std::string::npos) return std::nullopt;
    // The address is cut from the original content, so its case stays.
    return MetaRefresh{delay, content.substr(url + 4)};
}

}  // namespace viewer
