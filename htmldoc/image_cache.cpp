/*
 * Keeps the name-keyed picture cache and the counted handles to its entries. Each entry sits in a
 * shared_ptr. An ImageUse raises the entry's Users while it holds that pointer and lowers it once
 * on release. Every purge takes only entries with Users below 1, so no held picture is removed.
 * Every lookup uses the same normalised key, and bytes_ changes with each insert and each removal.
 */
#include "htmldoc/image_cache.h"

#include <utility>

#include "htmldoc/viewer_utils.h"
#include "htmldoc/windows1252.h"

namespace htmldoc {

ImageUse::ImageUse(std::shared_ptr<TBitmapItem> item) : item_(std::move(item)) {
    if (item_) ++item_->Users;
}

ImageUse::ImageUse(const ImageUse& other) : ImageUse(other.item_) {}

ImageUse& ImageUse::operator=(const ImageUse& other) {
    // The temporary copy counts the new user first. The move then releases the old entry and takes
    // the pointer, and the emptied temporary gives nothing back when it is destroyed.
    if (this != &other) *this = ImageUse(other);
    return *this;
}

ImageUse& ImageUse::operator=(ImageUse&& other) noexcept {
    if (this != &other) {
        Release();
        // Moving empties other's pointer, so its destructor does not lower the count this use now
        // carries.
        item_ = std::move(other.item_);
    }
    return *this;
}

ImageUse::~ImageUse() {
    Release();
}

void ImageUse::Release() {
    if (item_) --item_->Users;
    item_.reset();
}

std::size_t PictureBytesOf(const Bitmap* picture, const Mask* mask) {
    // Four bytes per pixel plus one per mask element; for example, a 10 x 10 picture with a mask
    // counts 400 + 100 = 500.
    return (picture ? picture->pixels.size() * sizeof(std::uint32_t) : 0) +
           (mask ? mask->bits.size() : 0);
}

std::string TStringBitmapList::KeyOf(std::string_view name) {
    return UpperCase1252(TrimBlanks(name));
}

ImageUse TStringBitmapList::AddObject(std::string_view name, TBitmapItem item) {
    auto [at, added] = items_.try_emplace(KeyOf(name));
    if (!added) return GetImage(name);
    item.Age = 0;
    item.Users = 0;
    bytes_ += item.Bytes;
    at->second = std::make_shared<TBitmapItem>(std::move(item));
    // The use is made before the purge so the new entry already has one user and survives it, even
    // when it alone pushes the total past the budget.
    ImageUse use(at->second);
    if (bytes_ > kPictureBudget) PurgeUnused();
    return use;
}

ImageUse TStringBitmapList::GetImage(std::string_view name) {
    const auto at = items_.find(KeyOf(name));
    if (at == items_.end()) return ImageUse();
    at->second->Age = 0;
    return ImageUse(at->second);
}

const TBitmapItem* TStringBitmapList::Find(std::string_view name) const {
    const auto at = items_.find(KeyOf(name));
    return at == items_.end() ? nullptr : at->second.get();
}

template <typename Condition>
void TStringBitmapList::RemoveIf(Condition condition) {
    for (auto at = items_.begin(); at != items_.end();) {
        if (condition(*at->second)) {
            bytes_ -= at->second->Bytes;
            // erase returns the next iterator, so the walk continues without touching the removed
            // node.
            at = items_.erase(at);
        } else {
            ++at;
        }
    }
}

void TStringBitmapList::AgeAndPurge() {
    // The increment sits left of && so every entry ages, used or not. With a limit of 4, an unused
    // entry at age 4 becomes 5 and goes.
    RemoveIf([this](TBitmapItem& item) { return ++item.Age > cacheLimit_ && item.Users < 1; });
}

void TStringBitmapList::ChangeCacheLimit(int n) {
    RemoveIf([n](const TBitmapItem& item) { return item.Age > n && item.Users <= 0; });
    cacheLimit_ = n;
}

void TStringBitmapList::PurgeUnused() {
    RemoveIf([](const TBitmapItem& item) { return item.Users < 1; });
}

}  // namespace htmldoc
