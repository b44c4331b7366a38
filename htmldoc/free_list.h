#pragma once
// A list that owns the objects it holds: freeing or emptying it frees them.

#include <memory>
#include <vector>

namespace htmldoc {

template <class T>
class TFreeList : public std::vector<std::unique_ptr<T>> {
  public:
    // Frees every object, then empties the list.
    void FreeAll() { this->clear(); }
    T* Add(std::unique_ptr<T> item) {
        this->push_back(std::move(item));
        return this->back().get();
    }
};

}  // namespace htmldoc
