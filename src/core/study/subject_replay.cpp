#include "core/study/subject_replay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace study {

namespace {

constexpr double epsilon = 1e-6;
// Changes whenever what to_bytes writes changes: older bytes are then not read but replayed anew.
constexpr quint32 bytes_version = 2;
// The guessing and first-answer chances do not depend on the day.
constexpr qint64 any_day = 0;

}  // namespace

double chance_of_right(const MemoryModel& model, const QuestionMemory* memory, int choice_count,
                       const FirstAnswers& first_answers, qint64 day) {
    const double guess = 1.0 / std::max(choice_count, 1);
    if (!memory || memory->reviews == 0) {
        return first_answers.answers > 0 ? double(first_answers.right) / first_answers.answers : guess;
    }
    const double recall =
        model.retrievability(double(std::max<qint64>(0, day - memory->last_day)), memory->state.stability);
    return recall + (1 - recall) * guess;
}

SubjectReplay::SubjectReplay(const std::vector<QuestionFacts>& questions, const MemoryModel& model, qint64 keep_from)
    : model_(&model), keep_from_(keep_from), in_subject_(int(questions.size())) {
    slots_.reserve(questions.size());
    for (const QuestionFacts& q : questions) {
        slot_of_.insert(q.question_id, int(slots_.size()));
        slots_.push_back({q, {}, {}});
    }
}

void SubjectReplay::answer(const RecordedAnswer& a) {
    int index = slot_of_.value(a.question_id, -1);
    if (index < 0) {
        // A question the subject no longer deals: remembered, never part of a paper.
        index = int(slots_.size());
        slot_of_.insert(a.question_id, index);
        slots_.push_back({{a.question_id, 4, false}, {}, {}});
    }
    // Days closed before are closed no longer from this answer's day on (the clock was set back).
    closed_days_.erase(closed_days_.lower_bound(a.day), closed_days_.end());
    if (latest_day_ && a.day > *latest_day_) {
        // The days up to this answer's have ended as the record now stands.
        for (qint64 d = std::max(*latest_day_, keep_from_); d < a.day; ++d) {
            if (!closed_days_.contains(d)) {
                closed_days_[d] = expected_score_on(d);
            }
        }
    }
    if (!first_day_) {
        first_day_ = a.day;
    }
    latest_day_ = latest_day_ ? std::max(*latest_day_, a.day) : a.day;

    Slot& slot = slots_[size_t(index)];
    const bool seen = slot.memory.reviews > 0;
    if (!seen || slot.memory.last_day < a.day) {
        predict(seen ? &slot.memory : nullptr, slot.facts.choice_count, a);
    }
    if (!seen) {
        first_answers_.add(a.right);
    }
    slot.memory.add(*model_, {a.day, a.right ? Grade::good : Grade::again});
    ++answers_;
    last_ = a;
    if (index < in_subject_) {
        QuestionTally& tally = slot.tally;
        ++tally.answered;
        tally.wrong += a.right ? 0 : 1;
        tally.latest_right = a.right;
        tally.last_at = a.at;
        DayTally& day = days_[a.day];
        ++day.answered;
        day.right += a.right ? 1 : 0;
    }
}

double SubjectReplay::chance_of(const Slot& slot, qint64 day) const {
    return chance_of_right(*model_, slot.memory.reviews > 0 ? &slot.memory : nullptr, slot.facts.choice_count,
                           first_answers_, day);
}

std::vector<double> SubjectReplay::chances_on(qint64 day) const {
    std::vector<double> chances;
    chances.reserve(slots_.size());
    for (const Slot& slot : slots_) {
        if (slot.facts.answerable) {
            chances.push_back(chance_of(slot, day));
        }
    }
    return chances;
}

double SubjectReplay::expected_score_on(qint64 day) const {
    double sum = 0;
    int count = 0;
    for (const Slot& slot : slots_) {
        if (slot.facts.answerable) {
            sum += chance_of(slot, day);
            ++count;
        }
    }
    return count == 0 ? 0.0 : 100.0 * sum / count;
}

int SubjectReplay::close_days_before(qint64 today) {
    if (!latest_day_) {
        return 0;
    }
    int closed = 0;
    for (qint64 d = std::max(*latest_day_, keep_from_); d < today; ++d) {
        if (closed_days_.emplace(d, 0.0).second) {
            closed_days_[d] = expected_score_on(d);
            ++closed;
        }
    }
    return closed;
}

double SubjectReplay::expected_score_at_end_of(qint64 day) const {
    if (!first_day_ || day < *first_day_) {
        // Nothing answered yet: every question is a guess.
        double sum = 0;
        int count = 0;
        for (const Slot& slot : slots_) {
            if (slot.facts.answerable) {
                sum += chance_of_right(*model_, nullptr, slot.facts.choice_count, FirstAnswers{}, any_day);
                ++count;
            }
        }
        return count == 0 ? 0.0 : 100.0 * sum / count;
    }
    if (const auto closed = closed_days_.find(day); closed != closed_days_.end()) {
        return closed->second;
    }
    return expected_score_on(day);
}

Calibration SubjectReplay::calibration() const {
    Calibration c;
    c.predicted = predicted_;
    if (predicted_ == 0) {
        return c;
    }
    c.mean_chance = chance_sum_ / predicted_;
    c.actual_rate = double(right_) / predicted_;
    c.log_loss = loss_sum_ / predicted_;
    const double rate = std::clamp(c.actual_rate, epsilon, 1 - epsilon);
    c.constant_log_loss = -(c.actual_rate * std::log(rate) + (1 - c.actual_rate) * std::log(1 - rate));
    return c;
}

QHash<qint64, QuestionMemory> SubjectReplay::memories() const {
    QHash<qint64, QuestionMemory> answered;
    answered.reserve(qsizetype(std::count_if(slots_.begin(), slots_.end(),
                                             [](const Slot& s) { return s.memory.reviews > 0; })));
    for (const Slot& slot : slots_) {
        if (slot.memory.reviews > 0) {
            answered.insert(slot.facts.question_id, slot.memory);
        }
    }
    return answered;
}

QHash<qint64, QuestionTally> SubjectReplay::tallies() const {
    QHash<qint64, QuestionTally> answered;
    answered.reserve(qsizetype(std::count_if(slots_.begin(), slots_.begin() + in_subject_,
                                             [](const Slot& s) { return s.tally.answered > 0; })));
    for (int i = 0; i < in_subject_; ++i) {
        const Slot& slot = slots_[size_t(i)];
        if (slot.tally.answered > 0) {
            answered.insert(slot.facts.question_id, slot.tally);
        }
    }
    return answered;
}

// The first answer of a question on a day, foretold from what came before it.
void SubjectReplay::predict(const QuestionMemory* memory, int choice_count, const RecordedAnswer& a) {
    const double chance =
        std::clamp(chance_of_right(*model_, memory, choice_count, first_answers_, a.day), epsilon, 1 - epsilon);
    ++predicted_;
    chance_sum_ += chance;
    right_ += a.right ? 1 : 0;
    loss_sum_ -= a.right ? std::log(chance) : std::log(1 - chance);
}

namespace {

// The kept bytes are the values as this machine holds them, read back by the same program: a
// file carried to a machine of the other byte order is replayed anew there.
constexpr quint32 byte_order_mark = 0x01020304;

class ByteWriter {
public:
    template <typename T>
    ByteWriter& operator<<(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes.append(reinterpret_cast<const char*>(&value), qsizetype(sizeof(T)));
        return *this;
    }
    ByteWriter& operator<<(const std::optional<qint64>& value) { return *this << bool(value) << value.value_or(0); }
    QByteArray bytes;
};

// Reads what ByteWriter wrote; past the end it reads zeros and stays failed.
class ByteReader {
public:
    explicit ByteReader(const QByteArray& bytes) : bytes_(bytes) {}
    template <typename T>
    ByteReader& operator>>(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (failed_ || bytes_.size() - at_ < qsizetype(sizeof(T))) {
            failed_ = true;
            value = T{};
            return *this;
        }
        std::memcpy(&value, bytes_.constData() + at_, sizeof(T));
        at_ += qsizetype(sizeof(T));
        return *this;
    }
    ByteReader& operator>>(std::optional<qint64>& value) {
        bool present = false;
        qint64 stored = 0;
        *this >> present >> stored;
        value = present ? std::optional<qint64>(stored) : std::nullopt;
        return *this;
    }
    bool ok() const { return !failed_; }
    bool at_end() const { return at_ == bytes_.size(); }
    qsizetype left() const { return bytes_.size() - at_; }

private:
    const QByteArray& bytes_;
    qsizetype at_ = 0;
    bool failed_ = false;
};

// One answered question as kept.
struct KeptSlot {
    qint32 index = 0;
    qint32 reviews = 0;
    qint64 question_id = 0;
    double stability = 0;
    double difficulty = 0;
    qint64 last_day = 0;
    qint64 last_at = 0;
    qint32 answered = 0;
    qint32 wrong = 0;
    qint32 latest_right = 0;
    qint32 unused = 0;  // no padding of unknown bytes
};
static_assert(sizeof(KeptSlot) == 64);

struct KeptFacts {
    qint64 question_id = 0;
    qint32 choice_count = 0;
    qint32 answerable = 0;
};

}  // namespace

QByteArray SubjectReplay::to_bytes() const {
    ByteWriter out;
    out << bytes_version << byte_order_mark << qint32(in_subject_) << keep_from_;
    for (int i = 0; i < in_subject_; ++i) {
        const QuestionFacts& q = slots_[size_t(i)].facts;
        out << KeptFacts{q.question_id, q.choice_count, q.answerable ? 1 : 0};
    }
    out << qint32(first_answers_.answers) << qint32(first_answers_.right) << qint32(answers_) << qint32(predicted_)
        << qint32(right_) << chance_sum_ << loss_sum_ << first_day_ << latest_day_;
    out << bool(last_);
    if (last_) {
        out << last_->question_id << last_->day << last_->right << last_->at << last_->row;
    }
    // Only the questions answered are written, each with its place.
    qint32 answered = 0;
    for (const Slot& slot : slots_) {
        answered += slot.memory.reviews > 0 ? 1 : 0;
    }
    out << qint32(slots_.size()) << answered;
    for (size_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (s.memory.reviews > 0) {
            out << KeptSlot{qint32(i),          s.memory.reviews,  s.facts.question_id, s.memory.state.stability,
                            s.memory.state.difficulty, s.memory.last_day, s.tally.last_at,    s.tally.answered,
                            s.tally.wrong,      s.tally.latest_right ? 1 : 0};
        }
    }
    out << qint32(closed_days_.size());
    for (const auto& [day, score] : closed_days_) {
        out << day << score;
    }
    out << qint32(days_.size());
    for (const auto& [day, tally] : days_) {
        out << day << qint32(tally.answered) << qint32(tally.right);
    }
    return out.bytes;
}

std::optional<SubjectReplay> SubjectReplay::from_bytes(const QByteArray& bytes, const MemoryModel& model,
                                                       qint64 keep_from) {
    ByteReader in(bytes);
    quint32 version = 0, mark = 0;
    qint32 in_subject = 0;
    qint64 kept_from = 0;
    in >> version >> mark >> in_subject >> kept_from;
    if (!in.ok() || version != bytes_version || mark != byte_order_mark || in_subject < 0 ||
        in.left() / qsizetype(sizeof(KeptFacts)) < in_subject || kept_from > keep_from) {
        return std::nullopt;
    }
    std::vector<QuestionFacts> questions(static_cast<size_t>(in_subject));
    for (QuestionFacts& q : questions) {
        KeptFacts kept;
        in >> kept;
        q = {kept.question_id, kept.choice_count, kept.answerable != 0};
    }
    SubjectReplay replay(questions, model, keep_from);
    qint32 first_answers = 0, first_right = 0, answers = 0, predicted = 0, right = 0;
    in >> first_answers >> first_right >> answers >> predicted >> right >> replay.chance_sum_ >> replay.loss_sum_ >>
        replay.first_day_ >> replay.latest_day_;
    replay.first_answers_ = {first_answers, first_right};
    replay.answers_ = answers;
    replay.predicted_ = predicted;
    replay.right_ = right;
    bool has_last = false;
    in >> has_last;
    if (has_last) {
        RecordedAnswer last;
        in >> last.question_id >> last.day >> last.right >> last.at >> last.row;
        replay.last_ = last;
    }
    qint32 slot_count = 0, answered = 0;
    in >> slot_count >> answered;
    if (!in.ok() || slot_count < in_subject || answered < 0 || answered > slot_count ||
        in.left() / qsizetype(sizeof(KeptSlot)) < answered) {
        return std::nullopt;
    }
    replay.slots_.resize(size_t(slot_count));
    for (qint32 n = 0; n < answered; ++n) {
        KeptSlot kept;
        in >> kept;
        if (kept.index < 0 || kept.index >= slot_count ||
            (kept.index < in_subject && replay.slots_[size_t(kept.index)].facts.question_id != kept.question_id)) {
            return std::nullopt;
        }
        Slot& s = replay.slots_[size_t(kept.index)];
        if (kept.index >= in_subject) {
            s.facts = {kept.question_id, 4, false};
        }
        s.memory = {{kept.stability, kept.difficulty}, kept.last_day, kept.reviews};
        s.tally = {kept.answered, kept.wrong, kept.latest_right != 0, kept.last_at};
        replay.slot_of_.insert(kept.question_id, kept.index);
    }
    qint32 closed = 0;
    in >> closed;
    for (qint32 n = 0; n < closed && in.ok(); ++n) {
        qint64 day = 0;
        double score = 0;
        in >> day >> score;
        if (day >= keep_from) {
            replay.closed_days_[day] = score;
        }
    }
    qint32 day_count = 0;
    in >> day_count;
    for (qint32 n = 0; n < day_count && in.ok(); ++n) {
        qint64 day = 0;
        qint32 day_answered = 0, day_right = 0;
        in >> day >> day_answered >> day_right;
        replay.days_[day] = {day_answered, day_right};
    }
    if (!in.ok() || !in.at_end()) {
        return std::nullopt;
    }
    return replay;
}

}  // namespace study
