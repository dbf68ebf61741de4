#include "core/ini_file.h"

#include <cassert>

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
// large as those a file writer takes straight through, so that it need not copy them again.
class PieceWriter {
public:
    // The buffer grows as the pieces come, so a small file never asks for the whole of it.
    explicit PieceWriter(const std::function<void(std::string_view)>& sink) : sink_(sink) {}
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
    static constexpr std::size_t kBuffer = 1 << 16;
    const std::function<void(std::string_view)>& sink_;
    std::string out_;
};

// A value as Write stores it: quoted when it would not read back as it is otherwise. The
// caller has checked it (RewriteSection).
void PutValue(PieceWriter& out, std::string_view value) {
    assert(IniFile::CanHoldValue(value));
    const bool quote = NeedsQuotes(value);
    if (quote) out.Put('"');
    out.Append(value);
    if (quote) out.Put('"');
}

// One RewriteSection: the walk over the lines, with the block of the section as its state.
// Old bytes are handed on in runs up to where something changes.
class SectionRewriter {
public:
    using Edit = std::function<IniFile::KeyEdit(std::string_view, std::string_view)>;

    SectionRewriter(std::string_view bytes, std::string_view section, const Edit& edit,
                    const std::vector<IniFile::NewKey>& added,
                    const std::function<void(std::string_view)>& sink)
        : bytes_(bytes), section_(section), edit_(edit), added_(added), out_(sink) {}

    void Run() {
        ForEachLine(bytes_, [this](const RawLine& raw) { return OnLine(raw); });
        if (state_ == kInside) EndBlock();
        CopyUpTo(bytes_.size());
        if (state_ == kBefore && !added_.empty()) PutSection();
        out_.Flush();
    }

private:
    // False once the block has ended: the rest of the file stays as it is.
    bool OnLine(const RawLine& raw) {
        const Parsed parsed = ParseLine(raw.text);
        if (parsed.kind == Parsed::kHeader) {
            if (state_ == kInside) {
                EndBlock();
                return false;
            }
            if (EqualFolded(parsed.name, section_)) {
                state_ = kInside;
                MoveAnchor(raw);
            }
        } else if (parsed.kind == Parsed::kKey && state_ == kInside) {
            const std::string_view old = ValueOf(parsed.rest, raw.mayHoldNul);
            const IniFile::KeyEdit change = edit_(parsed.name, old);
            if (change.kind == IniFile::KeyEdit::kRemove) {
                DropLine(raw);
                return true;
            }
            if (change.kind == IniFile::KeyEdit::kSet && change.value != old) {
                ReplaceValue(raw, change.value);
            }
            MoveAnchor(raw);
        }
        lastHadBreak_ = raw.eol != 0;
        return true;
    }

    static std::size_t EndOf(const RawLine& raw) { return raw.begin + raw.text.size() + raw.eol; }

    void CopyUpTo(std::size_t offset) {
        out_.Copy(bytes_.substr(copied_, offset - copied_));
        copied_ = offset;
    }

    // New keys go after this line, the block's last key line or its header so far.
    void MoveAnchor(const RawLine& raw) {
        anchorEnd_ = EndOf(raw);
        breakAtAnchor_ = raw.eol != 0;
    }

    // The anchor moves to the end of a dropped line but keeps the break of the line before.
    void DropLine(const RawLine& raw) {
        CopyUpTo(raw.begin);
        copied_ = EndOf(raw);
        anchorEnd_ = copied_;
        breakAtAnchor_ = lastHadBreak_;
    }

    // Keeps the key and the blanks around '=' as they were spelled, and the line's break.
    void ReplaceValue(const RawLine& raw, std::string_view value) {
        const std::optional<std::size_t> valueStart = ValueStart(raw.text);
        CopyUpTo(raw.begin);
        out_.Append(raw.text.substr(0, valueStart.value_or(raw.text.size())));
        if (!valueStart) out_.Put('=');
        PutValue(out_, value);
        out_.Append(bytes_.substr(raw.begin + raw.text.size(), raw.eol));
        copied_ = EndOf(raw);
    }

    void EndBlock() {
        CopyUpTo(anchorEnd_);
        PutAdded(breakAtAnchor_);
        state_ = kAfter;
    }

    // The section was not in the file: it goes at the end, with the added keys.
    void PutSection() {
        if (!lastHadBreak_) out_.Append(kCrLf);
        out_.Put('[');
        out_.Append(section_);
        out_.Put(']');
        out_.Append(kCrLf);
        PutAdded(true);
    }

    // `afterBreak`: whether the line before ended in a line break; if not, CR LF comes first.
    void PutAdded(bool afterBreak) {
        if (added_.empty()) return;
        if (!afterBreak) out_.Append(kCrLf);
        constexpr std::size_t kAhead = 16;  // values usually lie scattered over the heap
        for (std::size_t i = 0; i < added_.size(); ++i) {
            if (i + kAhead < added_.size()) Prefetch(added_[i + kAhead].value.data());
            const IniFile::NewKey& key = added_[i];
            out_.Append(key.key);
            out_.Put('=');
            PutValue(out_, key.value);
            out_.Append(kCrLf);
        }
    }

    const std::string_view bytes_;
    const std::string_view section_;
    const Edit& edit_;
    const std::vector<IniFile::NewKey>& added_;
    PieceWriter out_;

    enum { kBefore, kInside, kAfter } state_ = kBefore;
    std::size_t copied_ = 0;     // bytes before this offset are handed on or dropped
    bool lastHadBreak_ = true;   // whether the last line handed on ended in a line break
    std::size_t anchorEnd_ = 0;  // where new keys go
    bool breakAtAnchor_ = true;  // whether the line before anchorEnd_ ended in a line break
};

}  // namespace

void IniFile::RewriteSection(
    std::string_view bytes, std::string_view section,
    const std::function<KeyEdit(std::string_view key, std::string_view value)>& edit,
    const std::vector<NewKey>& added, const std::function<void(std::string_view)>& sink) {
    CheckSectionName(section);
    for (const NewKey& key : added) {
        CheckKeyName(key.key);
    }
    SectionRewriter(bytes, section, edit, added, sink).Run();
}

bool IniFile::CanHoldValue(std::string_view value) { return !bytes::HasLineBreakOrNul(value); }

void IniFile::CheckValue(std::string_view section, std::string_view key, std::string_view value) {
    if (!CanHoldValue(value)) {
        throw IniValueError("The value of key " + std::string(key) + " in section [" +
                            std::string(section) +
                            "] holds a line break or a NUL character and cannot be saved");
    }
}

}  // namespace lomtrak
