#pragma once
// The attributes of the tag just read, in the order they stood in the tag.

#include <cstddef>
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

// The list keeps the attributes it frees as spares, so that the tokenizer reads the next tag's
// values into strings that already have room for them.
class TAttributeList {
  public:
    using value_type = TAttribute;
    using const_iterator = std::vector<TAttribute>::const_iterator;
    using iterator = const_iterator;

    void FreeAll() { used_ = 0; }
    // A fresh attribute at the end of the list: code and number zero, text empty.
    TAttribute& AddEmpty();
    void push_back(TAttribute attribute) { AddEmpty() = std::move(attribute); }
    void emplace_back(int code, int number, std::string text) {
        push_back(TAttribute(code, number, std::move(text)));
    }

    std::size_t size() const { return used_; }
    bool empty() const { return used_ == 0; }
    const TAttribute& operator[](std::size_t i) const { return items_[i]; }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.begin() + static_cast<std::ptrdiff_t>(used_); }

    // The first attribute with the code, or null.
    const TAttribute* Find(int code) const;
    bool FindByCode(int code, const TAttribute*& attribute) const {
        attribute = Find(code);
        return attribute != nullptr;
    }

  private:
    std::vector<TAttribute> items_;  // the used ones first, then the spares
    std::size_t used_ = 0;
};

}  // namespace htmldoc
