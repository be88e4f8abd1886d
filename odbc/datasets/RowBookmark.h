#pragma once
// TRowBookmark: the bookmark of the row a dataset is reading, on its way from the statement to the
// record: the dataset's BookmarkSize bytes (a driver's shorter bookmark padded with zeros), or none.
// The bytes stay inside the object when they fit, as the bookmarks of the drivers here do (4 bytes on
// PostgreSQL, 8 on SQLite): every record read without the cache takes one, and a heap block for each
// cost more than the rest of the bookmark's handling.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class TRowBookmark
{
public:
    TRowBookmark() = default;
    // Its bytes may lie inside it: a copy would point at the original's.
    TRowBookmark(const TRowBookmark&) = delete;
    TRowBookmark& operator=(const TRowBookmark&) = delete;

    // Empty when the row has no bookmark.
    std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }
    bool Empty() const { return size_ == 0; }

    // The row's bookmark from bytes (none when bytes is empty), cut or padded with zeros to size bytes.
    void Assign(std::span<const std::uint8_t> bytes, std::size_t size)
    {
        if (bytes.empty()) {
            size_ = 0;
            return;
        }
        if (size <= inline_.size()) {
            data_ = inline_.data();
        } else {
            large_.resize(size);
            data_ = large_.data();
        }
        const std::size_t n = std::min(bytes.size(), size);
        std::copy_n(bytes.begin(), n, data_);
        std::fill(data_ + n, data_ + size, std::uint8_t{0});
        size_ = size;
    }

private:
    std::array<std::uint8_t, 16> inline_{};
    std::vector<std::uint8_t> large_;
    std::uint8_t* data_ = inline_.data();
    std::size_t size_ = 0;
};
