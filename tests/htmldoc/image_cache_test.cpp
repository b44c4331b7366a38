#include "htmldoc/image_cache.h"

#include <gtest/gtest.h>

namespace htmldoc {
namespace {

TBitmapItem Picture(std::uint32_t color = 0xFF112233u) {
    TBitmapItem item;
    item.Image = std::make_shared<Bitmap>(2, 2, color);
    return item;
}

TEST(ImageCache, KeysIgnoreCaseAndSurroundingBlanks) {
    EXPECT_EQ(TStringBitmapList::KeyOf(" \t pics/Logo.gif\r\n"), "PICS/LOGO.GIF");
    EXPECT_EQ(TStringBitmapList::KeyOf("b\xE4r.png"), "B\xC4R.PNG");  // Windows-1252
    TStringBitmapList cache;
    ImageUse added = cache.AddObject("pics/logo.gif", Picture());
    ImageUse found = cache.GetImage("  PICS/LOGO.GIF ");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Image, added->Image);
    EXPECT_EQ(found->Users, 2);
    EXPECT_FALSE(cache.GetImage("pics/other.gif"));
}

TEST(ImageCache, AddingATakenKeyGivesTheEntryThatIsThere) {
    TStringBitmapList cache;
    ImageUse first = cache.AddObject("a.png", Picture(0xFF000001u));
    ImageUse second = cache.AddObject("A.PNG", Picture(0xFF000002u));
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(second->Image->pixels[0], 0xFF000001u);
    EXPECT_EQ(first->Users, 2);
}

// With the limit of 4, an unused entry goes with the fifth new document after its last fetch;
// an entry in use never goes.
TEST(ImageCache, AgesByDocumentsAndKeepsWhatIsUsed) {
    TStringBitmapList cache;
    cache.AddObject("unused.gif", Picture());  // its use ends at once
    ImageUse held = cache.AddObject("held.gif", Picture());
    for (int document = 1; document <= 4; ++document)
        cache.AgeAndPurge();
    EXPECT_NE(cache.Find("unused.gif"), nullptr);
    cache.GetImage("unused.gif");  // fetched again: young again
    for (int document = 1; document <= 4; ++document)
        cache.AgeAndPurge();
    EXPECT_NE(cache.Find("unused.gif"), nullptr);
    cache.AgeAndPurge();
    EXPECT_EQ(cache.Find("unused.gif"), nullptr);
    for (int document = 1; document <= 20; ++document)
        cache.AgeAndPurge();
    EXPECT_NE(cache.Find("held.gif"), nullptr);
    held.Release();
    cache.AgeAndPurge();
    EXPECT_EQ(cache.Count(), 0u);
}

TEST(ImageCache, LoweringTheLimitAndPurgingFreeOnlyUnusedEntries) {
    TStringBitmapList cache;
    cache.AddObject("old.gif", Picture());
    cache.AgeAndPurge();
    cache.AddObject("new.gif", Picture());
    ImageUse held = cache.AddObject("held.gif", Picture());
    cache.AgeAndPurge();
    cache.ChangeCacheLimit(0);  // every unused entry of age 1 or more goes
    EXPECT_EQ(cache.CacheLimit(), 0);
    EXPECT_EQ(cache.Find("old.gif"), nullptr);
    EXPECT_EQ(cache.Find("new.gif"), nullptr);
    EXPECT_NE(cache.Find("held.gif"), nullptr);

    cache.ChangeCacheLimit(4);
    cache.AddObject("fresh.gif", Picture());
    cache.PurgeUnused();
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_NE(cache.Find("held.gif"), nullptr);
}

// Each holder gives back exactly the use it took: copies count, moves do not, a release is
// done once, and a picture still held outlives its entry.
// The cache keeps no more than the picture budget of pictures nobody uses: an entry whose
// bytes take it past the budget sends the unused entries away at once.
TEST(ImageCache, UnusedPicturesGoWhenTheCacheHoldsMoreThanTheBudget) {
    TStringBitmapList cache;
    auto sized = [](std::size_t bytes) {
        TBitmapItem item = Picture();
        item.Bytes = bytes;
        return item;
    };
    cache.AddObject("old.gif", sized(kPictureBudget / 2));
    ImageUse held = cache.AddObject("held.gif", sized(kPictureBudget / 4));
    EXPECT_EQ(cache.Bytes(), kPictureBudget * 3 / 4);
    ImageUse fresh = cache.AddObject("new.gif", sized(kPictureBudget / 2));
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_FALSE(cache.GetImage("old.gif"));
    EXPECT_EQ(cache.Bytes(), kPictureBudget * 3 / 4);
    cache.Clear();
    EXPECT_EQ(cache.Bytes(), 0u);
}

TEST(ImageCache, UsesAreCountedPerHolder) {
    TStringBitmapList cache;
    ImageUse a = cache.AddObject("x.gif", Picture());
    const TBitmapItem* item = cache.Find("x.gif");
    ImageUse b = a;  // a print copy
    EXPECT_EQ(item->Users, 2);
    ImageUse c = std::move(b);
    EXPECT_EQ(item->Users, 2);
    c.Release();
    c.Release();
    EXPECT_EQ(item->Users, 1);
    b = a;
    b = a;
    EXPECT_EQ(item->Users, 2);
    b = ImageUse();
    EXPECT_EQ(item->Users, 1);

    std::weak_ptr<const Bitmap> picture = a->Image;
    cache.Clear();
    EXPECT_FALSE(picture.expired());
    EXPECT_EQ(a->Image->pixels.size(), 4u);
    a.Release();
    EXPECT_TRUE(picture.expired());
}

}  // namespace
}  // namespace htmldoc
