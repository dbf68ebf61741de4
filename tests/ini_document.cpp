#include "tests/ini_document.h"

#include <algorithm>
#include <stdexcept>

#include "core/ini_file.h"

namespace lomtrak {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The white space of the C locale, which the Windows functions trim. CR and LF never reach a
// line; the CP1250 no-break space 0xA0 is text.
bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

std::string_view TrimmedRight(std::string_view s) {
    while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
    return TrimmedRight(s);
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool HasOuterQuotes(std::string_view s) {
    return s.size() >= 2 && IsQuote(s.front()) && s.back() == s.front();
}

// Names match whatever the case of A to Z; no other letter folds.
char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Folded(a[i]) != Folded(b[i])) return false;
    }
    return true;
}

bool HoldsLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// What one line of the file is.
struct Meaning {
    enum Kind { kNothing, kHeader, kKey } kind = kNothing;
    std::string_view name;                 // of the section or the key
    std::optional<std::string_view> rest;  // of a key line: the text after its first '='
};

Meaning MeaningOf(std::string_view line) {
    std::string_view text = line;
    while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
    if (text.empty() || text.front() == ';') return {};  // blank or a comment
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return {};  // a broken header counts for nothing
        return {Meaning::kHeader, Trimmed(text.substr(1, close - 1)), std::nullopt};
    }
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return {Meaning::kKey, TrimmedRight(text), std::nullopt};
    const std::string_view key = TrimmedRight(text.substr(0, eq));
    if (key.empty()) return {};  // "=value" has no key
    return {Meaning::kKey, key, text.substr(eq + 1)};
}

// A key line's value as read: trimmed, one pair of matching outer quotes removed, up to the
// first NUL. A key without '=' reads as empty.
std::string ValueRead(const Meaning& key) {
    if (!key.rest) return {};
    std::string_view value = Trimmed(*key.rest);
    if (HasOuterQuotes(value)) value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, value.find('\0')));
}

// A value as it goes into the file so that it reads back as it is.
std::string Stored(std::string_view value) {
    const bool quote =
        !value.empty() && (IsWhite(value.front()) || IsWhite(value.back()) || HasOuterQuotes(value));
    return quote ? "\"" + std::string(value) + "\"" : std::string(value);
}

void CheckSectionName(std::string_view name) {
    if (name.empty() || HoldsLineBreakOrNul(name) || name.find(']') != std::string_view::npos ||
        Trimmed(name) != name) {
        throw std::invalid_argument("no section name: " + std::string(name));
    }
}

void CheckKeyName(std::string_view key) {
    if (key.empty() || HoldsLineBreakOrNul(key) || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';' || Trimmed(key) != key) {
        throw std::invalid_argument("no key name: " + std::string(key));
    }
}

}  // namespace

IniDocument::IniDocument(std::string_view bytes) {
    hasBom_ = StartsWithUtf8Bom(bytes);
    if (hasBom_) bytes.remove_prefix(kUtf8Bom.size());
    // LF, CR LF and a lone CR end a line.
    lines_.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n') +
                                            std::count(bytes.begin(), bytes.end(), '\r')) +
                   1);
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = at;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        Line line{std::string(bytes.substr(at, end - at)), "", false};
        if (bytes.substr(end, 2) == "\r\n") {
            line.eol = "\r\n";
        } else if (end < bytes.size()) {
            line.eol = std::string(1, bytes[end]);
        }
        at = end + line.eol.size();
        lines_.push_back(std::move(line));
    }
}

bool IniDocument::StartsWithUtf8Bom(std::string_view bytes) { return bytes.starts_with(kUtf8Bom); }

std::optional<IniDocument::Block> IniDocument::FindBlock(std::string_view section) const {
    std::optional<Block> block;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Meaning meaning = MeaningOf(lines_[i].text);
        if (meaning.kind != Meaning::kHeader) continue;
        if (block) {
            block->end = i;
            return block;
        }
        // Only the first block of a name is read; a later one stays as it is.
        if (SameName(meaning.name, section)) block = Block{i, lines_.size()};
    }
    return block;
}

std::optional<std::size_t> IniDocument::FindKey(const Block& block, std::string_view key) const {
    for (std::size_t i = block.header + 1; i < block.end; ++i) {
        if (lines_[i].removed) continue;
        const Meaning meaning = MeaningOf(lines_[i].text);
        if (meaning.kind == Meaning::kKey && SameName(meaning.name, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::Find(std::string_view section,
                                             std::string_view key) const {
    const std::optional<Block> block = FindBlock(section);
    if (!block) return std::nullopt;
    const std::optional<std::size_t> line = FindKey(*block, key);
    if (!line) return std::nullopt;
    return ValueRead(MeaningOf(lines_[*line].text));
}

std::string IniDocument::Read(std::string_view section, std::string_view key,
                              std::string_view fallback) const {
    return Find(section, key).value_or(std::string(fallback));
}

void IniDocument::Write(std::string_view section, std::string_view key, std::string_view value) {
    if (HoldsLineBreakOrNul(value)) {
        throw IniValueError("The value of key " + std::string(key) + " in section [" +
                            std::string(section) +
                            "] holds a line break or a NUL character and cannot be saved");
    }
    std::optional<Block> block = FindBlock(section);
    const std::optional<std::size_t> existing = block ? FindKey(*block, key) : std::nullopt;
    // Names already in the file are fine as they are spelled there.
    if (!block) CheckSectionName(section);
    if (!existing) CheckKeyName(key);

    if (existing) {
        // Only the value changes: the key, '=' and the blanks after it stay as spelled, and a
        // line without '=' gets one.
        Line& line = lines_[*existing];
        if (ValueRead(MeaningOf(line.text)) == value) return;
        const std::size_t eq = line.text.find('=');
        if (eq == std::string::npos) {
            line.text += "=" + Stored(value);
        } else {
            std::size_t start = eq + 1;
            while (start < line.text.size() && IsWhite(line.text[start])) ++start;
            line.text = line.text.substr(0, start) + Stored(value);
        }
        modified_ = true;
        return;
    }
    if (!block) {
        lines_.push_back(Line{"[" + std::string(section) + "]", "\r\n", false});
        block = Block{lines_.size() - 1, lines_.size()};
    }
    // After the last key line of the block (a removed one too), else right after its header.
    std::size_t after = block->header;
    for (std::size_t i = block->header + 1; i < block->end; ++i) {
        if (MeaningOf(lines_[i].text).kind == Meaning::kKey) after = i;
    }
    const auto at = lines_.begin() + static_cast<std::ptrdiff_t>(after + 1);
    lines_.insert(at, Line{std::string(key) + "=" + Stored(value), "\r\n", false});
    modified_ = true;
}

bool IniDocument::Remove(std::string_view section, std::string_view key) {
    const std::optional<Block> block = FindBlock(section);
    if (!block || !FindKey(*block, key)) return false;
    // The duplicates go too, so that none of them can come to be read instead.
    for (std::size_t i = block->header + 1; i < block->end; ++i) {
        const Meaning meaning = MeaningOf(lines_[i].text);
        if (meaning.kind == Meaning::kKey && SameName(meaning.name, key)) lines_[i].removed = true;
    }
    modified_ = true;
    return true;
}

std::string IniDocument::Bytes() const {
    std::string out = hasBom_ ? std::string(kUtf8Bom) : std::string();
    bool lastHadBreak = true;
    for (const Line& line : lines_) {
        if (line.removed) continue;
        // A line that follows the file's last line, which had no break, starts on a line of its own.
        if (!lastHadBreak) out += "\r\n";
        out += line.text + line.eol;
        lastHadBreak = !line.eol.empty();
    }
    return out;
}

}  // namespace lomtrak
