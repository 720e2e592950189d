#pragma once

#include <QString>
#include <QTime>

namespace practice {

// "hh:mm:ss" of a time of day, the form the clock compares tick by tick.
QString time_of_day_text(const QTime& time);

// "hh:mm:ss" of a count of seconds; hours grow past two digits if they must.
QString elapsed_text(qint64 seconds);

// The clock of a pass: one second is added for every observed change of the wall-clock second,
// however long ago the previous tick was, so a changed system time or a stopped timer never
// makes it jump.
class ElapsedClock {
public:
    static constexpr qint64 limit_hours = 100;

    void start(const QString& now_text) {
        elapsed_ = 0;
        last_ = now_text;
    }
    // True when a second was added.
    bool tick(const QString& now_text);
    qint64 elapsed() const { return elapsed_; }
    bool time_is_up() const { return elapsed_ / 3600 >= limit_hours; }

private:
    qint64 elapsed_ = 0;
    QString last_;
};

}  // namespace practice
