#pragma once

#include <QObject>
#include <functional>
#include <QPointer>
#include <memory>
#include <optional>

#include "core/app/app_context.h"
#include "core/app/single_instance.h"
#include "gui/app/start_form.h"
#include "core/study/study_record.h"
#include "gui/practice/result_form.h"
#include "gui/practice/subject_form.h"
#include "gui/widgets/windows.h"

namespace practice {
class PracticeWindow;
class FigureWindow;
}  // namespace practice

namespace display {
class SettingsDialog;
}  // namespace display

namespace editor {
class QuestionEditor;
}  // namespace editor

namespace exchange {
class ExchangeDialog;
}  // namespace exchange

class QProgressDialog;
namespace exam {
class PaperWindow;
}  // namespace exam

namespace print {
class PrinterList;
class PrinterSetup;
class PrintOptionsDialog;
class PrintingWindow;
}  // namespace print

namespace search {
class SearchWindow;
}  // namespace search

namespace study {
class StudyWindow;
}  // namespace study

namespace shell {
class TaskIcon;
class VersionWindow;
}  // namespace shell

namespace app {

// Owns the windows that outlive one another and the paths between them: start-up, the subject
// chooser, the practice window and the end of the program.
class Application : public QObject, public ui::Windows {
    Q_OBJECT
public:
    explicit Application(AppContext& context);
    ~Application() override;

    // Start-up: refuses a second copy, opens the database and shows the splash. The check of every
    // page of the file runs on a thread of its own while the splash stands (the events are served
    // meanwhile), and nothing is written to the file before its verdict. False when the program
    // must end now (the reason has been shown in a message box, the splash gone).
    bool start();

    AppContext& context() override { return context_; }
    practice::Session& session() override { return session_; }
    ui::ButtonTheme& theme() override { return theme_; }

    // The subject chooser: modeless at start-up, modal from the practice window and after a run.
    practice::SubjectForm* show_subject_form();
    bool exec_subject_form(bool from_menu) override;

    // The practice window, loaded on first use and then kept for the rest of the run.
    void show_practice_window() override;
    practice::PracticeWindow* practice_window() const;

    // The result of a pass, modal. True when the trainee asked for the wrong ones again.
    bool exec_result_form(const practice::PassResult& result, bool after_wrong_ones_pass) override;

    // The figure of the current question in its floating window; an open window is kept as it
    // is, so callers close it before they move to another question.
    void show_figure_window() override;
    // The figure of the current question of another window's question set (the paper's).
    void show_figure_window(const ui::FigureRequest& request) override;
    void close_figure_window() override;
    practice::FigureWindow* figure_window() const;

    // The settings dialog, modal over the practice window; returns when it has stored its values.
    void exec_settings_dialog() override;
    // The question editor on the practice window's question set. The practice window stays
    // hidden until the editor and any figure window it left are closed; then the subject is read
    // again and a new pass starts.
    void exec_question_editor() override;

    // Questions read in from a folder the user chooses (a bank folder or CSV files), checked,
    // then added to or put in place of the present ones after a last word from the user; a new
    // pass follows, as after the editor. And every question written out to a new folder.
    void exec_question_import() override;
    void exec_question_export() override;
    // The folder chooser those use: the desktop's own unless a test put in its own.
    std::function<QString(QWidget* parent, const QString& caption)> choose_folder = choose_folder_on_desktop;
    static QString choose_folder_on_desktop(QWidget* parent, const QString& caption);

    // The print options, modal over the practice window, then the print job when asked for.
    // The caller has stopped the clock; it goes on when the options are left without printing
    // or when the printing window closes.
    void exec_print_options() override;
    // The printers on offer (the system's unless a test set its own) and `current_printer`.
    print::PrinterSetup& printers();
    void set_printer_list(std::unique_ptr<print::PrinterList> list);

    // The mock paper on the current subject, modal over the practice window. A figure the
    // practice window showed is put back afterwards.
    void exec_paper_window() override;

    // The version window, modal over the practice window.
    int exec_version_window() override;

    // 学習記録, modal over the practice window, with its figures up to the state's today. Gives the
    // weak-question pass asked for there, if one was.
    std::optional<study::WeakPassRequest> exec_study_window() override;
    std::optional<study::WeakPassRequest> exec_search_window() override;

    // The notification-area icon that stands in for the minimised practice window. False when
    // the desktop offers no notification area: the window then stays minimised as usual, so
    // that it can always be brought back.
    bool show_task_icon() override;
    void close_task_icon() override;
    shell::TaskIcon* task_icon() const;
    // Whether the desktop has a notification area; tests put in their own answer.
    std::function<bool()> tray_available;
    // Closes the database and ends the program at once. With `through_practice_close` the
    // practice window (when loaded) still runs its own closing steps, which then find the
    // database closed; without it, it is discarded as it is.
    void end_application(bool through_practice_close) override;

    StartForm* splash() const;

signals:
    void subject_form_shown(practice::SubjectForm* form);
    void result_form_shown(practice::ResultForm* form);
    void settings_dialog_shown(display::SettingsDialog* dialog);
    void question_editor_shown(editor::QuestionEditor* editor);
    void version_window_shown(shell::VersionWindow* window);
    void study_window_shown(study::StudyWindow* window);
    void search_window_shown(search::SearchWindow* window);
    void paper_window_shown(exam::PaperWindow* window);
    void print_options_shown(print::PrintOptionsDialog* dialog);
    void printing_shown(print::PrintingWindow* window);
    void exchange_dialog_shown(exchange::ExchangeDialog* dialog);
    void exchange_progress_shown(QProgressDialog* dialog);

private:
    void splash_finished();
    // The subject is read afresh after its questions changed, and a new run starts over all of
    // them, from clear marks.
    void restart_subject();

    AppContext& context_;
    practice::Session session_;
    ui::ButtonTheme theme_;
    std::unique_ptr<SingleInstance> instance_;
    QPointer<StartForm> splash_;
    bool file_checked_ = false;     // the check of every page found the file intact
    bool splash_waiting_ = false;   // the splash's time was up before that verdict
    QPointer<practice::PracticeWindow> main_;
    QPointer<practice::FigureWindow> figure_;
    QPointer<shell::TaskIcon> taskicon_;
    std::unique_ptr<print::PrinterSetup> printers_;
};

}  // namespace app
