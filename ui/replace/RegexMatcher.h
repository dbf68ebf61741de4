#pragma once

#include <QRegularExpression>
#include <QString>

#include "core/text_replace.h"

namespace lomtrak::ui {

// The regular expression matcher of Nahradit (core/text_replace.h) on QRegularExpression:
// Perl's syntax with Unicode letter case, which std::regex lacks outside ASCII; measured in
// bench/history_bench against the plain matcher.
class RegexMatcher : public TextMatcher {
public:
    RegexMatcher(const QString& pattern, bool matchCase);

    // Why the pattern is no regular expression, in Czech; empty when it is one.
    QString error() const;

    std::optional<TextMatch> Find(std::u32string_view text, std::size_t from) const override;
    std::optional<TextMatch> MatchWhole(std::u32string_view text) const override;

private:
    std::optional<TextMatch> Take(const QRegularExpressionMatch& match, std::u32string_view text,
                                  const QString& utf16) const;

    QRegularExpression expression_;
    QRegularExpression whole_;
};

}  // namespace lomtrak::ui
