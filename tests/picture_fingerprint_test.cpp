#include "core/picture_fingerprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace lomtrak {
namespace {

// A luma picture with a pattern that differs from block to block.
struct Luma {
    int width;
    int height;
    std::vector<std::uint8_t> pixels;

    Luma(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                pixels[std::size_t(y) * w + x] = std::uint8_t(x * 7 + y * 13);
        }
    }
    // Changes one level of every pixel of the rectangle.
    Luma& change(int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) ++pixels[std::size_t(y) * width + x];
        }
        return *this;
    }
    PictureFingerprint print() const {
        return FingerprintOf(pixels.data(), width, height, width, width * 2, height * 2);
    }
};

struct SameCase {
    const char* name;
    int x, y, w, h;  // the change, in a 640 x 360 luma (23,040 pixels make 10 %)
    bool same;
};

class SamePictureTest : public ::testing::TestWithParam<SameCase> {};

TEST_P(SamePictureTest, ChangesFitInFivePercentOfThePicture) {
    const SameCase& c = GetParam();
    const Luma base(640, 360);
    Luma changed(640, 360);
    if (c.w > 0) changed.change(c.x, c.y, c.w, c.h);
    EXPECT_EQ(SamePicture(base.print(), changed.print()), c.same);
    EXPECT_EQ(SamePicture(changed.print(), base.print()), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SamePictureTest,
    ::testing::Values(SameCase{"nothing", 0, 0, 0, 0, true},
                      SameCase{"one pixel", 300, 200, 1, 1, true},
                      // 120 x 80 in whole blocks: 9,600 pixels, 4.2 %
                      SameCase{"a clock in the corner", 0, 0, 120, 80, true},
                      // Its blocks span 136 x 88 = 5.2 %
                      SameCase{"a caption just over the limit", 0, 0, 129, 81, false},
                      SameCase{"the whole picture", 0, 0, 640, 360, false},
                      SameCase{"a stripe across the picture", 0, 100, 640, 24, false},
                      SameCase{"the bottom row of blocks", 0, 352, 640, 8, true}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST(SamePictureTest, TwoSmallChangesFarApartAreNotOneRegion) {
    const Luma base(640, 360);
    Luma changed(640, 360);
    changed.change(0, 0, 8, 8).change(632, 352, 8, 8);
    EXPECT_FALSE(SamePicture(base.print(), changed.print()));
}

TEST(SamePictureTest, PicturesOfOtherSizesOrTakenOtherwiseDiffer) {
    const Luma base(640, 360);
    EXPECT_FALSE(SamePicture(base.print(), Luma(640, 352).print()));
    const Luma& same = base;
    // The same luma said to be of a picture of another size.
    EXPECT_FALSE(
        SamePicture(base.print(), FingerprintOf(same.pixels.data(), 640, 360, 640, 1280, 721)));
}

TEST(FingerprintTest, StaysCompactForLargePictures) {
    struct Size {
        int width, height, block, columns, rows;
    };
    for (const Size s : {Size{640, 360, 8, 80, 45}, Size{1920, 1080, 24, 80, 45},
                         Size{7, 5, 4, 2, 2}, Size{4000, 100, 50, 80, 2}}) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        const PictureFingerprint print = Luma(s.width, s.height).print();
        EXPECT_EQ(print.block, s.block);
        EXPECT_EQ(print.columns, s.columns);
        EXPECT_EQ(print.rows, s.rows);
        // A hash per row and per column of blocks: at most 160 of them.
        EXPECT_EQ(SerializeFingerprint(print).size(), 26u + 4 * (s.columns + s.rows));
    }
}

TEST(FingerprintTest, ReadsOnlyTheLumaWithinItsRows) {
    // Bytes past each row's width (the stride's padding) never count.
    const int width = 20, height = 10, stride = 32;
    std::vector<std::uint8_t> a(stride * height, 50), b(stride * height, 50);
    for (int y = 0; y < height; ++y) b[y * stride + width + 3] = 99;
    const PictureFingerprint printA = FingerprintOf(a.data(), width, height, stride, width, height);
    const PictureFingerprint printB = FingerprintOf(b.data(), width, height, stride, width, height);
    EXPECT_EQ(printA.rowHashes, printB.rowHashes);
    EXPECT_EQ(printA.columnHashes, printB.columnHashes);
}

// Rows and columns of blocks stand for the blocks: a row that differs while no column does
// (or the reverse) can only come of a hash that collided, and then nothing is the same.
TEST(SamePictureTest, RowsAndColumnsThatDisagreeAreNeverTheSame) {
    const PictureFingerprint base = Luma(640, 360).print();
    PictureFingerprint rowOnly = base;
    ++rowOnly.rowHashes[3];
    PictureFingerprint columnOnly = base;
    ++columnOnly.columnHashes[5];
    PictureFingerprint both = base;
    ++both.rowHashes[3];
    ++both.columnHashes[5];
    EXPECT_FALSE(SamePicture(base, rowOnly));
    EXPECT_FALSE(SamePicture(base, columnOnly));
    EXPECT_TRUE(SamePicture(base, both));
    EXPECT_FALSE(SamePicture(SerializeFingerprint(base), SerializeFingerprint(rowOnly)));
    EXPECT_TRUE(SamePicture(SerializeFingerprint(base), SerializeFingerprint(both)));
}

TEST(FingerprintSerializationTest, RoundTripsAndRefusesWhatIsNoFingerprint) {
    const PictureFingerprint print = Luma(100, 60).change(10, 10, 3, 3).print();
    const std::string bytes = SerializeFingerprint(print);
    const auto back = ParseFingerprint(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->rowHashes, print.rowHashes);
    EXPECT_EQ(back->columnHashes, print.columnHashes);
    EXPECT_EQ(SerializeFingerprint(*back), bytes);
    EXPECT_TRUE(SamePicture(bytes, bytes));

    std::string wrongGrid = bytes;
    wrongGrid[4 + 16 + 2] = 9;  // columns
    std::string wrongMagic = bytes;
    wrongMagic[0] = 'X';
    std::string zeroWidth = bytes;
    zeroWidth.replace(4, 4, std::string(4, '\0'));
    // The earlier form, a 16-bit hash per block, may lie in a camera history: a whole one of
    // this picture's grid is refused, and is not the same even as itself.
    std::string earlier = bytes.substr(0, 26);
    earlier[3] = '1';
    earlier.append(2 * std::size_t(print.columns) * print.rows, '\x5A');
    for (const std::string& bad : {std::string(), bytes.substr(0, bytes.size() - 1), bytes + "x",
                                   wrongGrid, wrongMagic, zeroWidth, earlier}) {
        EXPECT_FALSE(ParseFingerprint(bad).has_value());
        EXPECT_FALSE(SamePicture(bad, bytes));
        EXPECT_FALSE(SamePicture(bytes, bad));
        EXPECT_FALSE(SamePicture(bad, bad));
    }
}

}  // namespace
}  // namespace lomtrak
