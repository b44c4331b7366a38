#include "htmldoc/attributes.h"

namespace htmldoc {

const TAttribute* TAttributeList::Find(int code) const {
    for (const TAttribute& a : *this)
        if (a.Code == code) return &a;
    return nullptr;
}

}  // namespace htmldoc
