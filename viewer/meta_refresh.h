#pragma once
// The refresh META of a page: <meta http-equiv="Refresh" content="5; URL=next.htm"> asks for
// next.htm five seconds after the page is shown.

#include <optional>
#include <string>

namespace viewer {

struct MetaRefresh {
    int Delay = 0;  // seconds
    std::string Url;
};

// The refresh a META asks for: http-equiv "Refresh" (any case), a content of a delay of one
// to nine digits before a ";" and, anywhere in it, "URL=" (any case) before the address.
// Nothing for another META, a delay of 0 or one that is not a whole number, or no "URL=".
std::optional<MetaRefresh> ReadMetaRefresh(const std::string& httpEquiv,
                                           const std::string& content);

}  // namespace viewer
