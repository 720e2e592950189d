#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <QHash>
#include <functional>
#include <map>
#include <stdexcept>

namespace data {
class Recordset;
}

namespace print {

// Page geometry, in twips from the top-left corner of the printer's drawing area.
namespace geometry {
constexpr double left_margin = 800;
constexpr double indent = 500;  // choices and the answer line; also the header's right gap
constexpr double line_gap = 100;
constexpr double question_gap = 500;
constexpr double header_top = 100;
constexpr double body_top = 500;
constexpr double bottom_reserve = 1000;  // a new page starts below page height - this
constexpr double question_continuation = 1100;
constexpr double choice_continuation = 350;
constexpr double body_font_size = 11;
constexpr double header_font_size = 8;

inline double width_limit(double page_width) {
    return page_width - 2 * left_margin - indent;
}
}  // namespace geometry

struct PrintFont {
    QString name;
    double size = geometry::body_font_size;
    bool operator==(const PrintFont&) const = default;
};

// A failure of the printer or of the data during a job; the job is abandoned with it. A failure
// the user can act on carries the message to show.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const char* what, QString message = {})
        : std::runtime_error(what), message_(std::move(message)) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Where a job draws: the pages of one printer, in twips. Text is placed by the top of its line.
class PrintSurface {
public:
    virtual ~PrintSurface() = default;
    virtual double page_width() const = 0;
    virtual double page_height() const = 0;
    virtual double text_width(const QString& text, const PrintFont& font) = 0;
    // The width of one character on its own. A job asks for each character once per font and
    // uses the sum only to guess where a line breaks, so a surface with a quicker way than
    // text_width to an answer close to it may give that.
    virtual double character_width(char32_t c, const PrintFont& font) {
        return text_width(QString::fromUcs4(&c, 1), font);
    }
    // How far the print position moves down after a line in this font.
    virtual double line_height(const PrintFont& font) = 0;
    virtual void draw_text(double x, double y, const QString& text, const PrintFont& font) = 0;
    virtual void new_page() = 0;
};

// The fields of one record that a printout uses.
struct PrintQuestion {
    QVariant number;
    QVariant question;
    std::array<QVariant, 5> choices;
    bool fixed_pitch = false;
    QVariant example_number;
    QVariant correct;
    QVariant explanation;  // printed only with the answers
    QVariant source;

    static PrintQuestion from_record(const data::Recordset& rs);
};

// One print job: the page header, the questions, the line breaking and the page breaks. The
// print position and the current font carry from one block to the next, as on a printer: a
// header printed on a page that starts inside fixed-pitch choices takes their font name.
class PrintJob {
public:
    using Clock = std::function<QDateTime()>;
    PrintJob(PrintSurface& surface, QString subject, Clock now);

    void print_header();
    void print_question(const PrintQuestion& q, bool with_answers);

    int page_number() const { return page_; }
    double y() const { return y_; }

private:
    // An explanation block stands indented like the choices, under the answer line.
    enum class BlockKind { question, choice, explanation };
    void print_block(BlockKind kind, const QString& text);
    void print_paragraph(BlockKind kind, QString rest, bool& first_line);

    // The widths of the characters met so far in the current font, measured once each.
    QHash<char32_t, double>& character_widths();

    PrintSurface& surface_;
    std::map<std::pair<QString, double>, QHash<char32_t, double>> character_widths_;
    QString subject_;
    Clock now_;
    PrintFont font_;
    double y_ = 0;
    int page_ = 1;
};

// Prints the current record of `rs` (print modes 1 and 2) or all of it, first to last (3 and 4),
// and puts `rs` back on the record it stood on, also when the job fails part-way. Returns the
// number of pages. Throws PrintError when there is nothing to print or the printer fails.
int print_question_set(data::Recordset& rs, int print_mode, const QString& subject, PrintSurface& surface,
                       const PrintJob::Clock& now);

// Throws the PrintError that print_question_set would stop with part-way on the data: with the
// answers, a 例題番号 that is not a number. Run before the document is started, so that a job
// that cannot finish sends nothing to the printer; `rs` is left on the record it stood on.
void check_answer_lines(data::Recordset& rs, int print_mode);

// Whether print_question_set has something to print: the single-question modes need a current
// record.
bool has_something_to_print(const data::Recordset& rs, int print_mode);

}  // namespace print
