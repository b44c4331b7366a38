#pragma once
// A list of lines kept back to back in one buffer, with the end of each line beside it: adding
// a line costs no allocation of its own, and a list that is emptied and filled again (as each
// run of the engine does) keeps its memory. Lines are read as string views, valid until the
// list changes.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class LineList;

// Rows first..last (exclusive) of a line list, read like a container of string views.
class LineRange {
  public:
    class const_iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const LineList* list, std::size_t row) : list_(list), row_(row) {}
        std::string_view operator*() const;
        std::string_view operator[](difference_type k) const { return *(*this + k); }
        const_iterator& operator++() { return ++row_, *this; }
        const_iterator operator++(int) { return {list_, row_++}; }
        const_iterator& operator--() { return --row_, *this; }
        const_iterator operator--(int) { return {list_, row_--}; }
        const_iterator& operator+=(difference_type k) { return row_ += k, *this; }
        const_iterator& operator-=(difference_type k) { return row_ -= k, *this; }
        friend const_iterator operator+(const_iterator i, difference_type k) { return i += k; }
        friend const_iterator operator+(difference_type k, const_iterator i) { return i += k; }
        friend const_iterator operator-(const_iterator i, difference_type k) { return i -= k; }
        friend difference_type operator-(const_iterator a, const_iterator b) {
            return static_cast<difference_type>(a.row_) - static_cast<difference_type>(b.row_);
        }
        friend auto operator<=>(const_iterator a, const_iterator b) { return a.row_ <=> b.row_; }
        friend bool operator==(const_iterator a, const_iterator b) { return a.row_ == b.row_; }

      private:
        const LineList* list_ = nullptr;
        std::size_t row_ = 0;
    };
    using value_type = std::string_view;
    using iterator = const_iterator;

    LineRange(const LineList& list, std::size_t first, std::size_t last)
        : list_(&list), first_(first), last_(last) {}

    std::size_t size() const { return last_ - first_; }
    bool empty() const { return first_ == last_; }
    std::string_view operator[](std::size_t i) const;
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {list_, first_}; }
    const_iterator end() const { return {list_, last_}; }

  private:
    const LineList* list_;
    std::size_t first_;
    std::size_t last_;
};

class LineList {
  public:
    using value_type = std::string_view;
    using const_iterator = LineRange::const_iterator;
    using iterator = const_iterator;

    LineList() = default;
    LineList(std::initializer_list<std::string_view> lines) {
        for (const std::string_view line : lines)
            push_back(line);
    }
    LineList(const LineList& other) { *this = other; }
    LineList& operator=(const LineList& other) {
        if (this != &other) {
            clear();
            Append(other.Text());
            ends_ = other.ends_;
        }
        return *this;
    }
    LineList(LineList&& other) noexcept { swap(other); }
    LineList& operator=(LineList&& other) noexcept {
        swap(other);
        return *this;
    }
    ~LineList() = default;

    template <typename Range>
    static LineList From(const Range& lines) {
        LineList list;
        for (const auto& line : lines)
            list.push_back(line);
        return list;
    }

    // Behind the text lie at least kReadSlack more characters that may be read (their values
    // are of no meaning), once the list holds a character: a block of characters may be loaded
    // at any place of a line, and the part beyond the line's end ignored.
    static constexpr std::size_t kReadSlack = 64;

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t start = i == 0 ? 0 : ends_[i - 1];
        return {text_.get() + start, ends_[i] - start};
    }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    LineRange Rows(std::size_t first, std::size_t last) const { return {*this, first, last}; }

    void push_back(std::string_view line) {
        Append(line);
        CloseLine();
    }
    // Makes room for lines of chars characters in all, lines lines, without moving them again
    // as they come. A large page's lists are asked for at once: what is never written is
    // never backed by memory, while growing step by step would copy and touch everything
    // twice.
    void reserve(std::size_t chars, std::size_t lines) {
        if (chars > capacity_) Reallocate(chars);
        ends_.reserve(lines);
    }
    // Empties the list; its memory stays for the next lines.
    void clear() {
        size_ = 0;
        ends_.clear();
    }
    void swap(LineList& other) noexcept {
        text_.swap(other.text_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        ends_.swap(other.ends_);
    }

    // Building the next line in place: characters go to the end of the text (Append, or
    // Room and Extend), CloseLine makes the characters since the last line a line of their
    // own (the open line), DropOpenLine takes them back.
    void Append(std::string_view s) {
        if (!s.empty()) std::memcpy(Room(s.size()), s.data(), s.size());
        size_ += s.size();
    }
    void Append(char c) {
        *Room(1) = c;
        ++size_;
    }
    void Append(std::size_t n, char c) {
        if (n > 0) std::memset(Room(n), c, n);
        size_ += n;
    }
    // Makes room for n more characters and answers where they go; Extend(k) then takes k of
    // them into the text.
    char* Room(std::size_t n) {
        if (capacity_ - size_ < n) Grow(n);
        return text_.get() + size_;
    }
    void Extend(std::size_t k) { size_ += k; }
    std::size_t OpenStart() const { return ends_.empty() ? 0 : ends_.back(); }
    std::string_view OpenLine() const { return {text_.get() + OpenStart(), size_ - OpenStart()}; }
    // The number of characters of all lines and the open line together, and where they are
    // (to be changed in place).
    std::size_t TextSize() const { return size_; }
    char* TextData() { return text_.get(); }
    // Cuts the text back to its first n characters (no fewer than the closed lines hold).
    void CutText(std::size_t n) { size_ = n; }
    void CloseLine() { ends_.push_back(size_); }
    void DropOpenLine() { size_ = OpenStart(); }
    // While the open line is empty: takes the last character of the last closed line back
    // (which must hold more than one).
    void CutLastLine() {
        if (OpenStart() != size_ || ends_.empty()) return;
        --size_;
        --ends_.back();
    }

    // The characters of all lines together, without line ends.
    std::string_view Text() const { return {text_.get(), size_}; }

    friend bool operator==(const LineList& a, const LineList& b) {
        return a.ends_ == b.ends_ && a.Text() == b.Text();
    }
    friend bool operator==(const LineList& a, const std::vector<std::string>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < b.size(); ++i) {
            if (a[i] != b[i]) return false;
        }
        return true;
    }
    // Test failures show the lines.
    friend std::ostream& operator<<(std::ostream& os, const LineList& list) {
        os << "{";
        for (std::size_t i = 0; i < list.size(); ++i)
            os << (i == 0 ? " \"" : ", \"") << list[i] << "\"";
        return os << " }";
    }

  private:
    // At least doubles the capacity, so that filling the text costs linear time; the new
    // characters are not initialised (they are written before they are read, but for the
    // read slack).
    [[gnu::noinline]] void Grow(std::size_t n) {
        Reallocate(std::max({size_ + n, 2 * capacity_, std::size_t{256}}));
    }

    void Reallocate(std::size_t capacity) {
        std::unique_ptr<char[]> bigger =
            std::make_unique_for_overwrite<char[]>(capacity + kReadSlack);
        if (size_ > 0) std::memcpy(bigger.get(), text_.get(), size_);
        text_ = std::move(bigger);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> text_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::vector<std::size_t> ends_;  // end of each line in the text
};

inline std::string_view LineRange::const_iterator::operator*() const {
    return (*list_)[row_];
}

inline std::string_view LineRange::operator[](std::size_t i) const {
    return (*list_)[first_ + i];
}

}  // namespace engine
