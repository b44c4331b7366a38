#pragma once
// Pages for windows of many frames (tests and benchmarks): a frameset of rows x cols frames of
// one page, and a table page of a given size.

#include <cstddef>
#include <string>

namespace heavy_pages {

// A frameset of rows x cols frames, each showing src.
inline std::string GridOf(const std::string& src, int rows, int cols) {
    std::string page = "<frameset rows=\"*";
    for (int r = 1; r < rows; ++r)
        page += ",*";
    page += "\">";
    for (int r = 0; r < rows; ++r) {
        page += "<frameset cols=\"*";
        for (int c = 1; c < cols; ++c)
            page += ",*";
        page += "\">";
        for (int c = 0; c < cols; ++c)
            page += "<frame src=\"" + src + "\">";
        page += "</frameset>";
    }
    return page + "</frameset>";
}

// A table of about bytes: rows of four cells of text.
inline std::string TablePage(std::size_t bytes) {
    std::string page = "<html><body><table border=1 cellpadding=2>";
    for (int row = 0; page.size() < bytes; ++row)
        page += "<tr><td>Row " + std::to_string(row) +
                "<td>Some words in a cell<td>More words that wrap in narrow frames<td>" +
                std::to_string(row * 7) + "\n";
    return page + "</table></body></html>";
}

}  // namespace heavy_pages
