// A cell's text in every length around the in-place limit and the sizes its copies step by,
// held in place, as a view and as a block of its own.
#include "core/cell_text.h"

#include <gtest/gtest.h>

#include <string>

namespace lomtrak {
namespace {

TEST(CellTextTest, KeepsEveryLengthExactly) {
    for (std::size_t size = 0; size <= 40; ++size) {
        SCOPED_TRACE(size);
        std::string text;
        for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('a' + i % 26);
        // The text inside a longer buffer: nothing beyond it may show in the cell.
        const std::string buffer = "<" + text + ">";
        const std::string_view inside(buffer.data() + 1, size);

        const CellText copy = CellText::Copy(inside);
        const CellText view = CellText::View(inside);
        CellText assigned = CellText::Copy("something else entirely, longer than in place");
        assigned.AssignView(inside);
        for (const CellText* cell : {&copy, &view, static_cast<const CellText*>(&assigned)}) {
            EXPECT_EQ(cell->Text(), text);
        }
        EXPECT_FALSE(copy.IsView());
        EXPECT_EQ(view.IsView(), size > 15);
        // A copy of a cell is as good as the cell.
        const CellText again = assigned;
        EXPECT_EQ(again.Text(), text);
    }
}

}  // namespace
}  // namespace lomtrak
