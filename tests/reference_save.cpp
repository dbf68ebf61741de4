/*
 * Works out the text that a save should leave, by plain writes to an IniDocument: row n goes to
 * the keys nN, nC, nT and nF of Main, counted from 1. Both RowsOf forms give rows of the same
 * shape, so a table and a saved text can be compared.
 */
#include "tests/reference_save.h"

namespace lomtrak::test {

namespace {
std::string Key(std::size_t n, char letter) { return std::to_string(n) + letter; }
}  // namespace

Rows RowsOf(const EntryTable& table) {
    Rows rows;
    for (int row = 1; row < table.RowCount(); ++row) {
        rows.push_back({std::string(table.Cell(kName, row)), std::string(table.Cell(kPath, row)),
                        std::string(table.Cell(kCam, row)), std::string(table.Cell(kFormat, row))});
    }
    return rows;
}

Rows RowsOf(const IniDocument& ini) {
    Rows rows;
    // The first missing or empty name ends the list, even if higher numbers follow.
    for (std::size_t n = 1; !ini.Read("Main", Key(n, 'N')).empty(); ++n) {
        std::vector<std::string> row;
        for (char letter : {'N', 'C', 'T', 'F'}) row.emplace_back(ini.Read("Main", Key(n, letter)));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::string> ReferenceSave(const Rows& rows, const std::string& text) {
    IniDocument ini(text);
    const std::size_t end = rows.size() + 1;
    for (std::size_t n = 1; n < end; ++n) {
        for (int field = 0; field < 4; ++field) {
            const std::string key = Key(n, "NCTF"[field]);
            // An empty third or fourth field takes its key away, while name and path are written
            // even when empty.
            if (field >= 2 && rows[n - 1][field].empty()) {
                ini.Remove("Main", key);
            } else {
                ini.Write("Main", key, rows[n - 1][field]);
            }
        }
    }
    // Clears old rows past the new end, up to the first gap.
    for (std::size_t n = end; !ini.Read("Main", Key(n, 'N')).empty(); ++n) {
        for (char letter : {'N', 'C', 'T', 'F'}) ini.Remove("Main", Key(n, letter));
    }
    if (!ini.IsModified()) return std::nullopt;
    return ini.Bytes();
}

}  // namespace lomtrak::test
