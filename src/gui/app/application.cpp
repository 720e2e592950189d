#include "gui/app/application.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "core/app/open_database.h"
#include "gui/app/start_form.h"
#include "core/data/schema.h"
#include "gui/display/settings_dialog.h"
#include "gui/editor/question_editor.h"
#include "gui/exam/paper_window.h"
#include "gui/question/figure_window.h"
#include "gui/practice/practice_window.h"
#include "gui/practice/result_form.h"
#include "core/practice/pass_setup.h"
#include "gui/practice/subject_form.h"
#include "gui/print/print_options_dialog.h"
#include "gui/print/printers.h"
#include "gui/print/printing_window.h"
#include "gui/shell/task_icon.h"
#include "gui/shell/version_window.h"
#include "gui/study/study_window.h"
#include "gui/search/search_window.h"
#include "gui/widgets/focus_style.h"
#include "gui/widgets/message_box.h"
#include "gui/widgets/resources.h"

namespace app {

Application::Application(AppContext& context)
    : tray_available([] { return QSystemTrayIcon::isSystemTrayAvailable(); }), context_(context) {
    ui::init_resources();
    ui::install_focus_style();
}

Application::~Application() {
    // The practice window reads the context on every tick; it must not outlive it.
    delete main_;
    delete splash_;
    delete figure_.data();
    delete taskicon_.data();
}

bool Application::start() {
    // Each failure gets its own plain message; nothing is opened after one.
    QString reason;
    const ClaimOutcome claimed = claim_data_folder(context_.location(), instance_, &reason);
    if (claimed == ClaimOutcome::running) {
        ui::inform(nullptr, claim_message(claimed, reason), ui::title_confirm);
        return false;
    }
    if (claimed != ClaimOutcome::ready) {
        ui::inform(nullptr, claim_message(claimed, reason));
        return false;
    }
    if (const OpenOutcome opened = open_question_database_unchecked(context_, &reason); opened != OpenOutcome::opened) {
        ui::inform(nullptr, opening_message(opened, reason));
        return false;
    }
    splash_ = new StartForm([this] { splash_finished(); });
    splash_->show();
    // The check reads every page, which grows with the bank: it runs on a connection of its own
    // while the splash stands, and the file is written (the later tables of an older file) only
    // after its verdict.
    OpenOutcome verdict = OpenOutcome::damaged;
    QString why;
    const QString database = context_.data_file_path();
    const QString ini = context_.ini_path();
    std::unique_ptr<QThread> check(
        QThread::create([&verdict, &why, database, ini] { verdict = check_question_database(database, ini, &why); }));
    QEventLoop waiting;
    connect(check.get(), &QThread::finished, &waiting, &QEventLoop::quit);
    check->start();
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    check->wait();
    if (const OpenOutcome opened = finish_opening(context_, verdict, why, &reason); opened != OpenOutcome::opened) {
        delete splash_.data();
        ui::inform(nullptr, opening_message(opened, reason));
        return false;
    }
    file_checked_ = true;
    if (splash_waiting_) {
        splash_finished();
    }
    return true;
}

void Application::splash_finished() {
    if (!file_checked_) {
        splash_waiting_ = true;  // the splash stays until the file is found intact
        return;
    }
    // The chooser is shown before the splash goes, so that the program never stands without a
    // window in between.
    show_subject_form();
    if (splash_) {
        splash_->close();
    }
}

practice::SubjectForm* Application::show_subject_form() {
    auto* form = new practice::SubjectForm(*this);
    form->show();
    emit subject_form_shown(form);
    return form;
}

bool Application::exec_subject_form(bool from_menu) {
    QPointer<practice::SubjectForm> form = new practice::SubjectForm(*this, from_menu);
    emit subject_form_shown(form);
    bool chosen = false;
    // The form deletes itself on close; what it did is taken just before.
    connect(form, &QDialog::finished, this, [&chosen, f = form.data()] { chosen = f->subject_chosen(); });
    form->exec();
    return chosen;
}

void Application::show_practice_window() {
    if (!main_) {
        main_ = new practice::PracticeWindow(*this);
    }
    main_->show();
}

practice::PracticeWindow* Application::practice_window() const { return main_; }

StartForm* Application::splash() const { return splash_; }

bool Application::exec_result_form(const practice::PassResult& result, bool after_wrong_ones_pass) {
    QPointer<practice::ResultForm> form = new practice::ResultForm(*this, result, after_wrong_ones_pass);
    emit result_form_shown(form);
    bool again = false;
    connect(form, &QDialog::finished, this, [&again, f = form.data()] { again = f->wrong_ones_again(); });
    form->exec();
    return again;
}

void Application::show_figure_window() {
    // The keyboard belongs to the practice window's quit button while a figure is up.
    show_figure_window({nullptr, [this]() -> QWidget* { return main_ ? main_->cmd[0] : nullptr; }, {}, {}});
}

void Application::show_figure_window(const ui::FigureRequest& request) {
    if (figure_) {
        return;
    }
    auto* window = new practice::FigureWindow(request.record ? request.record : session_.question_rs.get(),
                                              request.focus_home, nullptr, request.title, request.keep_clear);
    // The user's close box lets the window go as well; the next figure then gets a new one.
    connect(window, &practice::FigureWindow::closed, this, [this, window] {
        if (figure_ == window) {
            figure_ = nullptr;
        }
    });
    figure_ = window;
    window->show();
}

void Application::close_figure_window() {
    QPointer<practice::FigureWindow> window = figure_;
    figure_ = nullptr;
    if (window) {
        window->close();
    }
}

practice::FigureWindow* Application::figure_window() const { return figure_; }

void Application::exec_settings_dialog() {
    QPointer<display::SettingsDialog> dialog = new display::SettingsDialog(context_, main_);
    emit settings_dialog_shown(dialog);
    if (dialog) {
        dialog->exec();
    }
    // Escape ends the dialog without closing it; it goes all the same, as every form but main.
    delete dialog.data();
}

void Application::exec_question_editor() {
    if (!main_ || !session_.question_rs) {
        return;
    }
    // With the practice window hidden, the editor is often the only window on screen; closing
    // it must not end the program.
    struct KeepRunning {
        bool before = QGuiApplication::quitOnLastWindowClosed();
        KeepRunning() { QGuiApplication::setQuitOnLastWindowClosed(false); }
        ~KeepRunning() { QGuiApplication::setQuitOnLastWindowClosed(before); }
    } keep_running;
    main_->hide();
    QPointer<editor::QuestionEditor> editor = new editor::QuestionEditor(*this);
    editor->show();
    main_->timer[0].stop();
    emit question_editor_shown(editor);
    // The user works in the editor and in the figure windows it opens; the practice window
    // comes back only when all of them are gone.
    QEventLoop wait;
    QTimer look;
    look.setInterval(100);
    connect(&look, &QTimer::timeout, &wait, [&] {
        if (!editor && !figure_) {
            wait.quit();
        }
    });
    look.start();
    wait.exec();
    if (editor || !main_ || !context_.db_connection) {
        return;  // the program is ending
    }
    // The editor may have added, changed or deleted questions.
    restart_subject();
}

void Application::restart_subject() {
    close_figure_window();
    // The new pass runs in the order the one under way ended with (number order after its
    // skipped questions came back), over every question from clear marks.
    const practice::PassSetup setup = main_->restart_setup();
    session_.close_question_rs();
    session_.question_rs = practice::open_pass_questions(*context_.db_connection, session_.current_subject, setup);
    main_->show();
    main_->start_pass(setup);
}

print::PrinterSetup& Application::printers() {
    // The system is asked for its printers only when printing is first wanted.
    if (!printers_) {
        printers_ = std::make_unique<print::PrinterSetup>(print::make_system_printers());
    }
    return *printers_;
}

void Application::set_printer_list(std::unique_ptr<print::PrinterList> list) {
    printers_ = std::make_unique<print::PrinterSetup>(std::move(list));
}

void Application::exec_print_options() {
    auto resume_clock = [this] {
        if (main_) {
            main_->timer[0].start();
        }
    };
    QPointer<print::PrintOptionsDialog> dialog =
        new print::PrintOptionsDialog(theme_, printers(), resume_clock, main_);
    emit print_options_shown(dialog);
    int print_mode = 0;
    // The dialog goes as it closes; what it was asked for is taken just before.
    if (dialog) {
        connect(dialog, &QDialog::finished, this, [&print_mode, d = dialog.data()] { print_mode = d->print_mode(); });
    }
    const bool print = dialog && dialog->exec() == QDialog::Accepted;
    delete dialog.data();
    if (!print) {
        return;
    }
    QPointer<print::PrintingWindow> window = new print::PrintingWindow(
        {session_.question_rs.get(), session_.current_subject, print_mode}, printers(), main_, resume_clock, main_);
    emit printing_shown(window);
    if (window) {
        window->exec();
    }
    delete window.data();
}

void Application::exec_paper_window() {
    if (!context_.db_connection || session_.current_subject.isEmpty()) {
        return;
    }
    const bool figure_was_up = figure_ != nullptr;
    close_figure_window();
    QPointer<exam::PaperWindow> window = new exam::PaperWindow(*this, main_);
    emit paper_window_shown(window);
    if (window) {
        window->exec();
    }
    delete window.data();
    close_figure_window();
    if (figure_was_up && main_ && session_.question_rs) {
        show_figure_window();
    }
}

int Application::exec_version_window() {
    QPointer<shell::VersionWindow> window = new shell::VersionWindow(main_);
    emit version_window_shown(window);
    return window ? window->exec() : 0;
}

std::optional<study::WeakPassRequest> Application::exec_study_window() {
    // The practice figure stays on top of every window: it would cover 学習記録 and its buttons.
    // It goes while 学習記録 is up and comes back afterwards unless a new pass starts.
    const bool figure_was_up = figure_ != nullptr;
    close_figure_window();
    QPointer<study::StudyWindow> window = new study::StudyWindow(context_, session_.current_subject, context_.now().date(), main_);
    emit study_window_shown(window);
    std::optional<study::WeakPassRequest> request;
    if (window) {
        // The window deletes itself on close; what it was asked for is taken just before.
        connect(window, &QDialog::finished, this, [&request, w = window.data()] { request = w->weak_pass(); });
        window->exec();
    }
    if (figure_was_up && !request && main_ && session_.question_rs) {
        show_figure_window();
    }
    return request;
}

std::optional<study::WeakPassRequest> Application::exec_search_window() {
    // As for 学習記録: the practice figure would cover the window; it comes back unless a pass of
    // the found questions starts.
    const bool figure_was_up = figure_ != nullptr;
    close_figure_window();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);  // the index of a large bank takes a moment
    QPointer<search::SearchWindow> window;
    try {
        window = new search::SearchWindow(context_, main_);
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    emit search_window_shown(window);
    std::optional<study::WeakPassRequest> request;
    if (window) {
        connect(window, &QDialog::finished, this, [&request, w = window.data()] { request = w->found_pass(); });
        window->exec();
    }
    if (figure_was_up && !request && main_ && session_.question_rs) {
        show_figure_window();
    }
    return request;
}

bool Application::show_task_icon() {
    if (taskicon_) {
        return true;
    }
    if (!tray_available()) {
        return false;
    }
    taskicon_ = new shell::TaskIcon(QApplication::windowIcon(), this);
    connect(taskicon_, &shell::TaskIcon::restore_requested, this, [this] {
        if (main_) {
            main_->setWindowState(main_->windowState() & ~Qt::WindowMinimized);
            main_->show();
            main_->activateWindow();
        }
    });
    return true;
}

void Application::close_task_icon() { delete taskicon_.data(); }

shell::TaskIcon* Application::task_icon() const { return taskicon_; }

void Application::end_application(bool through_practice_close) {
    session_.close_question_rs();
    context_.close_database();
    close_figure_window();
    if (main_) {
        if (through_practice_close) {
            main_->close();
        } else {
            main_->discard();
        }
    }
    QCoreApplication::quit();  // leaves every event loop; does nothing outside one
}

}  // namespace app
