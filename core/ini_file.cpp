#include "core/ini_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace lomtrak {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max() - 1;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only A to Z fold: the Windows profile functions compare names this way for the ANSI code
// pages, and CP1250 letters above 0x7F must not change.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view TrimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    return s.substr(i);
}

std::string_view TrimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1])) --n;
    return s.substr(0, n);
}

std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool HasOuterQuotes(std::string_view s) {
    return s.size() >= 2 && IsQuote(s.front()) && s.back() == s.front();
}

std::string_view Unquote(std::string_view raw) {
    return HasOuterQuotes(raw) ? raw.substr(1, raw.size() - 2) : raw;
}

// A value that trimming or quote removal would change on the way back in.
bool NeedsQuotes(std::string_view value) {
    return !value.empty() &&
           (IsBlank(value.front()) || IsBlank(value.back()) || HasOuterQuotes(value));
}

bool EqualFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}


bool HasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void CheckSectionName(std::string_view name) {
    if (name.empty() || HasLineBreakOrNul(name) || name.find(']') != std::string_view::npos ||
        Trim(name).size() != name.size()) {
        throw std::invalid_argument("Invalid INI section name [" + std::string(name) + "]");
    }
}

void CheckKeyName(std::string_view key) {
    if (key.empty() || HasLineBreakOrNul(key) || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';' || Trim(key).size() != key.size()) {
        throw std::invalid_argument("Invalid INI key name " + std::string(key));
    }
}

// One line of the file: its text without the line break, where it starts, the break's length.
struct RawLine {
    std::string_view text;
    std::size_t begin;
    std::uint8_t eol;
};

// Calls onLine for every line after a byte-order mark; LF, CR LF and a lone CR end a line.
// onLine may return false to stop.
template <class OnLine>
void ForEachLine(std::string_view bytes, OnLine&& onLine) {
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t pos = bytes.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
    while (pos < size) {
        const char* const start = data + pos;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', size - pos));
        const std::size_t end = lf ? static_cast<std::size_t>(lf - data) : size;
        const auto* cr = static_cast<const char*>(std::memchr(start, '\r', end - pos));
        RawLine line{{}, pos, 0};
        std::size_t next;
        if (cr) {  // CR LF, or a lone CR
            line.text = std::string_view(start, static_cast<std::size_t>(cr - start));
            line.eol = (lf && cr + 1 == lf) ? 2 : 1;
            next = static_cast<std::size_t>(cr - data) + line.eol;
        } else {
            line.text = std::string_view(start, end - pos);
            line.eol = lf ? 1 : 0;
            next = lf ? end + 1 : size;
        }
        if constexpr (std::is_same_v<decltype(onLine(line)), bool>) {
            if (!onLine(line)) return;
        } else {
            onLine(line);
        }
        pos = next;
    }
}

// What a line means: a section header with its name, a key with its name and the text after
// '=', or anything else (blank, comment, broken header, text without '=').
struct Parsed {
    enum Kind { kOther, kHeader, kKey } kind = kOther;
    std::string_view name;
    std::string_view rest;
};

Parsed ParseLine(std::string_view line) {
    const std::string_view text = TrimLeft(line);
    if (text.empty() || text.front() == ';') return {};
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return {};
        return {Parsed::kHeader, Trim(text.substr(1, close - 1)), {}};
    }
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return {};
    const std::string_view key = TrimRight(text.substr(0, eq));
    if (key.empty()) return {};
    return {Parsed::kKey, key, text.substr(eq + 1)};
}

std::size_t SlotCountFor(std::size_t keys) {
    std::size_t n = 16;
    while (n < keys * 2) n *= 2;
    return n;
}

}  // namespace

std::size_t IniFile::FoldedHash::operator()(std::string_view s) const {
    std::size_t h = 14695981039346656037ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(Fold(c));
        h *= 1099511628211ull;
    }
    return h;
}

bool IniFile::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    return EqualFolded(a, b);
}

IniFile::IniFile() = default;

IniFile::IniFile(std::string bytes) : base_(std::move(bytes)) {
    if (base_.size() > kMaxBytes) throw std::length_error("INI file too large");
    Parse();
}

void IniFile::Parse() {
    hasBom_ = StartsWithUtf8Bom(base_);
    const auto lineEstimate =
        static_cast<std::size_t>(std::count(base_.begin(), base_.end(), '\n')) + 1;
    lines_.reserve(lineEstimate);
    slots_.assign(SlotCountFor(lineEstimate), 0);

    SectionId current = kNone;
    ForEachLine(base_, [&](const RawLine& raw) {
        Line line;
        line.begin = static_cast<std::uint32_t>(raw.begin);
        line.length = static_cast<std::uint32_t>(raw.text.size());
        line.eol = raw.eol;
        const auto index = static_cast<std::uint32_t>(lines_.size());
        const Parsed parsed = ParseLine(raw.text);
        if (parsed.kind == Parsed::kHeader) {
            const auto [it, added] = sectionIds_.try_emplace(
                std::string(parsed.name), static_cast<SectionId>(sections_.size()));
            if (added) {
                sections_.push_back(Section{index, index, false, {}});
                current = it->second;
            } else {
                current = kNone;  // a later block of the same name is never read
            }
        } else if (parsed.kind == Parsed::kKey && current != kNone) {
            line.section = current;
            sections_[current].anchor = index;
            const std::uint64_t hash = HashOf(current, parsed.name);
            const std::uint32_t first = FindLine(current, parsed.name, hash);
            lines_.push_back(line);
            if (first == kNone) {
                IndexInsert(index, hash);
            } else {
                lines_.back().flags |= kDuplicate;
                duplicates_.emplace(first, index);
            }
            return;
        }
        lines_.push_back(line);
    });
    parsedLines_ = static_cast<std::uint32_t>(lines_.size());
}

bool IniFile::StartsWithUtf8Bom(std::string_view bytes) {
    return bytes.substr(0, kBom.size()) == kBom;
}

void IniFile::ScanSection(std::string_view bytes, std::string_view section,
                          const std::function<void(std::string_view, std::string_view)>& visit) {
    bool inside = false;
    ForEachLine(bytes, [&](const RawLine& raw) {
        const Parsed parsed = ParseLine(raw.text);
        if (parsed.kind == Parsed::kHeader) {
            // Only the first block of the section is read; nothing after it matters.
            if (inside) return false;
            inside = EqualFolded(parsed.name, section);
        } else if (parsed.kind == Parsed::kKey && inside) {
            visit(parsed.name, Unquote(Trim(parsed.rest)));
        }
        return true;
    });
}

std::string_view IniFile::Text(const Line& line) const {
    const std::string& store = (line.flags & kInArena) ? arena_ : base_;
    return std::string_view(store.data() + line.begin, line.length);
}

std::string_view IniFile::KeyOf(const Line& line) const {
    const std::string_view text = TrimLeft(Text(line));
    return TrimRight(text.substr(0, text.find('=')));
}

std::string_view IniFile::RawValueOf(const Line& line) const {
    const std::string_view text = Text(line);
    return Trim(text.substr(text.find('=') + 1));
}

std::uint64_t IniFile::HashOf(SectionId section, std::string_view key) const {
    std::uint64_t h = 14695981039346656037ull ^ section;
    for (char c : key) {
        h ^= static_cast<unsigned char>(Fold(c));
        h *= 1099511628211ull;
    }
    // FNV leaves the low bits, which pick the slot, poorly mixed for keys that differ only
    // in a digit or two; a final avalanche spreads them.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

std::uint32_t IniFile::FindLine(SectionId section, std::string_view key) const {
    return FindLine(section, key, HashOf(section, key));
}

std::uint32_t IniFile::FindLine(SectionId section, std::string_view key,
                                std::uint64_t hash) const {
    // Keys are mostly read and written in file order, so the line after the last one found
    // is tried first; it saves a random visit to the index. A line that is neither removed
    // nor a duplicate is the one the index holds for its key.
    const std::uint32_t next = lastFound_ + 1;
    if (next < lines_.size()) {
        const Line& line = lines_[next];
        if (line.section == section && (line.flags & (kRemoved | kDuplicate)) == 0 &&
            EqualFolded(KeyOf(line), key)) {
            lastFound_ = next;
            return next;
        }
    }
    if (slots_.empty()) return kNone;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0) return kNone;
        if (slot == 1) continue;
        const Line& line = lines_[slot - 2];
        if (line.section == section && EqualFolded(KeyOf(line), key)) {
            lastFound_ = slot - 2;
            return slot - 2;
        }
    }
}

void IniFile::IndexInsert(std::uint32_t line, std::uint64_t hash) {
    if ((slotsUsed_ + 1) * 2 > slots_.size()) {
        GrowIndex();
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i] > 1) i = (i + 1) & mask;
    if (slots_[i] == 0) ++slotsUsed_;
    slots_[i] = line + 2;
}

void IniFile::IndexErase(std::uint32_t line) {
    const std::size_t mask = slots_.size() - 1;
    const Line& l = lines_[line];
    for (std::size_t i = HashOf(l.section, KeyOf(l)) & mask;; i = (i + 1) & mask) {
        if (slots_[i] == line + 2) {
            slots_[i] = 1;
            return;
        }
        if (slots_[i] == 0) return;
    }
}

void IniFile::GrowIndex() {
    std::vector<std::uint32_t> live;
    for (std::uint32_t slot : slots_) {
        if (slot > 1) live.push_back(slot - 2);
    }
    slots_.assign(SlotCountFor(live.size() * 2 + 1), 0);
    slotsUsed_ = 0;
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t line : live) {
        std::size_t i = HashOf(lines_[line].section, KeyOf(lines_[line])) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = line + 2;
        ++slotsUsed_;
    }
}

std::optional<IniFile::SectionId> IniFile::FindSection(std::string_view name) const {
    const auto it = sectionIds_.find(name);
    if (it == sectionIds_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string_view> IniFile::Find(SectionId section, std::string_view key) const {
    const std::uint32_t line = FindLine(section, key);
    if (line == kNone) return std::nullopt;
    return Unquote(RawValueOf(lines_[line]));
}

std::optional<std::string_view> IniFile::Find(std::string_view section,
                                              std::string_view key) const {
    const auto id = FindSection(section);
    if (!id) return std::nullopt;
    return Find(*id, key);
}

std::string_view IniFile::Read(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
    return Find(section, key).value_or(fallback);
}

std::uint32_t IniFile::AddArenaLine(std::string_view text, std::string_view eol,
                                    std::uint32_t section) {
    if (arena_.size() + text.size() + eol.size() > kMaxBytes) {
        throw std::length_error("INI file too large");
    }
    Line line;
    line.begin = static_cast<std::uint32_t>(arena_.size());
    line.length = static_cast<std::uint32_t>(text.size());
    line.eol = static_cast<std::uint8_t>(eol.size());
    line.section = section;
    line.flags = kInArena;
    arena_.append(text).append(eol);
    lines_.push_back(line);
    return static_cast<std::uint32_t>(lines_.size() - 1);
}

IniFile::SectionId IniFile::AddSection(std::string_view name) {
    std::string header;
    header.reserve(name.size() + 2);
    header.append("[").append(name).append("]");
    const std::uint32_t line = AddArenaLine(header, kCrLf, kNone);
    const auto id = static_cast<SectionId>(sections_.size());
    sections_.push_back(Section{line, line, true, {}});
    sectionIds_.emplace(std::string(name), id);
    return id;
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
    if (HasLineBreakOrNul(value)) {
        throw IniValueError("The value of key " + std::string(key) + " in section [" +
                            std::string(section) +
                            "] holds a line break or a NUL character and cannot be saved");
    }
    CheckSectionName(section);
    CheckKeyName(key);

    const auto found = FindSection(section);
    const SectionId id = found ? *found : AddSection(section);
    const bool quote = NeedsQuotes(value);
    const std::size_t encodedSize = value.size() + (quote ? 2 : 0);
    const std::uint32_t existing = FindLine(id, key);

    if (existing == kNone) {
        if (arena_.size() + key.size() + 1 + encodedSize + 2 > kMaxBytes) {
            throw std::length_error("INI file too large");
        }
        Line line;
        line.begin = static_cast<std::uint32_t>(arena_.size());
        line.length = static_cast<std::uint32_t>(key.size() + 1 + encodedSize);
        line.eol = 2;
        line.section = id;
        line.flags = kInArena;
        arena_.append(key).push_back('=');
        if (quote) arena_.push_back('"');
        arena_.append(value);
        if (quote) arena_.push_back('"');
        arena_.append(kCrLf);
        const auto index = static_cast<std::uint32_t>(lines_.size());
        lines_.push_back(line);
        sections_[id].appended.push_back(index);
        IndexInsert(index, HashOf(id, key));
        modified_ = true;
        return;
    }

    Line& line = lines_[existing];
    if (Unquote(RawValueOf(line)) == value) return;

    // Keep the key and the blanks around '=' as they were spelled; only the value changes.
    std::string_view text = Text(line);
    const std::size_t eq = text.find('=');
    std::size_t valueStart = eq + 1;
    while (valueStart < text.size() && IsBlank(text[valueStart])) ++valueStart;
    const std::size_t newLength = valueStart + encodedSize;
    if (arena_.size() + newLength + line.eol > kMaxBytes) {
        throw std::length_error("INI file too large");
    }
    // Reserve first: the old text may live in the arena, and appending must not move it.
    arena_.reserve(arena_.size() + newLength + line.eol);
    text = Text(line);
    const std::string_view eol(text.data() + text.size(), line.eol);
    const auto begin = static_cast<std::uint32_t>(arena_.size());
    arena_.append(text.substr(0, valueStart));
    if (quote) arena_.push_back('"');
    arena_.append(value);
    if (quote) arena_.push_back('"');
    arena_.append(eol);
    line.begin = begin;
    line.length = static_cast<std::uint32_t>(newLength);
    line.flags |= kInArena;
    modified_ = true;
}

bool IniFile::Remove(std::string_view section, std::string_view key) {
    const auto id = FindSection(section);
    if (!id) return false;
    const std::uint32_t line = FindLine(*id, key);
    if (line == kNone) return false;
    IndexErase(line);
    lines_[line].flags |= kRemoved;
    const auto [first, last] = duplicates_.equal_range(line);
    for (auto it = first; it != last; ++it) lines_[it->second].flags |= kRemoved;
    duplicates_.erase(line);
    modified_ = true;
    return true;
}

std::string IniFile::Bytes() const {
    std::string out;
    out.reserve((hasBom_ ? kBom.size() : 0) + base_.size() + arena_.size() + kCrLf.size());
    if (hasBom_) out.append(kBom);

    // Appended keys of sections that were in the file, by the line they follow.
    std::vector<std::pair<std::uint32_t, SectionId>> anchors;
    for (SectionId id = 0; id < sections_.size(); ++id) {
        if (!sections_[id].created && !sections_[id].appended.empty()) {
            anchors.emplace_back(sections_[id].anchor, id);
        }
    }
    std::sort(anchors.begin(), anchors.end());
    auto nextAnchor = anchors.begin();

    // Unchanged lines are copied in runs straight from the parsed bytes.
    std::size_t runBegin = 0;
    std::size_t runEnd = 0;
    bool lastHadBreak = true;
    const auto flushRun = [&] {
        out.append(base_, runBegin, runEnd - runBegin);
        runBegin = runEnd = 0;
    };
    const auto emit = [&](const Line& line) {
        if (line.flags & kRemoved) return;
        if (!lastHadBreak) out.append(kCrLf);
        const std::string& store = (line.flags & kInArena) ? arena_ : base_;
        out.append(store, line.begin, line.length + line.eol);
        lastHadBreak = line.eol != 0;
    };
    const auto emitAppended = [&](const Section& section) {
        for (std::uint32_t index : section.appended) emit(lines_[index]);
    };

    for (std::uint32_t i = 0; i < parsedLines_; ++i) {
        const Line& line = lines_[i];
        if ((line.flags & (kInArena | kRemoved)) == 0) {
            if (runEnd != line.begin) {
                flushRun();
                runBegin = line.begin;
            }
            runEnd = line.begin + line.length + line.eol;
            lastHadBreak = line.eol != 0;
        } else {
            flushRun();
            emit(line);
        }
        if (nextAnchor != anchors.end() && nextAnchor->first == i) {
            flushRun();
            emitAppended(sections_[nextAnchor->second]);
            ++nextAnchor;
        }
    }
    flushRun();
    for (const Section& section : sections_) {
        if (!section.created) continue;
        emit(lines_[section.header]);
        emitAppended(section);
    }
    return out;
}

}  // namespace lomtrak
