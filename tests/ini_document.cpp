#include "tests/ini_document.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "core/ini_file.h"
#include "core/ini_syntax.h"

namespace lomtrak {

using namespace ini;

namespace {

constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max() - 1;

std::size_t SlotCountFor(std::size_t keys) {
    std::size_t n = 16;
    while (n < keys * 2) n *= 2;
    return n;
}

}  // namespace

std::size_t IniDocument::FoldedHash::operator()(std::string_view s) const {
    std::size_t h = 14695981039346656037ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(FoldAscii(c));
        h *= 1099511628211ull;
    }
    return h;
}

bool IniDocument::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    return EqualFolded(a, b);
}

IniDocument::IniDocument() = default;

IniDocument::IniDocument(std::string bytes) : base_(std::move(bytes)) {
    if (base_.size() > kMaxBytes) throw std::length_error("INI file too large");
    Parse();
}

void IniDocument::Parse() {
    hasBom_ = StartsWithUtf8Bom(base_);
    const auto lineEstimate =
        static_cast<std::size_t>(std::count(base_.begin(), base_.end(), '\n')) + 1;
    lines_.reserve(lineEstimate);
    slots_.assign(SlotCountFor(lineEstimate), kEmptySlot);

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

bool IniDocument::StartsWithUtf8Bom(std::string_view bytes) {
    return bytes.substr(0, kBom.size()) == kBom;
}

std::string_view IniDocument::Text(const Line& line) const {
    return std::string_view(Data(line), line.length);
}

std::string_view IniDocument::KeyOf(const Line& line) const {
    const std::string_view text = TrimLeft(Text(line));
    return TrimRight(text.substr(0, text.find('=')));
}

std::string_view IniDocument::ValueOfLine(const Line& line) const {
    const std::string_view text = Text(line);
    const std::size_t eq = text.find('=');
    return eq == std::string_view::npos ? std::string_view() : ValueOf(text.substr(eq + 1));
}

std::uint64_t IniDocument::HashOf(SectionId section, std::string_view key) const {
    std::uint64_t h = 14695981039346656037ull ^ section;
    for (char c : key) {
        h ^= static_cast<unsigned char>(FoldAscii(c));
        h *= 1099511628211ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;

    // The upper half is the tag. The lower half picks the slot: for a key that starts with a
    // number ("12N") it is the number times 8, so that keys read or written in the order of
    // their numbers visit neighbouring slots instead of a random place of a large index each.
    std::size_t digits = 0;
    std::uint32_t number = 0;
    while (digits < key.size() && digits < 9 && key[digits] >= '0' && key[digits] <= '9') {
        number = number * 10 + static_cast<std::uint32_t>(key[digits] - '0');
        ++digits;
    }
    if (digits == 0) return h;
    const std::uint32_t slot =
        (number + section * 0x9E3779B1u) * 8 + (static_cast<std::uint32_t>(h) & 7);
    return (h & kTagMask) | slot;
}

std::uint32_t IniDocument::FindLine(SectionId section, std::string_view key) const {
    return FindLine(section, key, HashOf(section, key));
}

std::uint32_t IniDocument::FindLine(SectionId section, std::string_view key,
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
    const std::uint64_t tag = Tag(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = slots_[i];
        if (slot == kEmptySlot) return kNone;
        // The tag spares a visit to the line (a likely cache miss) for almost every other key.
        if ((slot & kTagMask) != tag || slot == kRemovedSlot) continue;
        const auto index = static_cast<std::uint32_t>(slot) - 2;
        const Line& line = lines_[index];
        if (line.section == section && EqualFolded(KeyOf(line), key)) {
            lastFound_ = index;
            return index;
        }
    }
}

void IniDocument::IndexInsert(std::uint32_t line, std::uint64_t hash) {
    if ((slotsUsed_ + 1) * 2 > slots_.size()) {
        GrowIndex();
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i] != kEmptySlot && slots_[i] != kRemovedSlot) i = (i + 1) & mask;
    if (slots_[i] == kEmptySlot) ++slotsUsed_;
    slots_[i] = Tag(hash) | (std::uint64_t{line} + 2);
}

void IniDocument::IndexErase(std::uint32_t line) {
    const std::size_t mask = slots_.size() - 1;
    const Line& l = lines_[line];
    for (std::size_t i = HashOf(l.section, KeyOf(l)) & mask;; i = (i + 1) & mask) {
        if (slots_[i] == kEmptySlot) return;
        if ((slots_[i] & ~kTagMask) == std::uint64_t{line} + 2) {
            slots_[i] = kRemovedSlot;
            return;
        }
    }
}

void IniDocument::GrowIndex() {
    std::vector<std::uint32_t> live;
    for (std::uint64_t slot : slots_) {
        if (slot != kEmptySlot && slot != kRemovedSlot) {
            live.push_back(static_cast<std::uint32_t>(slot) - 2);
        }
    }
    slots_.assign(SlotCountFor(live.size() * 2 + 1), kEmptySlot);
    slotsUsed_ = 0;
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t line : live) {
        const std::uint64_t hash = HashOf(lines_[line].section, KeyOf(lines_[line]));
        std::size_t i = hash & mask;
        while (slots_[i] != kEmptySlot) i = (i + 1) & mask;
        slots_[i] = Tag(hash) | (std::uint64_t{line} + 2);
        ++slotsUsed_;
    }
}

std::optional<IniDocument::SectionId> IniDocument::FindSection(std::string_view name) const {
    // A save names the same section for every key; sections never go away, so the last
    // answer stays right.
    if (lastSectionId_ != kNone && name == lastSectionName_) return lastSectionId_;
    const auto it = sectionIds_.find(name);
    if (it == sectionIds_.end()) return std::nullopt;
    lastSectionName_.assign(name);
    lastSectionId_ = it->second;
    return it->second;
}

std::optional<std::string_view> IniDocument::Find(SectionId section, std::string_view key) const {
    const std::uint32_t line = FindLine(section, key);
    if (line == kNone) return std::nullopt;
    return ValueOfLine(lines_[line]);
}

std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
    const auto id = FindSection(section);
    if (!id) return std::nullopt;
    return Find(*id, key);
}

std::string_view IniDocument::Read(std::string_view section, std::string_view key,
                                   std::string_view fallback) const {
    return Find(section, key).value_or(fallback);
}

const char* IniDocument::Data(const Line& line) const {
    if (!(line.flags & kInArena)) return base_.data() + line.begin;
    return chunks_[line.begin >> kChunkBits].get() + (line.begin & (kChunkSize - 1));
}

char* IniDocument::ArenaAlloc(std::size_t size, std::uint32_t& address) {
    // Chunks never move, so a line's old text stays readable while its new one is written,
    // and growing the arena copies nothing. A line larger than a chunk gets one of its own.
    if (chunks_.empty() || chunkUsed_ + size > chunkCapacity_) {
        if (chunks_.size() >= (std::size_t{1} << (32 - kChunkBits)) - 1) {
            throw std::length_error("INI file too large");
        }
        chunkCapacity_ = std::max(kChunkSize, size);
        chunks_.emplace_back(new char[chunkCapacity_]);  // no zero fill: every byte is written
        chunkUsed_ = 0;
    }
    address = static_cast<std::uint32_t>(((chunks_.size() - 1) << kChunkBits) | chunkUsed_);
    char* out = chunks_.back().get() + chunkUsed_;
    chunkUsed_ += size;
    arenaBytes_ += size;
    return out;
}

namespace {
char* Put(char* out, std::string_view piece) {
    // An empty view may have no data at all, which memcpy must not be given.
    if (!piece.empty()) std::memcpy(out, piece.data(), piece.size());
    return out + piece.size();
}
}  // namespace

std::uint32_t IniDocument::AddArenaLine(std::string_view text, std::string_view eol,
                                        std::uint32_t section) {
    Line line;
    Put(Put(ArenaAlloc(text.size() + eol.size(), line.begin), text), eol);
    line.length = static_cast<std::uint32_t>(text.size());
    line.eol = static_cast<std::uint8_t>(eol.size());
    line.section = section;
    line.flags = kInArena;
    lines_.push_back(line);
    return static_cast<std::uint32_t>(lines_.size() - 1);
}

IniDocument::SectionId IniDocument::AddSection(std::string_view name) {
    std::string header;
    header.reserve(name.size() + 2);
    header.append("[").append(name).append("]");
    const std::uint32_t line = AddArenaLine(header, kCrLf, kNone);
    const auto id = static_cast<SectionId>(sections_.size());
    sections_.push_back(Section{line, line, true, {}});
    sectionIds_.emplace(std::string(name), id);
    return id;
}

void IniDocument::Write(std::string_view section, std::string_view key, std::string_view value) {
    IniFile::CheckValue(section, key, value);
    const auto found = FindSection(section);
    const std::uint32_t existing = found ? FindLine(*found, key) : kNone;
    // Names already in the file are fine as they are; new ones are checked before anything
    // changes.
    if (!found) CheckSectionName(section);
    if (existing == kNone) CheckKeyName(key);

    const SectionId id = found ? *found : AddSection(section);
    const bool quote = NeedsQuotes(value);
    const std::size_t encodedSize = value.size() + (quote ? 2 : 0);

    if (existing == kNone) {
        Line line;
        char* out = ArenaAlloc(key.size() + 1 + encodedSize + kCrLf.size(), line.begin);
        out = Put(out, key);
        *out++ = '=';
        if (quote) *out++ = '"';
        out = Put(out, value);
        if (quote) *out++ = '"';
        Put(out, kCrLf);
        line.length = static_cast<std::uint32_t>(key.size() + 1 + encodedSize);
        line.eol = 2;
        line.section = id;
        line.flags = kInArena;
        const auto index = static_cast<std::uint32_t>(lines_.size());
        lines_.push_back(line);
        sections_[id].appended.push_back(index);
        IndexInsert(index, HashOf(id, key));
        modified_ = true;
        return;
    }

    Line& line = lines_[existing];
    if (ValueOfLine(line) == value) return;

    // Keep the key and the blanks around '=' as they were spelled; only the value changes.
    // A line without '=' gets one.
    const std::string_view text = Text(line);
    const std::optional<std::size_t> valueStart = ValueStart(text);
    const std::size_t prefix = valueStart.value_or(text.size());
    const std::size_t newLength = prefix + (valueStart ? 0 : 1) + encodedSize;
    const std::string_view eol(text.data() + text.size(), line.eol);
    std::uint32_t begin = 0;
    char* out = ArenaAlloc(newLength + eol.size(), begin);
    out = Put(out, text.substr(0, prefix));
    if (!valueStart) *out++ = '=';
    if (quote) *out++ = '"';
    out = Put(out, value);
    if (quote) *out++ = '"';
    Put(out, eol);
    line.begin = begin;
    line.length = static_cast<std::uint32_t>(newLength);
    line.flags |= kInArena;
    modified_ = true;
}

bool IniDocument::Remove(std::string_view section, std::string_view key) {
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

std::string IniDocument::Bytes() const {
    std::string out;
    out.reserve((hasBom_ ? kBom.size() : 0) + base_.size() + arenaBytes_ + kCrLf.size());
    WriteTo([&out](std::string_view piece) { out.append(piece); });
    return out;
}

void IniDocument::WriteTo(const std::function<void(std::string_view)>& sink) const {
    if (hasBom_) sink(kBom);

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
        if (runEnd > runBegin) sink(std::string_view(base_).substr(runBegin, runEnd - runBegin));
        runBegin = runEnd = 0;
    };
    const auto emit = [&](const Line& line) {
        if (line.flags & kRemoved) return;
        if (!lastHadBreak) sink(kCrLf);
        sink(std::string_view(Data(line), line.length + line.eol));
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
}

}  // namespace lomtrak
