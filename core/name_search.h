#pragma once

#include <string>
#include <string_view>

#include "core/entry_table.h"

namespace lomtrak {

// Finds the next entry whose name contains a text, going down from where the last search
// stopped and wrapping to row 1 at most once per call.
class NameSearch {
public:
    // The next search starts at row 1 again; the find command does this.
    void Restart() { findRow_ = 1; }

    // Searches column 1 for `text` (byte for byte with matchCase, else folding only A-Z).
    // On a hit the found row becomes the table's current row in the current column, as a grid
    // would do it: selection step and GridClicked, unless it already is the current row.
    // Returns the row found, or 0 when no row matches (an empty text matches nothing).
    int FindNext(EntryTable& table, std::string_view text, bool matchCase);

    // The match rule alone.
    static bool NameMatches(std::string_view name, std::string_view text, bool matchCase);
    // A name as the search sees it without match case: two names are the same name for it
    // when their folded forms are equal.
    static std::string Folded(std::string_view name);
    // The same into `folded`, whose buffer is reused.
    static void FoldInto(std::string_view name, std::string& folded);

private:
    int findRow_ = 0;  // the row the next search starts at
};

}  // namespace lomtrak
