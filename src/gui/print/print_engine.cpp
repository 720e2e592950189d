#include "gui/print/print_engine.h"

#include <QPageLayout>
#include <QPageSize>
#include <exception>

#include "gui/print/printers.h"

namespace print {

namespace {
constexpr double twips_per_inch = 1440;

// "...できませんでした", with the print system's reason on a line of its own when it gave one.
QString with_reason(const QString& text, const QString& reason) {
    return (reason.isEmpty() ? text : text + "\n（" + reason + "）") + "  ";
}
}  // namespace

void set_up_printer(QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(false);  // positions are measured from the printable area
    printer.setDocName(document_name);
}

PainterSurface::PainterSurface(QPrinter& printer) : printer_(printer) {
    if (!painter_.begin(&printer_)) {
        throw PrintError("the printer did not start");
    }
    pixels_per_twip_ = printer_.resolution() / twips_per_inch;
    const QRect area = printer_.pageLayout().paintRectPixels(printer_.resolution());
    width_ = area.width() / pixels_per_twip_;
    height_ = area.height() / pixels_per_twip_;
}

PainterSurface::~PainterSurface() {
    if (painter_.isActive()) {
        painter_.end();
    }
}

void PainterSurface::finish() {
    if (!painter_.end() || printer_.printerState() == QPrinter::Error) {
        throw PrintError("the printer did not take the document");
    }
}

void PainterSurface::abandon() {
    if (painter_.isActive()) {
        printer_.abort();
        painter_.end();
    }
}

const PainterSurface::Font& PainterSurface::font_for(const PrintFont& font) {
    const auto key = std::make_pair(font.name, font.size);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        QFont f(font.name);
        f.setPointSizeF(font.size);
        it = fonts_.emplace(key, Font{f, QFontMetricsF(f, &printer_)}).first;
    }
    return it->second;
}

double PainterSurface::text_width(const QString& text, const PrintFont& font) {
    return font_for(font).metrics.horizontalAdvance(text) / pixels_per_twip_;
}

double PainterSurface::character_width(char32_t c, const PrintFont& font) {
    // Only a guess is asked for: a character of the BMP is looked up in the font without
    // shaping a string.
    if (c > 0xFFFF) {
        return PrintSurface::character_width(c, font);
    }
    return font_for(font).metrics.horizontalAdvance(QChar(char16_t(c))) / pixels_per_twip_;
}

double PainterSurface::line_height(const PrintFont& font) {
    return font_for(font).metrics.lineSpacing() / pixels_per_twip_;
}

void PainterSurface::draw_text(double x, double y, const QString& text, const PrintFont& font) {
    const Font& f = font_for(font);
    // Setting a font builds a new one for the printer, whether it changed or not.
    if (&f != painter_font_) {
        painter_.setFont(f.font);
        painter_font_ = &f;
    }
    // The position is the top of the line; Qt places text by its baseline.
    painter_.drawText(QPointF(x * pixels_per_twip_, y * pixels_per_twip_ + f.metrics.ascent()), text);
}

void PainterSurface::new_page() {
    if (!printer_.newPage()) {
        throw PrintError("the printer did not start a new page");
    }
}

JobOutcome run_print_job(const PrintRequest& request, QPrinter& printer, const QString& printer_name,
                         const PrintJob::Clock& now, JobCheck* check) {
    JobOutcome outcome;
    if (!request.questions || !has_something_to_print(*request.questions, request.print_mode)) {
        outcome.message = "印刷する問題がありません  ";
        return outcome;
    }
    // A job that would stop on its data is refused before a page is made: a printer queue
    // would print whatever had been made by then.
    try {
        check_answer_lines(*request.questions, request.print_mode);
    } catch (const PrintError& e) {
        outcome.message = e.message();
        return outcome;
    }
    QueueAnswer queue;
    if (check) {
        queue = check->before_sending();
        if (!queue.taken) {
            outcome.message = with_reason(
                "プリンター「" + printer_name + "」が印刷を受け付けていないため、印刷できませんでした", queue.reason);
            return outcome;
        }
    }
    set_up_printer(printer);
    std::unique_ptr<PainterSurface> surface;
    try {
        surface = std::make_unique<PainterSurface>(printer);
    } catch (const PrintError&) {
        outcome.message = "プリンター「" + printer_name + "」で印刷を開始できませんでした  ";
        return outcome;
    }
    try {
        outcome.pages =
            print_question_set(*request.questions, request.print_mode, request.subject, *surface, now);
        surface->finish();
    } catch (const std::exception& e) {
        surface->abandon();
        outcome.pages = 0;
        const auto* print_error = dynamic_cast<const PrintError*>(&e);
        outcome.message = print_error && !print_error->message().isEmpty()
                              ? print_error->message()
                              : QStringLiteral("印刷中にエラーが発生したため、印刷を中止しました  ");
        return outcome;
    }
    if (check) {
        const QueueAnswer job = check->after_sending();
        if (!job.taken) {
            outcome.pages = 0;
            outcome.message = with_reason(
                "プリンター「" + printer_name + "」が印刷を受け付けなかったため、印刷できませんでした", job.reason);
            return outcome;
        }
        outcome.job_id = job.job_id;
        if (queue.stopped) {
            outcome.message = with_reason("プリンター「" + printer_name +
                                              "」は停止しています。印刷は、プリンターが再開されるまで待機します",
                                          queue.reason);
        }
    }
    outcome.printed = true;
    return outcome;
}

}  // namespace print
