#pragma once

// Helpers the core tests share: whole-file bytes, the small fixture files, and tables built from
// rows of fields.

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/entry_table.h"

namespace lomtrak::test {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

#ifdef LOMTRAK_TEST_DATA
// The bytes of fixture file `name` of tests/data.
inline std::string Fixture(const std::string& name) {
    return ReadBytes(std::filesystem::path(LOMTRAK_TEST_DATA) / name);
}
#endif

// Entries as rows of the four fields.
using Entries = std::vector<std::vector<std::string>>;

// The table a load of these entries would leave: entry n in row n, numbered.
inline EntryTable TableOf(const Entries& entries) {
    EntryTable table;
    table.WriteHeadings();
    table.SetRowCount(static_cast<int>(entries.size()) + 1);
    for (int row = 1; row <= static_cast<int>(entries.size()); ++row) {
        table.SetCell(kNumber, row, std::to_string(row));
        for (int col = kName; col <= kFormat; ++col) {
            table.SetCell(col, row, entries[row - 1][col - kName]);
        }
    }
    return table;
}

// The same for entries that have only a name and a path.
inline EntryTable TableOfNames(const std::vector<std::string>& names,
                               const std::function<std::string(const std::string&)>& pathOf) {
    Entries entries;
    for (const std::string& name : names) entries.push_back({name, pathOf(name), "", ""});
    return TableOf(entries);
}

}  // namespace lomtrak::test
