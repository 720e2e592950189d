/*
 * Offers the system's printers through Qt's printer info: names and the default come straight from
 * Qt, open builds a high-resolution printer for one device name, and job checks go to the CUPS
 * queue under the shared document title.
 */
#include "gui/print/printers.h"

#include <QPrinterInfo>

#include "gui/print/cups_queue.h"

namespace print {

namespace {
class SystemPrinters : public PrinterList {
public:
    QStringList names() const override { return QPrinterInfo::availablePrinterNames(); }
    QString default_name() const override { return QPrinterInfo::defaultPrinterName(); }
    std::unique_ptr<QPrinter> open(const QString& name) const override {
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        // A name Qt no longer knows yields nullptr, so the caller can report the missing printer.
        if (info.isNull()) {
            return nullptr;
        }
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    std::unique_ptr<JobCheck> job_check(const QString& name) const override {
        return make_cups_job_check(name, document_name);
    }
};
}  // namespace

std::unique_ptr<PrinterList> make_system_printers() {
    return std::make_unique<SystemPrinters>();
}

// list_ is declared before current_, so it is set before default_name() is asked.
PrinterSetup::PrinterSetup(std::unique_ptr<PrinterList> list)
    : list_(std::move(list)), current_(list_->default_name()) {}

}  // namespace print
