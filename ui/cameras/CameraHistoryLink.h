#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <string_view>

#include "ui/modules/CameraHistory.h"
#include "ui/modules/CameraOutcome.h"

class QTimer;

namespace lomtrak::ui {

class CameraLines;
class TextCodec;

// Between the camera window's lines and the camera history: records every outcome of a line,
// reads the history's rows back for the lines' columns "Naposledy OK", "Dostupnost" and the
// 24-hour strip, and keeps the user's placeholder marks. Rows are kept by the entry's path as
// its cell holds it, the history's own key, so a moved line keeps its row and a line whose path
// changed shows nothing until its first answer. Reads are gathered: the outcomes of a moment are
// read back in one read of the history.
class CameraHistoryLink : public QObject {
    Q_OBJECT

public:
    // Milliseconds since 1970 UTC.
    using Now = std::function<qint64()>;

    // `lines` and `codec` must outlive the link; it sets itself as the lines' history.
    CameraHistoryLink(CameraLines& lines, const TextCodec& codec, QObject* parent = nullptr);
    ~CameraHistoryLink() override;

    // `history` (none: nothing is kept or shown) must outlive the link; `now` gives the
    // records' times (the system clock when empty).
    void setHistory(CameraHistory* history, Now now);
    bool keeps() const { return history_ != nullptr; }

    // Hands line `id`'s outcome to the lines and records it as they judged it (fresh, frozen,
    // stale, a placeholder …), when that line still waits for it. A picture the user marked is
    // made known to the lines first, so that they judge it "Zástupný obrázek: označený".
    void take(quint64 id, const CameraOutcome& outcome);
    // Reads every line's row anew, in one read.
    void readAll();

    // What row `row`'s cell of `column` shows under `role`, for CameraLines::data.
    QVariant data(int row, int column, int role) const;
    // Row `row`'s history as last read; empty before.
    CameraHistoryRow rowOf(int row) const;

    // The picture row `row` answered with last; empty without one.
    QByteArray pictureOf(int row) const;
    bool isMarked(const QByteArray& pictureHash) const;
    void mark(const QByteArray& pictureHash);
    void unmark(const QByteArray& pictureHash);

    // The entry's path of row `row`, as the history knows it.
    QString addressOf(int row) const;

signals:
    // Rows read from the history were laid over the lines.
    void rowsRead();

private:
    struct Asked {
        quint64 id;  // the line's check that asked, to find its row when the answer comes
        QString address;
    };
    void record(int row, const CameraOutcome& outcome);
    void readAsked();
    void readDone(const QList<Asked>& asked, const QList<CameraHistoryRow>& rows);
    qint64 now() const;

    CameraLines& lines_;
    const TextCodec& codec_;
    CameraHistory* history_ = nullptr;
    Now now_;
    QHash<QString, CameraHistoryRow> rows_;
    QHash<QString, QByteArray> pictures_;  // the last picture of each path
    QList<Asked> asked_;
    QTimer* readTimer_;
};

}  // namespace lomtrak::ui
