#pragma once

#include <QIcon>

namespace lomtrak::ui {

// ImageList1: the 16 x 16 pictures of the menus and the button bar, numbered 0 to 17.
class ImageList {
public:
    // Picture `index` from the resource ":/icons/NN.png"; an empty icon when it is missing.
    static QIcon Picture(int index);
    // The program icon in every size rendered at build time (":/lomtrak-N.png"): a start needs
    // no SVG engine for it.
    static QIcon ProgramIcon();

private:
    static constexpr int kCount = 18;
};

}  // namespace lomtrak::ui
