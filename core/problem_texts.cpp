/*
 * Builds the Czech sentences that describe a faulty cell or an unread key. DescribeProblem chooses
 * the sentence by the kind of problem, and DescribeProblemLine puts the row and column heading
 * before it. The sentences are already UTF-8, so only the pieces quoted from the list go through
 * InUtf8; converting a finished sentence again would garble its accents. DescribeUnreadKeyLine
 * works without a table or an encoding.
 */
#include "core/problem_texts.h"

#include "core/cp1250.h"

namespace lomtrak {

namespace {

// Text of the list, in `encoding`, as UTF-8. CP1250 always converts (a byte that stands for no
// character shows as U+FFFD); UTF-8 cells are UTF-8 already.
std::string InUtf8(std::string_view text, TextEncoding encoding) {
    return encoding == TextEncoding::kCp1250 ? Cp1250ToUtf8(text) : std::string(text);
}

// Where char is signed, a CP1250 letter such as 0xE1 is negative and would pass for a control
// character without the cast.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

std::string Quoted(char c, TextEncoding cells) {
    return "„" + InUtf8(std::string_view(&c, 1), cells) + "“";
}

std::string CharacterText(char c, TextEncoding cells) {
    // A control character has no visible shape, so its code is shown instead; a tab gives "kód 9".
    if (IsControl(c))
        return "řídicí znak (kód " + std::to_string(static_cast<unsigned char>(c)) + ")";
    return "znak " + Quoted(c, cells);
}

std::string LettersText(std::string_view letters, TextEncoding cells) {
    // Noun and verb must agree in number, so the count is tested here and again for the ending.
    // For "xq" the result starts "písmena „x“, „q“ neoznačují".
    std::string text = letters.size() == 1 ? "písmeno " : "písmena ";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (i > 0) text += ", ";
        text += Quoted(letters[i], cells);
    }
    text += letters.size() == 1
                ? " neoznačuje žádnou zkratku a zkopíruje se, jak stojí (text patří do uvozovek)."
                : " neoznačují žádnou zkratku a zkopírují se, jak stojí (text patří do uvozovek).";
    return text;
}

}  // namespace

std::string DescribeProblem(const CellProblem& problem, TextEncoding cells) {
    switch (problem.kind) {
        case ProblemKind::kNameEndsList:
            return "chybí název; příští načtení seznamu zde skončí a tento řádek ani další "
                   "nenačte.";
        case ProblemKind::kNameRepeated:
            return "stejný název má více řádků (počet: " + std::to_string(problem.count) + ").";
        case ProblemKind::kPathNotAbsolute:
            return "cesta není webová adresa (http, https, ftp, file) ani úplná cesta "
                   "(C:\\..., \\\\server\\sdílená složka\\..., /...).";
        case ProblemKind::kPathWithoutHost:
            return "webové adrese chybí server (http://server/...).";
        case ProblemKind::kPathInvalidAddress:
            return "webová adresa není platná: server smí obsahovat jen písmena, číslice, „-“, "
                   "„_“ a tečky a port musí být číslo od 1 do 65535.";
        case ProblemKind::kPathBadCharacter:
            // front() needs a non-empty detail, so whoever reports this kind must supply the
            // character.
            return "cesta obsahuje " + CharacterText(problem.detail.front(), cells) +
                   ", který cesta mít nemůže.";
        case ProblemKind::kFormatStrayLetter:
            return "formát: " + LettersText(problem.detail, cells);
        case ProblemKind::kFormatEmpty:
            return "formát dává prázdný text.";
        case ProblemKind::kNone:
            break;
    }
    // Reached for kNone, which gives an empty text.
    return {};
}

std::string DescribeProblemLine(const CellProblem& problem, const EntryTable& table) {
    // The heading and the cell's characters come from the same table, so one encoding serves both.
    const TextEncoding cells = table.Encoding().Text();
    return "Řádek " + std::to_string(problem.row) + ", " +
           InUtf8(table.Cell(problem.col, 0), cells) + ": " + DescribeProblem(problem, cells);
}

std::string DescribeUnreadKeyLine(const UnreadKey& key) {
    // The key is ASCII, the same in every encoding.
    std::string line = "Soubor, řádek " + std::to_string(key.line) + ": klíč " + key.key;
    // What key.detail means depends on the reason: an entry count, a line number, or nothing that
    // is used here.
    switch (key.reason) {
        case UnreadKey::Reason::kAfterListEnd:
            // The detail is one less than the number of the nameless entry: with 2 the text says
            // the list ends before entry 3.
            line += " se nenačte, seznam končí před položkou " + std::to_string(key.detail + 1) +
                    " (chybí její název).";
            break;
        case UnreadKey::Reason::kNotEntryKey:
            line += " nepatří žádné položce (číslo se píše bez úvodních nul a mezer, např. 1N).";
            break;
        case UnreadKey::Reason::kDuplicate:
            // Here the detail is the line of the key that is read, and it is printed unchanged.
            line += " je v oddílu [Main] už na řádku " + std::to_string(key.detail) +
                    "; načte se jen ten.";
            break;
        case UnreadKey::Reason::kLaterSection:
            line += " stojí v dalším oddílu [Main], který se nenačítá.";
            break;
    }
    return line;
}

}  // namespace lomtrak
