#pragma once
// Whether a window's icon is the program's own, as tools/make_icon.py drew it.

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <string>

namespace components::testing {

// True when the icon holds, at every size drawn for the program NAME in ICONS (the hicolor
// folder of desktop/icons), exactly that picture.
inline ::testing::AssertionResult IsDrawnIcon(const QIcon& icon, const std::string& icons,
                                              const std::string& name) {
    if (icon.isNull()) return ::testing::AssertionFailure() << "no icon";
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string file = icons + "/" + std::to_string(size) + "x" + std::to_string(size) +
                                 "/apps/" + name + ".png";
        const QImage drawn(QString::fromStdString(file));
        if (drawn.isNull()) return ::testing::AssertionFailure() << "cannot read " << file;
        const QImage shown = icon.pixmap(QSize(size, size)).toImage();
        if (shown.convertToFormat(QImage::Format_ARGB32_Premultiplied) !=
            drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            return ::testing::AssertionFailure() << "the icon at " << size << " is not " << file;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace components::testing
