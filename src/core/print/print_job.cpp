#include "core/print/print_job.h"

#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/print/print_text.h"

namespace print {

namespace {
const QString proportional = QStringLiteral("ＭＳ Ｐゴシック");
const QString fixed_pitch = QStringLiteral("ＭＳ ゴシック");

// The answer line of `q`; a 例題番号 that is not a number stops the job.
QString answer_line_of(const PrintQuestion& q) {
    std::optional<QString> line = answer_line_text(q.example_number, q.correct);
    if (!line) {
        throw PrintError("example number is not a number", "問題 " + field_text(q.number) + " の例題番号「" +
                                                               field_text(q.example_number) +
                                                               "」が数値ではないため、印刷を中止しました  ");
    }
    return *line;
}

// Puts a recordset back on the record it stood on, whatever happens in between.
struct KeepPosition {
    data::Recordset& rs;
    int position;
    explicit KeepPosition(data::Recordset& r) : rs(r), position(r.position()) {}
    ~KeepPosition() { rs.move_to(position); }
};
}  // namespace

PrintQuestion PrintQuestion::from_record(const data::Recordset& rs) {
    PrintQuestion q;
    q.number = rs.value(data::field::number);
    q.question = rs.value(data::field::question);
    for (int k = 1; k <= 5; ++k) {
        q.choices[size_t(k - 1)] = rs.value(data::field::choice(k));
    }
    q.fixed_pitch = rs.flag(data::field::fixed_pitch);
    q.example_number = rs.value(data::field::example_number);
    q.correct = rs.value(data::field::correct);
    if (rs.has_field(data::field::explanation)) {
        q.explanation = rs.value(data::field::explanation);
        q.source = rs.value(data::field::source);
    }
    return q;
}

PrintJob::PrintJob(PrintSurface& surface, QString subject, Clock now)
    : surface_(surface), subject_(std::move(subject)), now_(std::move(now)), font_{proportional} {}

void PrintJob::print_header() {
    y_ = geometry::header_top;
    font_.size = geometry::header_font_size;
    const QString text = header_text(subject_, page_, now_());
    const double x = surface_.page_width() - surface_.text_width(text, font_) - geometry::indent;
    surface_.draw_text(x, y_, text, font_);
    y_ = geometry::body_top;
    font_.size = geometry::body_font_size;
}

void PrintJob::print_question(const PrintQuestion& q, bool with_answers) {
    // Nothing of a question is printed when its answer line cannot be.
    std::optional<QString> answer_line;
    if (with_answers) {
        answer_line = answer_line_of(q);
    }
    print_block(BlockKind::question, question_block_text(q.number, q.question));
    if (q.fixed_pitch) {
        font_.name = fixed_pitch;
    }
    for (int k = 1; k <= 4; ++k) {
        print_block(BlockKind::choice, choice_block_text(k, q.choices[size_t(k - 1)]));
    }
    if (!field_text(q.choices[4]).isEmpty()) {
        print_block(BlockKind::choice, choice_block_text(5, q.choices[4]));
    }
    font_.name = proportional;
    if (answer_line) {
        // One line, never broken and never moved to a new page.
        y_ += geometry::line_gap;
        surface_.draw_text(geometry::left_margin + geometry::indent, y_, *answer_line, font_);
        y_ += surface_.line_height(font_);
        // The explanation and its source belong to the answers: never on a paper without them.
        if (!field_text(q.explanation).trimmed().isEmpty()) {
            print_block(BlockKind::explanation, "【解説】 " + field_text(q.explanation));
        }
        if (!field_text(q.source).trimmed().isEmpty()) {
            print_block(BlockKind::explanation, "【根拠】 " + field_text(q.source));
        }
    }
    y_ += geometry::question_gap;
}

void PrintJob::print_block(BlockKind kind, const QString& text) {
    // Only the very first line of a block starts at the block's first-line position; the first
    // line of a later paragraph is a continuation line.
    bool first_line = true;
    for (const QString& paragraph : paragraphs(text)) {
        print_paragraph(kind, paragraph, first_line);
    }
}

QHash<char32_t, double>& PrintJob::character_widths() {
    return character_widths_[{font_.name, font_.size}];
}

void PrintJob::print_paragraph(BlockKind kind, QString rest, bool& first_line) {
    const double limit = geometry::width_limit(surface_.page_width());
    const auto measure = [this](const QString& line) { return surface_.text_width(line, font_); };
    // Measuring a line shapes its text, which is most of a job's work: the sum of the widths of
    // its characters tells which two lengths of line to measure, instead of a search.
    QHash<char32_t, double>& widths = character_widths();
    const auto character_width = [&](char32_t c) {
        auto it = widths.constFind(c);
        if (it == widths.cend()) {
            it = widths.insert(c, surface_.character_width(c, font_));
        }
        return it.value();
    };
    while (!rest.isEmpty()) {
        if (y_ > surface_.page_height() - geometry::bottom_reserve) {
            surface_.new_page();
            ++page_;
            print_header();
        }
        double x = geometry::left_margin;
        if (kind != BlockKind::question) {
            x += geometry::indent;
        }
        if (!first_line) {
            x +=
                kind == BlockKind::question ? geometry::question_continuation : geometry::choice_continuation;
        }
        y_ += geometry::line_gap;
        const qsizetype n = line_length(rest, limit, measure, guess_line_length(rest, limit, character_width));
        surface_.draw_text(x, y_, rest.left(n), font_);
        y_ += surface_.line_height(font_);
        rest.remove(0, n);
        first_line = false;
    }
}

void check_answer_lines(data::Recordset& rs, int print_mode) {
    if (!prints_answers(print_mode) || !has_something_to_print(rs, print_mode)) {
        return;
    }
    if (!prints_whole_set(print_mode)) {
        answer_line_of(PrintQuestion::from_record(rs));
        return;
    }
    const KeepPosition keep(rs);
    for (rs.move_first(); !rs.eof(); rs.move_next()) {
        answer_line_of(PrintQuestion::from_record(rs));
    }
}

bool has_something_to_print(const data::Recordset& rs, int print_mode) {
    return prints_whole_set(print_mode) || (!rs.bof() && !rs.eof());
}

int print_question_set(data::Recordset& rs, int print_mode, const QString& subject, PrintSurface& surface,
                       const PrintJob::Clock& now) {
    if (!has_something_to_print(rs, print_mode)) {
        throw PrintError("no current question");
    }
    // The practice window goes on from the question it showed, whatever happens here; the
    // position is kept rather than looked up again by number, so that it cannot end up past
    // the last record.
    const KeepPosition keep(rs);

    PrintJob job(surface, subject, now);
    const bool answers = prints_answers(print_mode);
    job.print_header();
    if (prints_whole_set(print_mode)) {
        for (rs.move_first(); !rs.eof(); rs.move_next()) {
            job.print_question(PrintQuestion::from_record(rs), answers);
        }
    } else {
        job.print_question(PrintQuestion::from_record(rs), answers);
    }
    return job.page_number();
}

}  // namespace print
