#pragma once
// The attributes of the tag just read, in the order they stood in the tag.

#include <cstdint>
#include <string>
#include <vector>

namespace htmldoc {

struct TAttribute {
    int Code = 0;      // attribute symbol (symbols.h); syUnknownAttribute for unknown names
    int Number = 0;    // numeric value: 1 for a bare BORDER, 0 when the value is no number
    std::string Text;  // string value

    TAttribute() = default;
    TAttribute(int code, int number, std::string text)
        : Code(code), Number(number), Text(std::move(text)) {}
};

class TAttributeList : public std::vector<TAttribute> {
  public:
    void FreeAll() { clear(); }
    // The first attribute with the code, or null.
    const TAttribute* Find(int code) const;
    bool FindByCode(int code, const TAttribute*& attribute) const {
        attribute = Find(code);
        return attribute != nullptr;
    }
};

}  // namespace htmldoc
