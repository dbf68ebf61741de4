// Any bytes as an INI file: parsing ends, the bytes come back unchanged, the quick section scan
// agrees with the parsed file, a written value reads back (also after a fresh parse), and every
// line the write did not touch keeps its bytes. Values never read with a NUL in them: they end
// at the first one.
//
// Input layout, so that seed files stay whole INI files at the front:
//   <file bytes> <value: n bytes> <n> <mode>
// The last byte picks the section and key to write, the byte before it the value's length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/ini_file.h"
#include "tests/ini_document.h"

namespace {

using lomtrak::IniDocument;
using lomtrak::IniFile;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "ini_fuzz: check failed: %s\n", what);
    std::abort();
}

#define CHECK(cond)               \
    do {                          \
        if (!(cond)) Fail(#cond); \
    } while (false)

struct Line {
    std::string_view text;
    std::string_view eol;
};

// An independent reading of the line rules: CR LF, a lone LF and a lone CR each end a line.
std::vector<Line> SplitLines(std::string_view bytes) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t i = pos;
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') ++i;
        std::size_t eol = 0;
        if (i < bytes.size())
            eol = (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        lines.push_back({bytes.substr(pos, i - pos), bytes.substr(i, eol)});
        pos = i + eol;
    }
    return lines;
}

// White space of the C locale; a line never holds CR or LF.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Key names match without regard to the case of A to Z only.
std::string Folded(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view WithoutBom(std::string_view bytes) {
    return bytes.substr(0, 3) == kBom ? bytes.substr(3) : bytes;
}

// The write may replace one line and may add up to two (a section header and the key); every
// other line keeps its text and its break. The old last line may gain a break when lines are
// added after it.
void CheckOnlyWrittenLinesChanged(std::string_view before, std::string_view after,
                                  bool keyExisted) {
    CHECK((before.substr(0, 3) == kBom) == (after.substr(0, 3) == kBom));
    const std::vector<Line> old = SplitLines(WithoutBom(before));
    const std::vector<Line> now = SplitLines(WithoutBom(after));
    const auto same = [&](std::size_t o, std::size_t n) {
        if (old[o].text != now[n].text) return false;
        if (old[o].eol == now[n].eol) return true;
        return o + 1 == old.size() && old[o].eol.empty();
    };
    const std::size_t common = std::min(old.size(), now.size());
    std::size_t prefix = 0;
    while (prefix < common && same(prefix, prefix)) ++prefix;
    std::size_t suffix = 0;
    while (prefix + suffix < common && same(old.size() - 1 - suffix, now.size() - 1 - suffix)) {
        ++suffix;
    }
    const std::size_t oldChanged = old.size() - prefix - suffix;
    const std::size_t newChanged = now.size() - prefix - suffix;
    CHECK(oldChanged <= 1);
    CHECK(newChanged <= (keyExisted ? 1u : 2u));
    if (keyExisted) CHECK(oldChanged == newChanged);
}

// The section and key to write: fixed names of the data file, or a key line of the file itself
// so that replacing in place is explored as much as adding.
void PickTarget(std::string_view file, std::uint8_t mode, std::string& section, std::string& key) {
    static constexpr std::string_view kSections[] = {"Main", "mAIN", "Other", "[x"};
    static constexpr std::string_view kKeys[] = {"1N", "2c", "10T", "key", "a b", "01N"};
    section = kSections[mode & 3];
    key = kKeys[(mode >> 2) % 6];
    if ((mode & 0x80) == 0) return;

    std::size_t wanted = (mode >> 2) & 0x1F;
    std::string_view current;
    for (const Line& line : SplitLines(WithoutBom(file))) {
        const std::string_view text = Trim(line.text);
        if (!text.empty() && text.front() == '[') {
            const std::size_t close = text.find(']');
            if (close != std::string_view::npos) current = Trim(text.substr(1, close - 1));
            continue;
        }
        // A line without '=' is a key with an empty value.
        if (text.empty() || text.front() == ';' || text.front() == '[' || current.empty()) {
            continue;
        }
        section = current;
        key = Trim(text.substr(0, text.find('=')));
        if (wanted-- == 0) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::uint8_t mode = 0;
    std::string_view value;
    if (input.size() >= 2) {
        mode = static_cast<std::uint8_t>(input.back());
        const std::size_t length = static_cast<std::uint8_t>(input[input.size() - 2]) % 48;
        input.remove_suffix(2);
        const std::size_t take = std::min(length, input.size());
        value = input.substr(input.size() - take);
        input.remove_suffix(take);
    }
    const std::string file(input);

    IniDocument ini(file);
    CHECK(ini.Bytes() == file);
    std::string streamed;
    ini.WriteTo([&streamed](std::string_view piece) { streamed.append(piece); });
    CHECK(streamed == file);

    std::string section, key;
    PickTarget(file, mode, section, key);
    // The quick scan that loads use must agree with the parsed file on every key it visits
    // first (later duplicates are visited too but never read).
    std::unordered_set<std::string> visited;
    IniFile::ScanSection(file, section, [&](std::string_view k, std::string_view v) {
        CHECK(v.find('\0') == std::string_view::npos);
        if (visited.insert(Folded(k)).second) CHECK(ini.Find(section, k) == v);
    });

    const std::optional<std::string_view> found = ini.Find(section, key);
    const std::optional<std::string> before =
        found ? std::optional<std::string>(*found) : std::nullopt;

    try {
        ini.Write(section, key, value);
    } catch (const lomtrak::IniValueError&) {
        CHECK(value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos);
        CHECK(!ini.IsModified() && ini.Bytes() == file);
        return 0;
    } catch (const std::invalid_argument&) {
        CHECK(!ini.IsModified() && ini.Bytes() == file);
        return 0;
    }

    CHECK(ini.Find(section, key) == value);
    const std::string written = ini.Bytes();
    if (before == value) CHECK(written == file);
    CheckOnlyWrittenLinesChanged(file, written, before.has_value());

    IniDocument reread(written);
    CHECK(reread.Find(section, key) == value);
    CHECK(reread.Bytes() == written);

    // A removed key is gone for good, duplicates included, also after a fresh parse.
    CHECK(reread.Remove(section, key));
    CHECK(!reread.Find(section, key));
    CHECK(!IniDocument(reread.Bytes()).Find(section, key));
    return 0;
}
