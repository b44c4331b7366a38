/*
 * Reuses freed attribute slots; Find searches only the used ones.
 */
#include "htmldoc/attributes.h"

namespace htmldoc {

TAttribute& TAttributeList::AddEmpty() {
    // Grows only when no spare remains; clear keeps the text's capacity.
    if (used_ == items_.size()) items_.emplace_back();
    TAttribute& a = items_[used_++];
    a.Code = a.Number = 0;
    a.Text.clear();
    return a;
}

const TAttribute* TAttributeList::Find(int code) const {
    for (const TAttribute& a : *this)
        if (a.Code == code) return &a;
    return nullptr;
}

}  // namespace htmldoc
