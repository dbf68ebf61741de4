#include "core/ini_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "core/ascii.h"
#include "core/byte_scan.h"
#include "core/prefetch.h"

namespace lomtrak {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max() - 1;

// Every white-space character of the C locale, as the Windows functions trim them; CR and LF
// never reach a line. 0xA0, the no-break space of CP1250, is text.
bool IsBlank(char c) {
    constexpr std::uint64_t kBlanks = (1ull << ' ') | (1ull << '\t') | (1ull << '\n') |
                                      (1ull << '\v') | (1ull << '\f') | (1ull << '\r');
    // One comparison rules out the letters and digits that lines mostly start and end with.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' && ((kBlanks >> byte) & 1) != 0;
}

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

// The Windows functions hand a value out as a C string: it ends at its first NUL. The bytes
// after it stay in the file until the value is written anew.
std::string_view UpToNul(std::string_view value) {
    return value.substr(0, std::min(value.find('\0'), value.size()));
}

// A value as read from the text after '=': trimmed, unquoted, up to a NUL. `mayHoldNul` false
// spares the search for lines without any NUL.
inline std::string_view ValueOf(std::string_view rest, bool mayHoldNul = true) {
    const std::string_view value = Unquote(Trim(rest));
    return mayHoldNul ? UpToNul(value) : value;
}

// Where the value of a key line starts: after '=' and the blanks that follow it. A line without
// '=' has none yet; a write appends "=" and the value to it.
std::optional<std::size_t> ValueStart(std::string_view text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::size_t start = eq + 1;
    while (start < text.size() && IsBlank(text[start])) ++start;
    return start;
}

// A value that trimming or quote removal would change on the way back in.
bool NeedsQuotes(std::string_view value) {
    return !value.empty() &&
           (IsBlank(value.front()) || IsBlank(value.back()) || HasOuterQuotes(value));
}

// Section and key names compare this way: the Windows profile functions fold only A to Z for the
// ANSI code pages, and CP1250 letters above 0x7F must not change.
bool EqualFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

using bytes::HasLineBreakOrNul;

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

// One line of the file: its text without the line break, where it starts, the break's length,
// and whether the text may hold a NUL (false: it holds none).
struct RawLine {
    std::string_view text;
    std::size_t begin;
    std::uint8_t eol;
    bool mayHoldNul;
};

// Calls onLine for every line after a byte-order mark; LF, CR LF and a lone CR end a line.
// onLine may return false to stop.
template <class OnLine>
void ForEachLine(std::string_view bytes, OnLine&& onLine) {
    const char* const data = bytes.data();
    const char* const end = data + bytes.size();
    const char* start = data + (bytes.substr(0, kBom.size()) == kBom ? kBom.size() : 0);
    while (start < end) {
        bool nul = false;
        const char* const brk = bytes::FindLineBreak(start, end, nul);
        RawLine line{std::string_view(start, static_cast<std::size_t>(brk - start)),
                     static_cast<std::size_t>(start - data), 0, nul};
        if (brk < end) line.eol = (*brk == '\r' && brk + 1 < end && brk[1] == '\n') ? 2 : 1;
        if constexpr (std::is_same_v<decltype(onLine(line)), bool>) {
            if (!onLine(line)) return;
        } else {
            onLine(line);
        }
        start = brk + line.eol;
    }
}

// What a line means: a section header with its name, a key with its name and the text after
// '=', or anything else (blank, comment, broken header, "=" without a key). A line without '='
// is a key with an empty value, as for the Windows functions; its `rest` is empty and points at
// the end of the line.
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
    if (eq == std::string_view::npos)
        return {Parsed::kKey, TrimRight(text), text.substr(text.size())};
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
        h ^= static_cast<unsigned char>(FoldAscii(c));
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
            visit(parsed.name, ValueOf(parsed.rest, raw.mayHoldNul));
        }
        return true;
    });
}

void IniFile::ScanSectionBlocks(std::string_view bytes, std::string_view section,
                                const std::function<void(const KeyLine&)>& visit) {
    std::size_t lineNumber = 0;
    int blocksSeen = 0;
    bool inside = false;
    ForEachLine(bytes, [&](const RawLine& raw) {
        ++lineNumber;
        const Parsed parsed = ParseLine(raw.text);
        if (parsed.kind == Parsed::kHeader) {
            inside = EqualFolded(parsed.name, section);
            if (inside) ++blocksSeen;
        } else if (parsed.kind == Parsed::kKey && inside) {
            visit(KeyLine{parsed.name, ValueOf(parsed.rest, raw.mayHoldNul), lineNumber,
                          blocksSeen == 1});
        }
    });
}

namespace {

// Gathers the output of RewriteSection so that the sink sees few large pieces: new text and
// short runs of old lines are collected, long runs go straight through. The pieces are as
// large as a file writer's buffer, so that one need not copy them again.
class PieceWriter {
public:
    explicit PieceWriter(const std::function<void(std::string_view)>& sink) : sink_(sink) {
        out_.reserve(kBuffer + kDirect);
    }
    void Copy(std::string_view run) {
        if (run.size() >= kDirect) {
            Flush();
            sink_(run);
        } else {
            Append(run);
        }
    }
    void Append(std::string_view piece) {
        out_.append(piece);
        if (out_.size() >= kBuffer) Flush();
    }
    void Put(char c) { out_.push_back(c); }
    void Flush() {
        if (!out_.empty()) sink_(out_);
        out_.clear();
    }

private:
    static constexpr std::size_t kDirect = 1 << 16;
    static constexpr std::size_t kBuffer = 1 << 20;
    const std::function<void(std::string_view)>& sink_;
    std::string out_;
};

// A value as Write stores it: quoted when it would not read back as it is otherwise. It is
// checked here, where its bytes are read anyway, rather than in a pass of its own.
void PutValue(PieceWriter& out, std::string_view section, std::string_view key,
              std::string_view value) {
    IniFile::CheckValue(section, key, value);
    const bool quote = NeedsQuotes(value);
    if (quote) out.Put('"');
    out.Append(value);
    if (quote) out.Put('"');
}

}  // namespace

void IniFile::RewriteSection(
    std::string_view bytes, std::string_view section,
    const std::function<KeyEdit(std::string_view key, std::string_view value)>& edit,
    const std::vector<NewKey>& added, const std::function<void(std::string_view)>& sink) {
    CheckSectionName(section);
    for (const NewKey& key : added) {
        CheckKeyName(key.key);
    }

    PieceWriter out(sink);
    std::size_t copied = 0;  // bytes before this offset are handed on or dropped
    const auto copyUpTo = [&](std::size_t offset) {
        out.Copy(bytes.substr(copied, offset - copied));
        copied = offset;
    };
    // Whether the last line handed on ended in a line break; a line that follows one without
    // gets CR LF first, as in WriteTo.
    bool lastHadBreak = true;
    const auto putAdded = [&] {
        if (added.empty()) return;
        if (!lastHadBreak) out.Append(kCrLf);
        constexpr std::size_t kAhead = 16;  // values usually lie scattered over the heap
        for (std::size_t i = 0; i < added.size(); ++i) {
            if (i + kAhead < added.size()) Prefetch(added[i + kAhead].value.data());
            const NewKey& key = added[i];
            out.Append(key.key);
            out.Put('=');
            PutValue(out, section, key.key, key.value);
            out.Append(kCrLf);
        }
        lastHadBreak = true;
    };

    enum { kBefore, kInside, kAfter } state = kBefore;
    std::size_t anchorEnd = 0;  // end of the block's last key line (or header): new keys go here
    bool breakAtAnchor = true;
    const auto endBlock = [&] {
        copyUpTo(anchorEnd);
        const bool saved = lastHadBreak;
        lastHadBreak = breakAtAnchor;
        putAdded();
        lastHadBreak = saved;
        state = kAfter;
    };

    ForEachLine(bytes, [&](const RawLine& raw) {
        const std::size_t lineEnd = raw.begin + raw.text.size() + raw.eol;
        const Parsed parsed = ParseLine(raw.text);
        if (parsed.kind == Parsed::kHeader) {
            if (state == kInside) {
                endBlock();
                return false;  // the rest of the file stays as it is
            }
            if (EqualFolded(parsed.name, section)) {
                state = kInside;
                anchorEnd = lineEnd;
                breakAtAnchor = raw.eol != 0;
            }
        } else if (parsed.kind == Parsed::kKey && state == kInside) {
            const std::string_view old = ValueOf(parsed.rest, raw.mayHoldNul);
            const KeyEdit change = edit(parsed.name, old);
            if (change.kind == KeyEdit::kRemove) {
                copyUpTo(raw.begin);
                copied = lineEnd;
                anchorEnd = lineEnd;
                breakAtAnchor = lastHadBreak;
                return true;
            }
            if (change.kind == KeyEdit::kSet && change.value != old) {
                // Keep the key and the blanks around '=' as they were spelled.
                const std::optional<std::size_t> valueStart = ValueStart(raw.text);
                copyUpTo(raw.begin);
                out.Append(raw.text.substr(0, valueStart.value_or(raw.text.size())));
                if (!valueStart) out.Put('=');
                PutValue(out, section, parsed.name, change.value);
                out.Append(bytes.substr(raw.begin + raw.text.size(), raw.eol));
                copied = lineEnd;
            }
            anchorEnd = lineEnd;
            breakAtAnchor = raw.eol != 0;
        }
        lastHadBreak = raw.eol != 0;
        return true;
    });

    if (state == kInside) endBlock();
    copyUpTo(bytes.size());
    if (state == kBefore && !added.empty()) {
        if (!lastHadBreak) out.Append(kCrLf);
        out.Put('[');
        out.Append(section);
        out.Put(']');
        out.Append(kCrLf);
        lastHadBreak = true;
        putAdded();
    }
    out.Flush();
}

std::string_view IniFile::Text(const Line& line) const {
    return std::string_view(Data(line), line.length);
}

std::string_view IniFile::KeyOf(const Line& line) const {
    const std::string_view text = TrimLeft(Text(line));
    return TrimRight(text.substr(0, text.find('=')));
}

std::string_view IniFile::ValueOfLine(const Line& line) const {
    const std::string_view text = Text(line);
    const std::size_t eq = text.find('=');
    return eq == std::string_view::npos ? std::string_view() : ValueOf(text.substr(eq + 1));
}

std::uint64_t IniFile::HashOf(SectionId section, std::string_view key) const {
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

std::uint32_t IniFile::FindLine(SectionId section, std::string_view key) const {
    return FindLine(section, key, HashOf(section, key));
}

std::uint32_t IniFile::FindLine(SectionId section, std::string_view key, std::uint64_t hash) const {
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

void IniFile::IndexInsert(std::uint32_t line, std::uint64_t hash) {
    if ((slotsUsed_ + 1) * 2 > slots_.size()) {
        GrowIndex();
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i] != kEmptySlot && slots_[i] != kRemovedSlot) i = (i + 1) & mask;
    if (slots_[i] == kEmptySlot) ++slotsUsed_;
    slots_[i] = Tag(hash) | (std::uint64_t{line} + 2);
}

void IniFile::IndexErase(std::uint32_t line) {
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

void IniFile::GrowIndex() {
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

std::optional<IniFile::SectionId> IniFile::FindSection(std::string_view name) const {
    // A save names the same section for every key; sections never go away, so the last
    // answer stays right.
    if (lastSectionId_ != kNone && name == lastSectionName_) return lastSectionId_;
    const auto it = sectionIds_.find(name);
    if (it == sectionIds_.end()) return std::nullopt;
    lastSectionName_.assign(name);
    lastSectionId_ = it->second;
    return it->second;
}

std::optional<std::string_view> IniFile::Find(SectionId section, std::string_view key) const {
    const std::uint32_t line = FindLine(section, key);
    if (line == kNone) return std::nullopt;
    return ValueOfLine(lines_[line]);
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

const char* IniFile::Data(const Line& line) const {
    if (!(line.flags & kInArena)) return base_.data() + line.begin;
    return chunks_[line.begin >> kChunkBits].get() + (line.begin & (kChunkSize - 1));
}

char* IniFile::ArenaAlloc(std::size_t size, std::uint32_t& address) {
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

std::uint32_t IniFile::AddArenaLine(std::string_view text, std::string_view eol,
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

void IniFile::CheckValue(std::string_view section, std::string_view key, std::string_view value) {
    if (HasLineBreakOrNul(value)) {
        throw IniValueError("The value of key " + std::string(key) + " in section [" +
                            std::string(section) +
                            "] holds a line break or a NUL character and cannot be saved");
    }
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
    CheckValue(section, key, value);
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
    out.reserve((hasBom_ ? kBom.size() : 0) + base_.size() + arenaBytes_ + kCrLf.size());
    WriteTo([&out](std::string_view piece) { out.append(piece); });
    return out;
}

void IniFile::WriteTo(const std::function<void(std::string_view)>& sink) const {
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
