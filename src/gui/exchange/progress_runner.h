#pragma once

#include <QString>
#include <functional>

#include "core/exchange/question_exchange.h"

class QProgressDialog;
class QWidget;

namespace exchange {

// Runs `work` on a worker thread while a modal progress window with a キャンセル button shows how
// far it has got; the window stays responsive however long the work takes. The work is handed
// a Progress that records its progress and throws Cancelled once キャンセル has been pressed.
// Returns false when the work was cancelled; any other failure of the work is thrown again here.
// `shown` sees the window before the work begins (tests press its button there).
//
// The work may use the program's database connection: nothing on the window thread touches the
// database while the window is up, since every other window is blocked by it.
bool run_with_progress(QWidget* parent, const QString& text, const std::function<void(const Progress&)>& work,
                       const std::function<void(QProgressDialog*)>& shown = {});

}  // namespace exchange
