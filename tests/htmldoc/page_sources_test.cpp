// Page and picture files are read only when they are regular files: a device, a FIFO or a
// folder named as a page is refused at once, as a missing file is, by every reader of page
// files, the picture readers and the render_page tool (a device would feed the tokenizer for
// ever, a FIFO block its open).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <stdexcept>

#include "htmldoc/document_builder.h"
#include "htmldoc/fake_canvas.h"
#include "htmldoc/frameset_parser.h"
#include "htmldoc/gif_animation.h"
#include "htmldoc/image_loading.h"
#include "htmldoc/tokenizer.h"
#include "platform/image_library.h"

namespace htmldoc {
namespace {

class PageSourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        fifo = dir.filePath("fifo.htm").toStdString();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Each name is read as a missing file is; the files of /proc call themselves regular
        // and then give about 256 GB of zeros (pagemap) or wait for ever (kmsg).
        names = {"/dev/zero",
                 fifo,
                 dir.path().toStdString(),
                 dir.filePath("missing.htm").toStdString(),
                 "/proc/self/pagemap",
                 "/proc/kmsg"};
    }

    QTemporaryDir dir;
    std::string fifo;
    std::vector<std::string> names;
};

TEST_F(PageSourcesTest, TheEnginesReadersRefuseAnythingButARegularFile) {
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        HtmlTokenizer t;
        EXPECT_FALSE(t.SetSourceFile(name));
        t.Start();
        EXPECT_EQ(t.CurrentSymbol, syEndOfInput);

        FakeCanvas canvas;
        TSectionList root(canvas);
        DocumentInfo info;
        EXPECT_THROW(ReadDocumentFile(root, name, ParseHandlers{}, info), std::runtime_error);
        EXPECT_THROW(ReadPlainTextFile(root, name), std::runtime_error);
        FrameSource source;
        source.FileName = name;
        EXPECT_THROW(HoldsFrameset(source, nullptr), std::runtime_error);
        // Nor is a picture read from them.
        EXPECT_EQ(ImageKindOfFile(name), ImageKindUnknown);
        std::string bytes;
        EXPECT_FALSE(platform::ReadImageFileBytes(name, bytes));
        std::uint8_t transparency = TransparencyNone;
        std::unique_ptr<Mask> mask;
        EXPECT_EQ(LoadImageFile(name, transparency, mask), nullptr);
        bool notAnimated = false;
        EXPECT_EQ(CreateAnimatedGifFromFile(name, notAnimated), nullptr);
    }
}

TEST_F(PageSourcesTest, RenderPageRefusesThemAsAMissingFile) {
    const QString tool = QStringLiteral(HTMLDOC_TOOLS_DIR "/render_page");
    if (!std::filesystem::exists(tool.toStdString())) GTEST_SKIP() << "render_page not built";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        QProcess run;
        run.start(tool, {QString::fromStdString(name), dir.filePath("out.png")});
        ASSERT_TRUE(run.waitForFinished(20000));
        EXPECT_EQ(run.exitCode(), 1);
        EXPECT_TRUE(run.readAllStandardError().contains("Can't open file: "));
        EXPECT_FALSE(std::filesystem::exists(dir.filePath("out.png").toStdString()));
    }
}

}  // namespace
}  // namespace htmldoc
