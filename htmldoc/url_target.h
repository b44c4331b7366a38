#pragma once
// A link address together with the name of the frame it is meant for.

#include <optional>
#include <string>
#include <string_view>

namespace htmldoc {

struct TUrlTarget {
    std::string Url;
    std::string Target;

    // A part that is not given stays as it is.
    void SetBoth(std::optional<std::string_view> url, std::optional<std::string_view> target) {
        if (url) Url = std::string(*url);
        if (target) Target = std::string(*target);
    }
    void ClearBoth() {
        Url.clear();
        Target.clear();
    }
    friend bool operator==(const TUrlTarget&, const TUrlTarget&) = default;
};

}  // namespace htmldoc
