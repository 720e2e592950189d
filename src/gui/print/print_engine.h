#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <map>
#include <utility>

#include "core/print/print_job.h"

namespace data {
class Recordset;
}  // namespace data

namespace print {

// A job's pages on a Qt printer (CUPS, or a PDF file): twips are turned into device pixels and
// fonts are measured on the printer itself, so that lines break as they will print.
class PainterSurface : public PrintSurface {
public:
    // Starts the document; throws PrintError when the printer will not start.
    explicit PainterSurface(QPrinter& printer);
    ~PainterSurface() override;

    // Ends the document, which hands it to the printer; throws PrintError when that fails.
    void finish();
    // Drops a document that failed part-way, so that no half printout is spooled.
    void abandon();

    double page_width() const override { return width_; }
    double page_height() const override { return height_; }
    double text_width(const QString& text, const PrintFont& font) override;
    double character_width(char32_t c, const PrintFont& font) override;
    double line_height(const PrintFont& font) override;
    void draw_text(double x, double y, const QString& text, const PrintFont& font) override;
    void new_page() override;

private:
    struct Font {
        QFont font;
        QFontMetricsF metrics;
    };
    const Font& font_for(const PrintFont& font);

    QPrinter& printer_;
    QPainter painter_;
    double pixels_per_twip_ = 1;
    double width_ = 0;
    double height_ = 0;
    std::map<std::pair<QString, double>, Font> fonts_;
    const Font* painter_font_ = nullptr;  // the font last given to the painter
};

// A4 portrait, the document named after the program.
void set_up_printer(QPrinter& printer);

struct JobOutcome {
    bool printed = false;
    int pages = 0;
    int job_id = 0;   // the print queue's number for the job, when it says
    // For a message box: what went wrong; for a printed job, what the trainee must know about it
    // (its queue is stopped and keeps it until started again); empty when there is nothing to say.
    QString message;
};

class JobCheck;

// What the trainee asked to print: the current question of `questions` or every one, with or
// without the answers, as `print_mode` says, headed with `subject`.
struct PrintRequest {
    data::Recordset* questions = nullptr;
    QString subject;
    int print_mode = 1;
};

// The print job for `request` on `printer` (called `printer_name` in messages). The question set
// is left on the record it stood on. With a `check`, nothing is made when the printer's queue does not take jobs, and a
// document the queue did not take counts as not printed.
JobOutcome run_print_job(const PrintRequest& request, QPrinter& printer, const QString& printer_name,
                         const PrintJob::Clock& now, JobCheck* check = nullptr);

}  // namespace print
