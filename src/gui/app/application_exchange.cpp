// The practice window's 問題の読み込み and 問題の書き出し: questions in from a bank folder or CSV
// files, and out to them.
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "gui/app/application.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "gui/exchange/exchange_dialog.h"
#include "gui/exchange/progress_runner.h"
#include "core/exchange/question_exchange.h"
#include "gui/practice/practice_window.h"
#include "gui/widgets/message_box.h"
#include "gui/widgets/unbroken_text.h"

namespace app {

namespace {

// Opens the folder chooser on the desktop when that folder exists, and in the home folder when it
// does not.
QString start_folder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QDir(desktop).exists() ? desktop : QDir::homePath();
}

// Where a refused file failed, as the user finds it in the folder they chose.
QString place_of(const data::BankError& e, const QString& folder) {
    // A file outside the chosen folder gets a relative path starting with "..", so the full path
    // is shown for it instead.
    QString place = QDir(folder).relativeFilePath(e.file);
    if (place.startsWith("..")) {
        place = e.file;
    }
    return e.line > 0 ? place + " の " + QString::number(e.line) + " 行目" : place;
}

// One line per subject, in the order the subject form lists them.
template <class Item, class Line>
QString lines_in_form_order(const std::vector<Item>& items, Line line) {
    QStringList lines;
    // An item whose table_name is not among the form's subject tables gets no line at all.
    for (const QString& t : data::subject_tables_on_form()) {
        for (const Item& item : items) {
            if (item.table_name == t) {
                lines << line(item);
            }
        }
    }
    return lines.join('\n');
}

QString count_lines(const std::vector<exchange::ExportedSubject>& subjects) {
    return lines_in_form_order(subjects, [](const exchange::ExportedSubject& s) {
        return "  " + s.table_name + "  " + QString::number(s.questions) + " 問";
    });
}

QString plan_lines(const std::vector<exchange::SubjectCount>& plan) {
    return lines_in_form_order(plan, exchange::plan_line);
}

const QString export_folder_name = QStringLiteral("Soranote問題");

// A new folder inside the chosen one, so that an export never mixes with files already there.
QString new_export_folder(const QString& chosen) {
    const QDir dir(chosen);
    QString name = export_folder_name;
    // Tries the bare name first, then "_2", "_3" and so on. With the bare name and "_2" already
    // present, the result ends in "_3". Nothing is created here.
    for (int n = 2; dir.exists(name); ++n) {
        name = export_folder_name + "_" + QString::number(n);
    }
    return dir.filePath(name);
}

}  // namespace

QString Application::choose_folder_on_desktop(QWidget* parent, const QString& caption) {
    return QFileDialog::getExistingDirectory(parent, caption, start_folder());
}

void Application::exec_question_import() {
    if (!main_ || !context_.db_connection) {
        return;
    }
    // The clock stays stopped while the dialogs and progress windows are up. ResumeClock's
    // destructor decides on every way out of this method whether it starts again.
    main_->timer[0].stop();
    // Any way out before the write lets the clock go on; a finished import starts a new pass.
    bool imported = false;
    struct ResumeClock {
        Application& app;
        bool& done;
        ~ResumeClock() {
            // main_ may be gone by the time the method ends, so it is checked before touching the
            // timer.
            if (!done && app.main_) {
                app.main_->timer[0].start();
            }
        }
    } resume{*this, imported};

    const QString folder = choose_folder(main_, "問題の読み込み: 問題のファイルがあるフォルダーを選んでください");
    if (folder.isEmpty()) {
        return;
    }
    // The format is judged from the folder's contents before anything is read, and the same format
    // is used for both the read and the summary text.
    const exchange::Format format = exchange::format_of_folder(folder);
    // Checked here, kept small (identities and 例題番号), and read again while it is written.
    exchange::ImportSource subjects;
    auto shown = [this](QProgressDialog* d) { emit exchange_progress_shown(d); };
    try {
        const bool read = exchange::run_with_progress(
            main_, "問題のファイルを読んでいます...",
            [&](const exchange::Progress& p) { subjects = exchange::ImportSource::check_folder(folder, format, p); }, shown);
        // A false result from the progress run ends the import with no message, and nothing has
        // been written yet.
        if (!read) {
            return;
        }
    } catch (const data::BankError& e) {
        ui::inform(main_, "問題を読み込めませんでした。データベースは変わっていません。\n\n" + place_of(e, folder) +
                              ":\n" + e.reason + "  ");
        return;
    }
    const QString kind = format == exchange::Format::csv ? "CSV ファイル" : "問題バンクのテキストファイル";
    const QString intro = folder + " の" + kind + "から次の問題を読み込みます。\n\n";
    // Both plans are worked out before the dialog opens, so it can show either summary. Index 0 is
    // append and index 1 is replace, and the dialog's second option selects index 1.
    std::vector<exchange::SubjectCount> plans[2];
    try {
        plans[0] = exchange::plan_import(*context_.db_connection, subjects, exchange::ImportMode::append);
        plans[1] = exchange::plan_import(*context_.db_connection, subjects, exchange::ImportMode::replace);
    } catch (const data::DataError& e) {
        ui::inform(main_, "問題を読み込めませんでした。データベースは変わっていません。\n\n" +
                              QString::fromStdString(e.what()) + "  ");
        return;
    }
    // The QPointer becomes null if the dialog is destroyed while it is shown. In that case go is
    // false, replace is false, and deleting the null pointer does nothing.
    QPointer<exchange::ExchangeDialog> dialog =
        new exchange::ExchangeDialog(theme_, exchange::ExchangeDialog::Kind::read_in, intro, main_);
    dialog->set_summaries(intro + plan_lines(plans[0]), intro + plan_lines(plans[1]));
    emit exchange_dialog_shown(dialog);
    const bool go = dialog && dialog->exec() == QDialog::Accepted;
    // The choice is read before the dialog is deleted on the next line.
    const bool replace = dialog && dialog->second_option_chosen();
    delete dialog.data();
    if (!go) {
        return;
    }
    // Confirmation is asked only when the chosen plan would drop study-record rows. Declining
    // returns before anything is written.
    if (const qint64 lost = exchange::record_rows_lost(plans[replace ? 1 : 0]);
        lost > 0 && !ui::confirm(main_, "読み込むファイルにない問題を削除すると、その学習記録 " +
                                            QString::number(lost) + " 件も消えます。読み込みますか？  ")) {
        return;
    }
    const auto mode = replace ? exchange::ImportMode::replace : exchange::ImportMode::append;
    std::vector<exchange::SubjectCount> counts;
    try {
        const bool written = exchange::run_with_progress(
            main_, "問題をデータベースに書き込んでいます...",
            [&](const exchange::Progress& p) {
                counts = exchange::import_subjects(*context_.db_connection, subjects, mode, p);
            },
            shown);
        if (!written) {
            ui::inform(main_, "読み込みを取り消しました。データベースは変わっていません。  ");
            return;
        }
    } catch (const data::BankError& e) {
        ui::inform(main_, "問題を書き込めませんでした。データベースは変わっていません。\n\n" + place_of(e, folder) +
                              ":\n" + e.reason + "  ");
        return;
    } catch (const data::DataError& e) {
        ui::inform(main_, "問題を書き込めませんでした。データベースは変わっていません。\n\n" +
                              QString::fromStdString(e.what()) + "  ");
        return;
    }
    // These lines follow the order import_subjects returns, not the form order used for the plan.
    QStringList lines;
    for (const auto& c : counts) {
        lines << "  " + c.table_name + "  " + QString::number(c.imported) + " 問を" +
                     (replace ? "読み込み、置き換えました" : "追加しました") + " (全部で " +
                     QString::number(c.total) + " 問)";
    }
    // Set only after every failure path has returned, so ResumeClock leaves the clock alone and
    // restart_subject takes over.
    imported = true;
    context_.maintenance_due = true;  // the shutdown compacts away the space of replaced questions
    ui::inform(main_, "問題を読み込みました。\n\n" + lines.join('\n') + "  ");
    restart_subject();
}

void Application::exec_question_export() {
    if (!main_ || !context_.db_connection) {
        return;
    }
    // Unlike the import, the clock is restarted on every way out, including after a finished
    // export.
    main_->timer[0].stop();
    struct ResumeClock {
        Application& app;
        ~ResumeClock() {
            if (app.main_) {
                app.main_->timer[0].start();
            }
        }
    } resume{*this};

    QPointer<exchange::ExchangeDialog> dialog = new exchange::ExchangeDialog(
        theme_, exchange::ExchangeDialog::Kind::write_out,
        "5 科目のすべての問題を、図とともに書き出します。\n\n"
        "次に選ぶフォルダーの中に新しいフォルダー「" + ui::unbroken(export_folder_name) + "」を作り、そこに書き出します。",
        main_);
    emit exchange_dialog_shown(dialog);
    const bool go = dialog && dialog->exec() == QDialog::Accepted;
    // A second option means CSV, and anything else means bank. A vanished dialog also gives bank,
    // but go is false then, so nothing is exported.
    const auto format = dialog && dialog->second_option_chosen() ? exchange::Format::csv : exchange::Format::bank;
    delete dialog.data();
    if (!go) {
        return;
    }
    const QString chosen = choose_folder(main_, "問題の書き出し: 書き出す先のフォルダーを選んでください");
    if (chosen.isEmpty()) {
        return;
    }
    // The export always goes into a name that did not exist when checked, never into the chosen
    // folder itself.
    const QString target = new_export_folder(chosen);
    std::vector<exchange::ExportedSubject> subjects;
    try {
        const bool written = exchange::run_with_progress(
            main_, "問題を書き出しています...",
            [&](const exchange::Progress& p) {
                subjects = exchange::export_database(*context_.db_connection, target, format, p);
            },
            [this](QProgressDialog* d) { emit exchange_progress_shown(d); });
        if (!written) {
            return;
        }
    } catch (const data::BankError& e) {
        // The failing file is shown as given, not relative to the chosen folder.
        ui::inform(main_, "問題を書き出せませんでした。\n\n" + e.file + ":\n" + e.reason + "  ");
        return;
    } catch (const data::DataError& e) {
        ui::inform(main_, "問題を書き出せませんでした。\n\n" + QString::fromStdString(e.what()) + "  ");
        return;
    }
    // The per-subject counts are listed in the subject form's order.
    ui::inform(main_, "問題を書き出しました。\n\n" + target + "\n\n" + count_lines(subjects) + "  ");
}

}  // namespace app
