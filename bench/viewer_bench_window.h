#pragma once
// What the viewer's benchmarks share: a viewer shown in an 800 x 600 window, and the memory
// the process holds.

#include <unistd.h>

#include <QCoreApplication>
#include <QWindow>
#include <cstdio>
#include <memory>

#include "viewer/doc_viewer.h"

// A viewer of 800 x 600 whose window is exposed, so that paints happen.
inline std::unique_ptr<viewer::TDocViewer> ShownViewer() {
    auto view = std::make_unique<viewer::TDocViewer>();
    view->resize(800, 600);
    view->show();
    for (int i = 0; i < 100 && !view->windowHandle()->isExposed(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return view;
}

// The resident memory of the process in megabytes.
inline long ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * ::sysconf(_SC_PAGESIZE) / (1 << 20);
}
