// TRowBookmark: a row's bookmark comes out at the dataset's bookmark size, cut or padded with zeros,
// whether its bytes fit inside the object or not, and a row without one has none.
#include "odbc/datasets/RowBookmark.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(RowBookmark, ComesOutAtTheDatasetsSizeWhateverTheDriverGave)
{
    using Bytes = std::vector<std::uint8_t>;
    struct Case
    {
        const char* what;
        Bytes driver;
        std::size_t size;
        Bytes expected;
    };
    const Case cases[] = {
        {"shorter (PostgreSQL's 4 bytes)", {1, 2, 3, 4}, 8, {1, 2, 3, 4, 0, 0, 0, 0}},
        {"as long", {9, 8, 7, 6, 5, 4, 3, 2}, 8, {9, 8, 7, 6, 5, 4, 3, 2}},
        {"longer, cut", {1, 2, 3, 4, 5, 6}, 4, {1, 2, 3, 4}},
        {"larger than the bytes kept inside", Bytes(20, 7), 40,
         [] {
             Bytes b(40, 0);
             std::fill(b.begin(), b.begin() + 20, 7);
             return b;
         }()},
        {"none", {}, 8, {}},
    };
    TRowBookmark bookmark;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same object each time: what an earlier bookmark of the size left must not show through.
        bookmark.Assign(Bytes(c.size, 0xEE), c.size);
        bookmark.Assign(c.driver, c.size);
        const auto bytes = bookmark.Bytes();
        EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), c.expected);
        EXPECT_EQ(bookmark.Empty(), c.expected.empty());
    }
}
