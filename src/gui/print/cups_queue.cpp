#include "gui/print/cups_queue.h"

#include <cstdlib>
#include <cstring>
#include <cups/cups.h>

namespace print {

namespace {

QString text(const char* s) { return s ? QString::fromUtf8(s).trimmed() : QString(); }

// What the queue's operator gave as the reason, e.g. with `cupsreject -r`.
QString state_message(const char* printer_uri) {
    if (!printer_uri) {
        return {};
    }
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer_uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-state-message");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");  // frees the request
    QString message;
    if (response) {
        if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT)) {
            message = text(ippGetString(a, 0, nullptr));
        }
        ippDelete(response);
    }
    return message;
}

class CupsJobCheck : public JobCheck {
public:
    CupsJobCheck(const QString& printer, const QString& title)
        : name_(printer.section('/', 0, 0).toUtf8()),
          instance_(printer.section('/', 1).toUtf8()),
          title_(title.toUtf8()) {}

    QueueAnswer before_sending() override {
        QueueAnswer answer;
        cups_dest_t* dest =
            cupsGetNamedDest(CUPS_HTTP_DEFAULT, name_.constData(), instance_.isEmpty() ? nullptr : instance_.constData());
        if (!dest) {
            answer.taken = false;
            answer.reason = text(cupsLastErrorString());
            return answer;
        }
        const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        answer.taken = !accepting || std::strcmp(accepting, "false") != 0;
        // A stopped (disabled) queue still takes jobs and keeps them until it is started again.
        const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
        answer.stopped = answer.taken && state && std::atoi(state) == IPP_PSTATE_STOPPED;
        if (!answer.taken || answer.stopped) {
            answer.reason =
                state_message(cupsGetOption("printer-uri-supported", dest->num_options, dest->options));
        }
        cupsFreeDests(1, dest);
        newest_before_ = newest_job(false);
        return answer;
    }

    QueueAnswer after_sending() override {
        // Read before any other request replaces it: the status of the last request this thread
        // made, the one that handed the document to the queue.
        const ipp_status_t status = cupsLastError();
        const QString error = text(cupsLastErrorString());
        QueueAnswer answer;
        answer.taken = status <= IPP_STATUS_OK_EVENTS_COMPLETE;
        if (!answer.taken) {
            answer.reason = error;
            return answer;
        }
        answer.job_id = newest_job(true);
        if (answer.job_id <= newest_before_) {
            answer.job_id = 0;  // the queue keeps no history of finished jobs
        }
        return answer;
    }

private:
    // The highest id among this user's jobs on the queue, finished or not; only those with the
    // title of this program's jobs when `ours`.
    int newest_job(bool ours) const {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name_.constData(), 1, CUPS_WHICHJOBS_ALL);
        int newest = 0;
        for (int i = 0; i < count; ++i) {
            if (!ours || (jobs[i].title && title_ == jobs[i].title)) {
                newest = std::max(newest, jobs[i].id);
            }
        }
        cupsFreeJobs(count, jobs);
        return newest;
    }

    QByteArray name_;
    QByteArray instance_;
    QByteArray title_;
    int newest_before_ = 0;
};

}  // namespace

std::unique_ptr<JobCheck> make_cups_job_check(const QString& printer, const QString& title) {
    return std::make_unique<CupsJobCheck>(printer, title);
}

}  // namespace print
