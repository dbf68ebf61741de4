#include "core/name_search.h"

#include <algorithm>

#include "core/ascii.h"

namespace lomtrak {

bool NameSearch::NameMatches(std::string_view name, std::string_view text, bool matchCase) {
    // An empty text would otherwise be found at the start of every name.
    if (text.empty()) return false;
    if (matchCase) return name.find(text) != std::string_view::npos;
    const auto equalFolded = [](char a, char b) { return FoldAscii(a) == FoldAscii(b); };
    return std::search(name.begin(), name.end(), text.begin(), text.end(), equalFolded) !=
           name.end();
}

std::string NameSearch::Folded(std::string_view name) {
    std::string folded;
    FoldInto(name, folded);
    return folded;
}

void NameSearch::FoldInto(std::string_view name, std::string& folded) {
    folded.assign(name);
    for (char& c : folded) c = FoldAscii(c);
}

int NameSearch::FindNext(EntryTable& table, std::string_view text, bool matchCase) {
    const int rowCount = table.RowCount();
    // Row 0 is the heading, never a hit, even before the first restart.
    findRow_ = std::max(findRow_, 1);
    for (int pass = 0; pass < 2; ++pass) {
        int hit = 0;
        while (findRow_ < rowCount) {
            if (NameMatches(table.Cell(kName, findRow_), text, matchCase)) {
                hit = findRow_;
                break;
            }
            ++findRow_;
        }
        // With 10 rows a hit in row 9 leaves 10; the next call's first pass then reads nothing,
        // steps to 11 and wraps to 1.
        ++findRow_;
        if (hit != 0) {
            if (table.MoveCurrentCell(table.Col(), hit)) table.SetGridClicked(true);
            return hit;
        }
        if (findRow_ > rowCount) findRow_ = 1;
    }
    return 0;
}

}  // namespace lomtrak
