/*
 * Searches 32-bit character text with QRegularExpression, which works on UTF-16, and reports
 * positions in characters. Find and MatchWhole convert the text, run their own form of the pattern
 * and pass the result to Take, which maps the offsets back. With an invalid pattern they find
 * nothing, and error() has the message.
 */
#include "ui/replace/RegexMatcher.h"

#include <vector>

namespace lomtrak::ui {

namespace {

QRegularExpression::PatternOptions OptionsFor(bool matchCase) {
    // Without Unicode properties \w and \b know only ASCII letters, and "ř" would not count as
    // part of a word.
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!matchCase) options |= QRegularExpression::CaseInsensitiveOption;
    return options;
}

QString Utf16(std::u32string_view text) {
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

// Where each UTF-16 unit of `text` falls in its characters.
std::vector<std::size_t> CharacterAt(const QString& utf16) {
    // One entry more than there are units, because a match may end behind the last one. For "a",
    // U+1F600, "b" the map is 0, 1, 1, 2, 3: both halves of the pair share index 1.
    std::vector<std::size_t> at(static_cast<std::size_t>(utf16.size()) + 1);
    std::size_t character = 0;
    for (qsizetype i = 0; i < utf16.size(); ++i) {
        at[static_cast<std::size_t>(i)] = character;
        if (!utf16.at(i).isHighSurrogate()) ++character;
    }
    at[static_cast<std::size_t>(utf16.size())] = character;
    return at;
}

}  // namespace

// The whole match needs its own anchored pattern: searching "ab" for "a|ab" stops at "a", while
// the anchored form goes on to take "ab".
RegexMatcher::RegexMatcher(const QString& pattern, bool matchCase)
    : expression_(pattern, OptionsFor(matchCase)),
      whole_(QRegularExpression::anchoredPattern(pattern), OptionsFor(matchCase)) {
    expression_.optimize();
}

QString RegexMatcher::error() const {
    if (expression_.isValid()) return QString();
    // The offset counts from 0 and the message from 1, so offset 3 is shown as 4.
    return QStringLiteral("Regulární výraz nelze použít: %1 (znak %2). Nic nebylo nahrazeno.")
        .arg(expression_.errorString())
        .arg(expression_.patternErrorOffset() + 1);
}

std::optional<TextMatch> RegexMatcher::Take(const QRegularExpressionMatch& match,
                                            std::u32string_view text, const QString& utf16) const {
    if (!match.hasMatch()) return std::nullopt;
    // Characters outside the BMP take two units: map back to characters where there are any.
    const bool simple = static_cast<std::size_t>(utf16.size()) == text.size();
    const std::vector<std::size_t> at = simple ? std::vector<std::size_t>() : CharacterAt(utf16);
    const auto character = [&](qsizetype unit) {
        return simple ? static_cast<std::size_t>(unit) : at[static_cast<std::size_t>(unit)];
    };
    TextMatch taken;
    taken.begin = character(match.capturedStart());
    taken.end = character(match.capturedEnd());
    // Group 1 lands at index 0. For "(a)|(b)" on "b", group 1 took no part and is stored as an
    // npos pair to keep group 2 in its place; on "a" the list ends after group 1.
    for (int group = 1; group <= match.lastCapturedIndex(); ++group) {
        if (match.capturedStart(group) < 0) {
            taken.groups.emplace_back(std::u32string::npos, std::u32string::npos);
        } else {
            taken.groups.emplace_back(character(match.capturedStart(group)),
                                      character(match.capturedEnd(group)));
        }
    }
    return taken;
}

std::optional<TextMatch> RegexMatcher::Find(std::u32string_view text, std::size_t from) const {
    // `from` may equal the length, so that an empty match at the very end can be found.
    if (!expression_.isValid() || from > text.size()) return std::nullopt;
    const QString utf16 = Utf16(text);
    qsizetype offset = static_cast<qsizetype>(from);
    if (static_cast<std::size_t>(utf16.size()) != text.size()) {
        // The converted prefix gives the offset in units: with U+1F600 as the first character,
        // `from` 1 becomes 2.
        offset = Utf16(text.substr(0, from)).size();
    }
    // The full text is passed with an offset instead of being cut, so lookbehind and \b still see
    // what stands before `from`.
    return Take(expression_.match(utf16, offset), text, utf16);
}

std::optional<TextMatch> RegexMatcher::MatchWhole(std::u32string_view text) const {
    if (!whole_.isValid()) return std::nullopt;
    const QString utf16 = Utf16(text);
    return Take(whole_.match(utf16), text, utf16);
}

}  // namespace lomtrak::ui
