#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/app/app_context.h"
#include "core/practice/session.h"
#include "core/study/study_record.h"
#include "gui/widgets/button_theme.h"

namespace data {
class Recordset;
}  // namespace data

namespace practice {
struct PassResult;
}  // namespace practice

namespace ui {

// A figure another window shows: the current question of `record`, with the keyboard left with
// `focus_home`, titled `title` (empty: the question's number), kept off the screen area
// `keep_clear` answers (empty: none), such as a button the user needs while the figure is up.
struct FigureRequest {
    data::Recordset* record = nullptr;
    std::function<QWidget*()> focus_home;
    QString title;
    std::function<QRect()> keep_clear;
};

// What a feature's window may ask of the application: the context of the run, the subject under
// way, the buttons' theme, and the other windows, which it opens by name rather than by including
// them. The application object is the
// one implementation; tests hand it to the windows they build.
class Windows {
public:
    virtual ~Windows() = default;

    virtual app::AppContext& context() = 0;
    virtual practice::Session& session() = 0;
    virtual ButtonTheme& theme() = 0;

    // The subject chooser, modal. From the menu its quit button only closes it. True when a
    // subject was chosen (and is now the session's).
    virtual bool exec_subject_form(bool from_menu) = 0;
    // The practice window, loaded on first use; a DataError when it cannot load the subject.
    virtual void show_practice_window() = 0;
    // The result of a pass, modal. True when the trainee asked for the wrong ones again.
    virtual bool exec_result_form(const practice::PassResult& result, bool after_wrong_ones_pass) = 0;

    // The figure of the practice window's current question, or as `request` asks.
    virtual void show_figure_window() = 0;
    virtual void show_figure_window(const FigureRequest& request) = 0;
    virtual void close_figure_window() = 0;

    virtual void exec_settings_dialog() = 0;
    virtual void exec_question_editor() = 0;
    virtual void exec_question_import() = 0;
    virtual void exec_question_export() = 0;
    virtual void exec_print_options() = 0;
    virtual void exec_paper_window() = 0;
    virtual int exec_version_window() = 0;
    virtual std::optional<study::WeakPassRequest> exec_study_window() = 0;
    // 問題検索, modal: set when a found question was chosen to be practised.
    virtual std::optional<study::WeakPassRequest> exec_search_window() = 0;

    virtual bool show_task_icon() = 0;
    virtual void close_task_icon() = 0;
    virtual void end_application(bool through_practice_close) = 0;
};

}  // namespace ui
