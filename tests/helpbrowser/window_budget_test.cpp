// The window's pages share one memory budget over all its frames: a frameset of heavy pages
// shows the documents that fit and the load error in the frames past it, and the window goes on
// working; pictures that claim more than is left (GIF bombs) become their ALT boxes without
// being decoded. The budget is made small here so that small pages fill it.

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "htmldoc/gif_decoder.h"
#include "htmldoc/image_loading.h"
#include "htmldoc/image_object.h"
#include "htmldoc/text_section.h"
#include "tests/helpbrowser/browser_fixture.h"
#include "tests/htmldoc/gif_builder.h"
#include "tests/viewer/heavy_frame_pages.h"
#include "viewer/frames.h"

namespace helpbrowser {
namespace {

long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Lets the peak start again from what the process holds now; true once the kernel took it.
bool ResetPeak() {
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, "5", 1) == 1;
    return ::close(fd) == 0 && written;
}

class WindowBudgetTest : public BrowserTest {
  protected:
    htmldoc::MemoryBudget& Budget() { return form->FrameViewer->Budget(); }
    // What the documents shown hold: all the budget counts, once the viewers put aside went.
    std::size_t Held() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::size_t held = 0;
        for (viewer::TDocViewer* v : form->FrameViewer->CurrentFrameSet().Viewers)
            held += v->Root().DocumentBytes() + v->Root().PictureBytes();
        return held;
    }
    // Counts the frames that show a document of their page and those that show the error.
    void CountFrames(int& shown, int& refused) {
        shown = refused = 0;
        for (viewer::TDocViewer* v : form->FrameViewer->CurrentFrameSet().Viewers) {
            if (v->Root().SearchFrom(0, "Can't load", false) >= 0)
                ++refused;
            else if (v->Root().DocumentBytes() > (256 << 10))
                ++shown;
        }
    }
    // Checks a frameset of 16 frames: some show their document and the others the load error,
    // and the budget is passed by at most the largest document, whose bytes are answered.
    std::size_t ExpectShownAndRefused(std::size_t limit, int& shown) {
        int refused = 0;
        CountFrames(shown, refused);
        EXPECT_GT(shown, 0);
        EXPECT_GT(refused, 0);
        EXPECT_EQ(shown + refused, 16);
        std::size_t largest = 0;
        for (viewer::TDocViewer* v : form->FrameViewer->CurrentFrameSet().Viewers)
            largest = std::max(largest, v->Root().DocumentBytes());
        EXPECT_LE(Budget().Used(), limit + largest);
        EXPECT_EQ(Budget().Used(), Held());
        return largest;
    }
};

TEST_F(WindowBudgetTest, FramesetOfHeavyPagesRefusesPastTheBudgetAndStaysUsable) {
    Open();
    constexpr std::size_t kLimit = std::size_t{6} << 20;
    form->FrameViewer->LimitBudgetForTests(kLimit);
    Page("table.htm", heavy_pages::TablePage(64 * 1024));
    const std::string top = Page("top.htm", heavy_pages::GridOf("table.htm", 4, 4));
    const std::string other = Page("other.htm", heavy_pages::GridOf("table.htm", 2, 8));
    const std::string small = Page("small.htm");

    form->FrameViewer->LoadDocument(top);
    Settle();
    int shown = 0, refused = 0;
    const std::size_t largest = ExpectShownAndRefused(kLimit, shown);

    // The window goes on: the pages left give their memory to the next frameset, to a page
    // and to the frameset that Back brings again.
    const int first = shown;
    form->FrameViewer->LoadDocument(other);
    Settle();
    EXPECT_EQ(Loaded(), other);
    CountFrames(shown, refused);
    EXPECT_EQ(shown, first);
    EXPECT_LE(Budget().Used(), kLimit + largest);
    EXPECT_EQ(Budget().Used(), Held());
    form->FrameViewer->LoadDocument(small);
    Settle();
    EXPECT_EQ(Loaded(), small);
    EXPECT_LT(Budget().Used(), std::size_t{1} << 20);
    form->FrameViewer->StepBack();
    Settle();
    EXPECT_EQ(Loaded(), other);
    CountFrames(shown, refused);
    EXPECT_EQ(shown, first);
    EXPECT_EQ(shown + refused, 16);
    EXPECT_LE(Budget().Used(), kLimit + largest);
    EXPECT_EQ(Budget().Used(), Held());
}

TEST_F(WindowBudgetTest, PictureBombsBecomeAltBoxesWithoutBeingDecoded) {
    Open();
    form->FrameViewer->LimitBudgetForTests(std::size_t{32} << 20);
    std::string page = "<p>";
    for (int i = 0; i < 8; ++i) {
        const auto gif = gif_test::GifBomb(i);
        dir.Write("bomb" + std::to_string(i) + ".gif", std::string(gif.begin(), gif.end()));
        page += "<img src=\"bomb" + std::to_string(i) + ".gif\" alt=\"bomb\">";
    }
    gif_test::GifSpec still;
    still.width = 2;
    still.height = 2;
    still.frames = {gif_test::Solid(0, 0, 2, 2, 1)};
    const auto small = gif_test::BuildGif(still);
    dir.Write("small.gif", std::string(small.begin(), small.end()));
    Page("bombs.htm", page + "<img src=\"small.gif\" alt=\"small\">");
    const std::string top = Page("top.htm", heavy_pages::GridOf("bombs.htm", 1, 2));

    ASSERT_TRUE(ResetPeak());
    const long before = PeakKilobytes();
    const std::size_t decodedBefore = htmldoc::GifImagesDecoded();
    form->FrameViewer->LoadDocument(top);
    Settle();
    // One bomb decoded would take 64 MB for its picture alone; the small picture is the only
    // one decoded, once for each of the two frames at most.
    EXPECT_LT(PeakKilobytes() - before, 32 * 1024);
    EXPECT_GE(htmldoc::GifImagesDecoded() - decodedBefore, 1u);
    EXPECT_LE(htmldoc::GifImagesDecoded() - decodedBefore, 2u);

    ASSERT_EQ(form->FrameViewer->CurrentFrameSet().Viewers.size(), 2u);
    for (viewer::TDocViewer* v : form->FrameViewer->CurrentFrameSet().Viewers) {
        int alt = 0, pictures = 0;
        for (const auto& section : v->Root()) {
            const auto* text = dynamic_cast<const htmldoc::TSection*>(section.get());
            if (!text) continue;
            for (const auto& image : text->ImageObjects())
                ++(image->IsPlaceholder() ? alt : pictures);
        }
        EXPECT_EQ(alt, 8);
        EXPECT_EQ(pictures, 1);  // the small picture beside them is shown
    }
    EXPECT_EQ(htmldoc::Images().BitmapList.Find(dir.Dir() + "bomb0.gif"), nullptr);
    EXPECT_LE(Budget().Used(), Budget().Limit());
    EXPECT_EQ(Budget().Used(), Held());
}

namespace padded {

constexpr std::size_t kPadding = std::size_t{48} << 20;

void Put32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutChunk(std::string& out, const char* type, const std::string& body) {
    Put32(out, static_cast<std::uint32_t>(body.size()));
    const std::string typed = type + body;
    out += typed;
    Put32(out, Crc32(typed));
}

// A GIF bomb (4096 x 4096) whose image comes after kPadding bytes of comment.
std::string Gif() {
    const std::vector<std::uint8_t> bomb = gif_test::GifBomb(7);
    std::string out(bomb.begin(), bomb.begin() + 13 + 12);  // header, screen and colour table
    out += "\x21\xFE";
    const std::string block = '\xFF' + std::string(255, 'c');
    for (std::size_t n = 0; n < kPadding; n += block.size())
        out += block;
    out.push_back(0);
    out.append(bomb.begin() + 13 + 12, bomb.end());
    return out;
}

// A PNG that claims 8192 x 8192 in its header, then kPadding bytes of text.
std::string Png() {
    std::string out = "\x89PNG\r\n\x1A\n";
    std::string header;
    Put32(header, 8192);
    Put32(header, 8192);
    header += std::string("\x08\x06\x00\x00\x00", 5);
    PutChunk(out, "IHDR", header);
    PutChunk(out, "tEXt", "Comment" + std::string(1, '\0') + std::string(kPadding, 't'));
    PutChunk(out, "IEND", "");
    return out;
}

// A JPEG whose frame header (16000 x 16000) comes after kPadding bytes of application segments.
std::string Jpeg() {
    std::string out = "\xFF\xD8";
    const std::string segment = "\xFF\xE1\xFF\xFF" + std::string(0xFFFF - 2, 'j');
    for (std::size_t n = 0; n < kPadding; n += segment.size())
        out += segment;
    out += std::string("\xFF\xC0\x00\x11\x08\x3E\x80\x3E\x80\x03", 10) +
           std::string("\x01\x11\x00\x02\x11\x01\x03\x11\x01", 9);
    return out + "\xFF\xD9";
}

}  // namespace padded

// A picture file is read for its claimed size only as far as the claim needs: a picture that
// claims more than the budget has left is refused without the file being held in memory.
TEST_F(WindowBudgetTest, APictureClaimIsReadWithoutHoldingTheFile) {
    Open();
    form->FrameViewer->LimitBudgetForTests(std::size_t{32} << 20);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"big.gif", padded::Gif()}, {"big.png", padded::Png()}, {"big.jpg", padded::Jpeg()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write(c.name, c.bytes);
        ASSERT_GT(htmldoc::ClaimedPictureFileBytes(dir.Dir() + c.name), std::size_t{32} << 20);
        const std::string page =
            Page("picture.htm", std::string("<img src=") + c.name + " alt=big>");
        form->FrameViewer->LoadDocument(Page("small.htm"));
        Settle();
        ASSERT_TRUE(ResetPeak());
        const long before = PeakKilobytes();
        form->FrameViewer->LoadDocument(page);
        Settle();
        EXPECT_LT(PeakKilobytes() - before, 16 * 1024);
        int alt = 0;
        for (const auto& section : form->FrameViewer->CurrentViewer()->Root())
            if (const auto* text = dynamic_cast<const htmldoc::TSection*>(section.get()))
                for (const auto& image : text->ImageObjects())
                    alt += image->IsPlaceholder();
        EXPECT_EQ(alt, 1);
    }
}

// The text a page gives its document counts against the budget as its sections do: frames of
// pages that each hold one long text (a text area, a title, a field's value, a link's address,
// a picture's ALT text) are refused past the budget, and the window's memory stays within it
// plus a fixed margin.
TEST_F(WindowBudgetTest, PageTextCountsAgainstTheBudget) {
    Open();
    constexpr std::size_t kLimit = std::size_t{16} << 20;
    constexpr long kMarginKilobytes = 32 * 1024;
    const std::string text(std::size_t{4} << 20, 'x');
    const struct {
        const char* name;
        std::string page;
    } cases[] = {
        {"text area", "<form><textarea>" + text + "</textarea></form>"},
        {"title", "<title>" + text + "</title>Page"},
        {"field value", "<form><input value=\"" + text + "\"></form>"},
        {"link address", "<a href=\"" + text + "\">link</a>"},
        {"ALT text", "<img src=missing.gif alt=\"" + text + "\">"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->FrameViewer->LoadDocument(Page("small.htm"));
        Settle();
        form->FrameViewer->LimitBudgetForTests(kLimit);
        Page("text.htm", c.page);
        const std::string top = Page("top.htm", heavy_pages::GridOf("text.htm", 4, 4));

        ASSERT_TRUE(ResetPeak());
        const long before = PeakKilobytes();
        form->FrameViewer->LoadDocument(top);
        Settle();
        EXPECT_LT(PeakKilobytes() - before, static_cast<long>(kLimit >> 10) + kMarginKilobytes);
        int shown = 0;
        EXPECT_GE(ExpectShownAndRefused(kLimit, shown), text.size());
    }
}

}  // namespace
}  // namespace helpbrowser
