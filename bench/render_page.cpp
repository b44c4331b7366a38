// render_page PAGE.htm OUT.png [WIDTH]: parses a page, lays it out and draws it through the Qt
// canvas into a PNG (offscreen), and prints the parse and layout times. Pictures are found
// beside the page; form controls are drawn as a printout shows them. A developer's tool for
// looking at real pages; not part of the programs.
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "htmldoc/document_builder.h"
#include "htmldoc/paper_controls.h"
#include "htmldoc/qt_canvas_render.h"

namespace {

// Qt's PNG quality: 80 stands for zlib's fast compression (level 1), which writes a tall page
// several times faster than the default level and makes a file a little larger.
constexpr int kPngQuality = 80;

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_page PAGE.htm OUT.png [WIDTH]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int width = argc > 3 ? std::max(100, std::atoi(argv[3])) : 800;
    try {
        using namespace htmldoc;
        QtCanvas canvas;
        PaperDocumentHost host(std::filesystem::absolute(argv[1]).parent_path().string());
        TSectionList root(canvas, &host);
        root.ApplyViewerDefaults("Times New Roman", "Courier New", 12, 0, 0x00FF0000u, 0x00FFFFFFu);
        DocumentInfo info;
        auto start = std::chrono::steady_clock::now();
        ReadDocumentFile(root, argv[1], ParseHandlers{}, info);
        const double parsed = MillisecondsSince(start);
        start = std::chrono::steady_clock::now();
        int widest = 0;
        // Laid out once, as RenderDocument would, and drawn without laying it out again.
        const int height = root.LayoutDocument(canvas, kRenderMarginHeight,
                                               width - 2 * kRenderMarginWidth, widest);
        const double laidOut = MillisecondsSince(start);
        const QImage image = DrawLaidOutDocument(root, canvas, width, height, 30000);
        // Every picture of the page is read by now. PNG is written by Qt itself, so the
        // writer need not look through the plugin folders for a format plugin first (on a
        // small page that search took about as long as parsing, laying out and drawing).
        QCoreApplication::setLibraryPaths({});
        if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG", kPngQuality)) {
            std::fprintf(stderr, "render_page: cannot write %s\n", argv[2]);
            return 1;
        }
        // The size of the picture written; a page taller than the picture's limit is cut.
        std::printf("%s: \"%s\", %zu sections, %d x %d px", argv[1], info.Title.c_str(),
                    root.size(), image.width(), image.height());
        if (image.height() < height) std::printf(" (cut from %d px)", height);
        std::printf("; parse %.1f ms, layout %.1f ms\n", parsed, laidOut);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render_page: %s\n", e.what());
        return 1;
    }
    return 0;
}
