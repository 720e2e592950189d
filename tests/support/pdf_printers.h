#pragma once

// Printers for the print tests: each "prints" to a PDF file named after it in a folder of the
// test, and the text of a printout is read back with pdftotext. Header-only.

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <memory>

#include "gui/print/printers.h"

namespace testing_support {

class PdfPrinters : public print::PrinterList {
public:
    // What a test sets and reads after the list has been handed to the application.
    struct State {
        QStringList names;
        QString default_name;
        QString folder;
        QStringList broken;  // these cannot start a document
        QStringList opened;
    };

    explicit PdfPrinters(std::shared_ptr<State> state) : state_(std::move(state)) {}

    QStringList names() const override { return state_->names; }
    QString default_name() const override { return state_->default_name; }
    std::unique_ptr<QPrinter> open(const QString& name) const override {
        if (!state_->names.contains(name)) {
            return nullptr;
        }
        state_->opened << name;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(state_->broken.contains(name) ? "/nonexistent-folder/x/" + name + ".pdf"
                                                                 : output(*state_, name));
        return printer;
    }

    static QString output(const State& state, const QString& name) {
        return QDir(state.folder).filePath(name + ".pdf");
    }

private:
    std::shared_ptr<State> state_;
};

// The text of each page of a PDF file, as pdftotext reads it.
inline QStringList pdf_pages(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-enc", "UTF-8", path, "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qFatal("pdftotext failed on %s", qPrintable(path));
    }
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) {
        pages.removeLast();  // the form feed after the last page
    }
    return pages;
}

// The numbers of the sample-bank questions on printed pages, in print order, read from their
// "【問題n】 問題 n" lines; a line whose two numbers differ counts as 0.
inline QList<int> printed_question_numbers(const QStringList& pages) {
    static const QRegularExpression question(QStringLiteral("【問題(\\d+)】 問題 (\\d+)"));
    QList<int> numbers;
    for (const QString& page : pages) {
        for (auto it = question.globalMatch(page); it.hasNext();) {
            const auto m = it.next();
            numbers << (m.captured(1) == m.captured(2) ? m.captured(1).toInt() : 0);
        }
    }
    return numbers;
}

// 1, 2, ..., count.
inline QList<int> one_to(int count) {
    QList<int> numbers;
    for (int n = 1; n <= count; ++n) {
        numbers << n;
    }
    return numbers;
}

}  // namespace testing_support
