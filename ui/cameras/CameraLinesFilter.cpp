/*
 * Sorts and filters the camera lines for a view, as a proxy over CameraLines. The filter reads
 * each line's state directly, while the ordering mixes that state with cell data fetched through
 * the source model. Ties fall back to the source row, so distinct rows never compare equal.
 */
#include "ui/cameras/CameraLinesFilter.h"

#include <QCollator>

namespace lomtrak::ui {

namespace {

using State = CameraLines::State;

// The order of Stav: what needs the user's eye first.
int StateRank(State state) {
    // Takes all four problem states first, so of the cases below that break only Skipped reaches
    // the final 3.
    if (CameraLines::IsProblem(state)) return 0;
    switch (state) {
        case State::Waiting:
            return 1;
        case State::Answers:
            return 2;
        case State::Skipped:
        case State::Unreachable:
        case State::Frozen:
        case State::Stale:
        case State::Placeholder:
            break;
    }
    return 3;
}

const QCollator& Czech() {
    static const QCollator collator = [] {
        QCollator czech{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
        // Digit runs compare as numbers: "Kamera 2" sorts before "Kamera 10".
        czech.setNumericMode(true);
        return czech;
    }();
    return collator;
}

}  // namespace

CameraLinesFilter::CameraLinesFilter(CameraLines& lines, QObject* parent)
    : QSortFilterProxyModel(parent), lines_(lines) {
    setSourceModel(&lines);
    // Rows are filtered and sorted again as the source reports changed data, so a line moves when
    // its result arrives.
    setDynamicSortFilter(true);
}

void CameraLinesFilter::setShow(Show show) {
    if (show == show_) return;
    show_ = show;
    invalidateRowsFilter();
}

bool CameraLinesFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (show_ == Show::All) return true;
    const State state = lines_.line(sourceRow + 1).state;
    return show_ == Show::Problems ? CameraLines::IsProblem(state) : state == State::Answers;
}

bool CameraLinesFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const CameraLines::Line& a = lines_.line(left.row() + 1);
    const CameraLines::Line& b = lines_.line(right.row() + 1);
    const auto byName = [&] {
        const int order =
            Czech().compare(left.siblingAtColumn(CameraLines::kNameColumn).data().toString(),
                            right.siblingAtColumn(CameraLines::kNameColumn).data().toString());
        return order != 0 ? order < 0 : left.row() < right.row();
    };
    switch (left.column()) {
        case CameraLines::kRowColumn:
            return left.row() < right.row();
        case CameraLines::kStatusColumn:
            if (StateRank(a.state) != StateRank(b.state)) {
                return StateRank(a.state) < StateRank(b.state);
            }
            return byName();
        case CameraLines::kChangeColumn:
        case CameraLines::kLastOkColumn:
        case CameraLines::kAvailabilityColumn: {
            // Compares raw values, not the displayed text; a cell with no value converts to 0 and
            // comes first in ascending order.
            const qint64 x = left.data(CameraLines::kSortRole).toLongLong();
            const qint64 y = right.data(CameraLines::kSortRole).toLongLong();
            return x != y ? x < y : left.row() < right.row();
        }
        case CameraLines::kNameColumn:
            return byName();
        default:
            break;
    }
    const int order = Czech().compare(left.data().toString(), right.data().toString());
    return order != 0 ? order < 0 : left.row() < right.row();
}

}  // namespace lomtrak::ui
