// The frame viewer loading pages that name each other: the input holds up to four pages
// (a.htm to d.htm, split at NUL bytes; a page not given is a missing file) and then the links
// to click, one a line. Pages may name themselves, each other, missing files, the FIFO f.htm,
// /dev/zero or the picture bombs bomb.gif and anim.gif (150-byte GIFs claiming 4096 x 4096,
// one still, one of four frames) as frames, links or pictures. Every load must end (no page is
// read from a device or a FIFO, no frame shows a frameset it sits in), no top frameset may hold
// more frames or viewers than its budget, and the window's memory budget (made small here, so
// that heavy pages fill it) must count exactly what the documents shown hold.
#include <sys/stat.h>
#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/qt_leak_suppressions.h"
#include "tests/htmldoc/gif_builder.h"
#include "viewer/frame_viewer.h"
#include "viewer/frames.h"

namespace {

QTemporaryDir* folder = nullptr;

std::string PathOf(const std::string& name) {
    return folder->path().toStdString() + "/" + name;
}

std::vector<std::string> Split(std::string_view text, char separator, std::size_t most) {
    std::vector<std::string> pieces;
    while (pieces.size() + 1 < most) {
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos) break;
        pieces.emplace_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    pieces.emplace_back(text);
    return pieces;
}

constexpr std::size_t kMemoryBudget = std::size_t{48} << 20;

void WritePicture(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(PathOf(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void CheckBudget(viewer::TFrameViewer& fv) {
    // Viewers a load put aside give their pages back as they go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const viewer::TFrameSet& set = fv.CurrentFrameSet();
    if (set.Frames.size() > viewer::TFrameSet::kMaxFrames ||
        set.Viewers.size() > viewer::TFrameSet::kMaxFrames)
        std::abort();
    // Every byte the budget counts is held by a document shown (framesets put aside hold none).
    std::size_t held = 0;
    for (viewer::TDocViewer* v : set.Viewers)
        held += v->Root().DocumentBytes() + v->Root().PictureBytes();
    if (fv.Budget().Used() != held) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    folder = new QTemporaryDir();
    if (!folder->isValid() || ::mkfifo(PathOf("f.htm").c_str(), 0600) != 0) std::abort();
    WritePicture("bomb.gif", gif_test::GifBomb(0));
    WritePicture("anim.gif", gif_test::GifBomb(1, 4));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> pieces =
        Split(std::string_view(reinterpret_cast<const char*>(data), size), '\0', 5);
    const char* names[] = {"a.htm", "b.htm", "c.htm", "d.htm"};
    for (std::size_t i = 0; i < 4; ++i) {
        std::remove(PathOf(names[i]).c_str());
        if (i < pieces.size()) std::ofstream(PathOf(names[i]), std::ios::binary) << pieces[i];
    }
    {
        viewer::TFrameViewer fv;
        fv.resize(400, 300);
        fv.LimitBudgetForTests(kMemoryBudget);
        fv.SetHistoryMaxCount(6);
        fv.ShowMessage = [](const std::string&) {};
        try {
            fv.LoadDocument(PathOf("a.htm"));
        } catch (const std::exception&) {
            // A missing first page is refused as a missing file is.
        }
        CheckBudget(fv);
        if (pieces.size() == 5) {
            std::size_t clicked = 0;
            for (const std::string& url : Split(pieces[4], '\n', 8)) {
                const auto& viewers = fv.CurrentFrameSet().Viewers;
                if (viewers.empty()) break;
                bool handled = false;
                fv.Guarded(
                    [&] { fv.HotSpotClick(*viewers[clicked++ % viewers.size()], url, handled); });
                CheckBudget(fv);
            }
            fv.Guarded([&] { fv.StepBack(); });
            CheckBudget(fv);
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
