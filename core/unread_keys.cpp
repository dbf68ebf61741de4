#include "core/unread_keys.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "core/entry_keys.h"
#include "core/file_encoding.h"
#include "core/ini_file.h"
#include "core/ini_syntax.h"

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

// Any file, in two steps over its key lines: which line each key is read from, then why each
// other line is not.
std::vector<UnreadKey> UnreadInAnyOrder(std::string_view text) {
    const std::vector<KeyLine> keys = EntryKeyLines(text);
    const ReadLines readAt = LinesRead(keys);
    const std::size_t count = EntriesRead(keys, readAt);

    std::vector<UnreadKey> unread;
    for (const KeyLine& k : keys) {
        if (auto why = WhyUnread(k, readAt, count)) unread.push_back(std::move(*why));
    }
    return unread;
}

// The first-block lines of one entry's keys, as a lookup finds them.
struct EntryLines {
    std::array<std::size_t, 4> line{};  // 0 where the block has none
    std::array<char, 4> letter{};       // the key's letter at that line, in its case
    bool nameEmpty = false;             // the name as read is empty
};

// A first-block key of an entry numbered beyond the key lines seen so far.
struct EarlyKey {
    std::size_t line;
    EntryField entry;
    char letter;
};

std::string KeyText(std::size_t number, char letter) {
    std::string key = std::to_string(number);
    key.push_back(letter);
    return key;
}

// One walk over the lines that settles each key line as it comes, keeping only the read lines
// of each entry and the keys found unread, as a load's scan does. A key line of an entry
// numbered beyond the key lines seen so far may turn out an earlier line of a key read later:
// such a file (keys written before their entry's number allows) takes the general path, and
// then there is nothing.
std::optional<std::vector<UnreadKey>> UnreadInOneWalk(std::string_view text) {
    std::vector<EntryLines> entries;
    std::vector<UnreadKey> unread;  // settled during the walk, in line order
    std::vector<EarlyKey> early;
    std::size_t lineNumber = 0;
    std::size_t keyLines = 0;
    int blocksSeen = 0;
    bool inside = false;
    const auto visit = [&](std::string_view key, EntryField entry, std::string_view value) {
        ++keyLines;
        const auto [n, field] = entry;
        if (blocksSeen != 1) {
            unread.push_back({lineNumber, std::string(key), UnreadKey::Reason::kLaterSection});
        } else if (n == 0) {
            unread.push_back({lineNumber, std::string(key), UnreadKey::Reason::kNotEntryKey});
        } else if (n > keyLines) {
            early.push_back({lineNumber, entry, key.back()});
        } else {
            // Entries come mostly one more at a time: a step each.
            while (entries.size() < n) entries.emplace_back();
            EntryLines& lines = entries[n - 1];
            if (const std::size_t at = lines.line[field]; at != 0) {
                unread.push_back({lineNumber, std::string(key), UnreadKey::Reason::kDuplicate, at});
                return;
            }
            lines.line[field] = lineNumber;
            lines.letter[field] = key.back();
            if (field == 0) lines.nameEmpty = value.empty();
        }
    };
    ini::ForEachLine(text, [&](const ini::RawLine& raw) {
        ++lineNumber;
        if (inside) {
            if (const auto plain = ParsePlainEntryLine(raw.text)) {
                // The key is what stands before the '='.
                const std::string_view key =
                    raw.text.substr(0, raw.text.size() - plain->rest.size() - 1);
                visit(key, plain->entry, ini::ValueOf(plain->rest, raw.mayHoldNul));
                return;
            }
        }
        const ini::Parsed parsed = ini::ParseLine(raw.text);
        if (parsed.kind == ini::Parsed::kHeader) {
            inside = ini::EqualFolded(parsed.name, kEntrySection);
            if (inside) ++blocksSeen;
        } else if (parsed.kind == ini::Parsed::kKey && inside && LooksLikeEntryKey(parsed.name)) {
            visit(parsed.name, ParseEntryKey(parsed.name),
                  ini::ValueOf(parsed.rest, raw.mayHoldNul));
        }
    });
    // An early key within the list this file can hold may be read after all.
    for (const EarlyKey& k : early) {
        if (k.entry.number <= keyLines) return std::nullopt;
    }

    const std::size_t count = ListLength(entries.size(), [&](std::size_t i) {
        return entries[i].line[0] != 0 && !entries[i].nameEmpty;
    });
    // The name of entry count + 1 is read: it is what ends the list.
    const auto afterListEnd = [count](EntryField entry) {
        return entry.number > count + 1 || (entry.number == count + 1 && entry.field != 0);
    };
    std::vector<UnreadKey> late;
    for (std::size_t n = count + 1; n <= entries.size(); ++n) {
        for (std::size_t field = 0; field < 4; ++field) {
            const std::size_t at = entries[n - 1].line[field];
            if (at != 0 && afterListEnd({n, field})) {
                late.push_back({at, KeyText(n, entries[n - 1].letter[field]),
                                UnreadKey::Reason::kAfterListEnd, count});
            }
        }
    }
    for (const EarlyKey& k : early) {
        if (afterListEnd(k.entry)) {
            late.push_back({k.line, KeyText(k.entry.number, k.letter),
                            UnreadKey::Reason::kAfterListEnd, count});
        }
    }
    if (late.empty()) return unread;
    const auto byLine = [](const UnreadKey& a, const UnreadKey& b) { return a.line < b.line; };
    std::sort(late.begin(), late.end(), byLine);
    std::vector<UnreadKey> all;
    all.reserve(unread.size() + late.size());
    std::merge(std::make_move_iterator(unread.begin()), std::make_move_iterator(unread.end()),
               std::make_move_iterator(late.begin()), std::make_move_iterator(late.end()),
               std::back_inserter(all), byLine);
    return all;
}

}  // namespace

std::vector<UnreadKey> UnreadEntryKeys(std::string_view fileBytes) {
    // Read as a load reads it: a UTF-16LE file's lines are those of its text.
    std::string converted;
    const std::string_view text = TextOf(fileBytes, DetectEncoding(fileBytes), converted);
    if (auto unread = UnreadInOneWalk(text)) return std::move(*unread);
    return UnreadInAnyOrder(text);
}

}  // namespace lomtrak
