#pragma once
// The image cache: one decoded copy of every picture by name, shared by all documents of the
// browser, with its transparency mask. Entries age by one for every new document and go once
// they have no users and are older than the cache limit.
//
// Every holder of a picture holds an ImageUse: it counts one user of its entry while it lives
// and keeps the picture alive even when the entry leaves the cache, so a picture still drawn is
// never freed and nobody can release a use twice.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "htmldoc/bitmap.h"

namespace htmldoc {

class TGIFImage;

// The bytes of decoded pictures one document may hold, the cache entries it shows included;
// past it a picture shows its ALT placeholder. The cache keeps no more of pictures that no
// document uses either.
inline constexpr std::size_t kPictureBudget = std::size_t{512} << 20;

// Kinds of transparency of a cached picture.
enum : std::uint8_t {
    TransparencyNone = 0,
    TransparencyCorner = 1,  // mask from the lower-left pixel's colour
    TransparencyGif = 2,     // mask from a GIF transparent colour (or one the application gave)
    TransparencyPng = 3,     // mask from a PNG palette entry
};

struct TBitmapItem {
    int Age = 0;    // documents loaded since the entry was last fetched
    int Users = 0;  // living ImageUse holders
    std::uint8_t Transparency = TransparencyNone;
    std::shared_ptr<const Bitmap> Image;   // a still picture, or
    std::shared_ptr<TGIFImage> Animation;  // an animated GIF
    std::shared_ptr<const Mask> ImageMask;
    std::size_t Bytes = 0;  // of the decoded picture, its mask or its animation
};

// The bytes a picture and its mask hold.
std::size_t PictureBytesOf(const Bitmap* picture, const Mask* mask);

// One holder's use of a cache entry.
class ImageUse {
  public:
    ImageUse() = default;
    explicit ImageUse(std::shared_ptr<TBitmapItem> item);
    ImageUse(const ImageUse& other);  // one more user, e.g. for a print copy
    ImageUse& operator=(const ImageUse& other);
    ImageUse(ImageUse&& other) noexcept = default;
    ImageUse& operator=(ImageUse&& other) noexcept;
    ~ImageUse();

    // Gives the use back now (once; later calls do nothing).
    void Release();
    explicit operator bool() const { return item_ != nullptr; }
    TBitmapItem* operator->() const { return item_.get(); }
    TBitmapItem& operator*() const { return *item_; }

  private:
    std::shared_ptr<TBitmapItem> item_;
};

class TStringBitmapList {
  public:
    static constexpr int DefaultCacheLimit = 4;

    // The cache key of an image name: characters of code 32 or below trimmed from both ends,
    // upper-cased (Windows-1252).
    static std::string KeyOf(std::string_view name);

    // Adds the item under the name's key and returns its first use. When the key is taken the
    // item is dropped and the existing entry is fetched instead. When the entries then hold
    // more than kPictureBudget, those without users go.
    ImageUse AddObject(std::string_view name, TBitmapItem item);
    // The entry of the name with its age reset and one more user; an empty use when absent.
    ImageUse GetImage(std::string_view name);
    // The entry without using it, or nullptr.
    const TBitmapItem* Find(std::string_view name) const;

    // Before each new document: every entry ages by one; an entry without users that is now
    // older than the cache limit goes.
    void AgeAndPurge();
    // Entries without users older than n go at once; n becomes the limit.
    void ChangeCacheLimit(int n);
    // Every entry without users goes (when memory runs short).
    void PurgeUnused();
    void Clear() {
        items_.clear();
        bytes_ = 0;
    }

    int CacheLimit() const { return cacheLimit_; }
    std::size_t Count() const { return items_.size(); }
    // The bytes of every entry's picture.
    std::size_t Bytes() const { return bytes_; }

  private:
    template <typename Condition>
    void RemoveIf(Condition condition);

    std::map<std::string, std::shared_ptr<TBitmapItem>, std::less<>> items_;
    int cacheLimit_ = DefaultCacheLimit;
    std::size_t bytes_ = 0;
};

}  // namespace htmldoc
