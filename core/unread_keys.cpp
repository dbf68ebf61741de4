#include "core/unread_keys.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "core/entry_keys.h"
#include "core/file_encoding.h"
#include "core/ini_file.h"

namespace lomtrak {

namespace {

// A key line of section Main that is meant as an entry key.
struct KeyLine {
    std::size_t line;
    std::string_view key;
    EntryField entry;
    bool firstBlock;
    bool emptyValue;
};

// The key lines of every block of section Main, in line order, that look like entry keys.
std::vector<KeyLine> EntryKeyLines(std::string_view text) {
    std::vector<KeyLine> keys;
    IniFile::ScanSectionBlocks(text, kEntrySection, [&](const IniFile::KeyLine& line) {
        if (!LooksLikeEntryKey(line.key)) return;
        keys.push_back({line.lineNumber, line.key, ParseEntryKey(line.key), line.firstBlock,
                        line.value.empty()});
    });
    return keys;
}

// For each entry, the line each of its four keys is read from (0 where none is), as a lookup
// finds it: the first line of the key in the first block.
using ReadLines = std::vector<std::array<std::size_t, 4>>;
ReadLines LinesRead(const std::vector<KeyLine>& keys) {
    ReadLines readAt;
    for (const KeyLine& k : keys) {
        if (!k.firstBlock || k.entry.number == 0) continue;
        if (k.entry.number > readAt.size()) {
            if (k.entry.number > keys.size()) continue;  // far beyond any list this file holds
            readAt.resize(k.entry.number);
        }
        std::size_t& at = readAt[k.entry.number - 1][k.entry.field];
        if (at == 0) at = k.line;
    }
    return readAt;
}

// How many entries a load reads: up to the first whose name is missing or read as empty.
std::size_t EntriesRead(const std::vector<KeyLine>& keys, const ReadLines& readAt) {
    const auto nameRead = [&](std::size_t i) {
        const std::size_t at = readAt[i][0];
        if (at == 0) return false;
        // `keys` is in line order; find the line's value.
        const auto it =
            std::lower_bound(keys.begin(), keys.end(), at,
                             [](const KeyLine& k, std::size_t l) { return k.line < l; });
        return !it->emptyValue;
    };
    return ListLength(readAt.size(), nameRead);
}

// Why the load passes over the key line `k`, if it does.
std::optional<UnreadKey> WhyUnread(const KeyLine& k, const ReadLines& readAt, std::size_t count) {
    const auto unread = [&](UnreadKey::Reason reason, std::size_t detail = 0) {
        return UnreadKey{k.line, std::string(k.key), reason, detail};
    };
    const std::size_t n = k.entry.number;
    if (!k.firstBlock) return unread(UnreadKey::Reason::kLaterSection);
    if (n == 0) return unread(UnreadKey::Reason::kNotEntryKey);
    if (n <= readAt.size() && readAt[n - 1][k.entry.field] != k.line) {
        return unread(UnreadKey::Reason::kDuplicate, readAt[n - 1][k.entry.field]);
    }
    // The name of entry count + 1 is read: it is what ends the list.
    if (n > count + 1 || (n == count + 1 && k.entry.field != 0)) {
        return unread(UnreadKey::Reason::kAfterListEnd, count);
    }
    return std::nullopt;
}

}  // namespace

std::vector<UnreadKey> UnreadEntryKeys(std::string_view fileBytes) {
    // Read as a load reads it: a UTF-16LE file's lines are those of its text.
    std::string converted;
    const std::string_view text = TextOf(fileBytes, DetectEncoding(fileBytes), converted);
    const std::vector<KeyLine> keys = EntryKeyLines(text);
    const ReadLines readAt = LinesRead(keys);
    const std::size_t count = EntriesRead(keys, readAt);

    std::vector<UnreadKey> unread;
    for (const KeyLine& k : keys) {
        if (auto why = WhyUnread(k, readAt, count)) unread.push_back(std::move(*why));
    }
    return unread;
}

}  // namespace lomtrak
