#include "core/ini_file.h"

#include "core/ini_syntax.h"
#include "core/prefetch.h"

namespace lomtrak {

using namespace ini;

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
    // gets CR LF first.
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

void IniFile::CheckValue(std::string_view section, std::string_view key, std::string_view value) {
    if (bytes::HasLineBreakOrNul(value)) {
        throw IniValueError("The value of key " + std::string(key) + " in section [" +
                            std::string(section) +
                            "] holds a line break or a NUL character and cannot be saved");
    }
}

}  // namespace lomtrak
