#pragma once

#include <QString>
#include <memory>

#include "gui/print/printers.h"

namespace print {

// The CUPS answers for a job on the queue `printer` ("name" or "name/instance") whose title is
// `title`. Before sending: the queue's printer-is-accepting-jobs, whether the queue is stopped
// (printer-state), and the reason its operator gave (printer-state-message) for either. After sending: the status of the request that handed
// the document over, which Qt's CUPS print engine makes on this thread as the document ends, and
// the id of the new job the queue lists under `title`.
std::unique_ptr<JobCheck> make_cups_job_check(const QString& printer, const QString& title);

}  // namespace print
