#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>

namespace lomtrak::ui {

// The rhythm of Sledovat: each check that began is due again one interval after it began. The
// checks begin in time order, so they wait in one queue in that order under one timer, which
// always waits for the oldest: constant cost per line however long the list.
class CameraWatch : public QObject {
    Q_OBJECT

public:
    explicit CameraWatch(QObject* parent = nullptr);

    // While watching, every check recorded is told as due an interval after it began; checks
    // keep being recorded while not watching, so that turning the watch on finds those due.
    void setWatching(bool watching);
    bool watching() const { return watching_; }
    // The interval in units of unitMs (seconds unless a test says otherwise).
    void setInterval(int units);
    void setUnitMs(int unitMs);
    qint64 intervalMs() const { return qint64(units_) * unitMs_; }

    // Check `id` began now (or ended now without reaching a server).
    void began(quint64 id);
    // Forgets every check recorded.
    void clear();
    qsizetype recorded() const { return static_cast<qsizetype>(began_.size()); }

signals:
    // Check `id` began an interval ago. Told once; a check that is to go on being watched is
    // recorded again when it begins.
    void due(quint64 id);

private:
    struct Began {
        qint64 atMs;
        quint64 id;
    };
    void arm();
    void fire();

    std::deque<Began> began_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool watching_ = false;
    int units_ = 60;
    int unitMs_ = 1000;
};

}  // namespace lomtrak::ui
