#include "core/app/open_database.h"

#include <QFileInfo>

#include "core/app/program_config.h"
#include "core/app/settings_range.h"
#include "core/data/cipher_probe.h"
#include "core/data/compaction.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "core/data/schema_upgrade.h"
#include "core/data/sqlite_api.h"

namespace app {

OpenOutcome open_question_database(AppContext& context, QString* reason) {
    const OpenOutcome outcome = open_question_database(context, context.data_file_path(), context.ini_path(), reason);
    if (outcome == OpenOutcome::opened) {
        // Copies from a maintenance that was cut short would otherwise lie beside the database,
        // each as large as it, until the next maintenance.
        data::remove_compaction_leftovers(context.program_folder);
    }
    return outcome;
}

namespace {

// What keeps SQLite from reading the file at all, said plainly; empty when nothing does.
QString obstacle(const QString& database_path) {
    const QFileInfo file(database_path);
    const QString name = file.fileName();
    if (!file.isFile()) {
        return "「" + name + "」がファイルではありません（フォルダーなどが置かれています）";
    }
    if (!file.isReadable()) {
        return "「" + name + "」を読む権限がありません";
    }
    // SQLite takes a journal by that name for one left by a cut-off write and would have to
    // read it back before anything else; a folder there fails every opening and every write.
    const QFileInfo journal(database_path + "-journal");
    if ((journal.exists() || journal.isSymLink()) && !journal.isFile()) {
        return "作業ファイル「" + journal.fileName() + "」の場所にフォルダーなど、ファイルでないものがあります";
    }
    return QString();
}

OpenOutcome refuse(AppContext& context, OpenOutcome outcome, QString* reason, const QString& why = QString()) {
    context.close_database();
    if (reason) {
        *reason = why;
    }
    return outcome;
}

// What a table the program reads lacks, as a reason; empty when it has everything.
QString schema_gap(data::Connection& connection, const QString& table) {
    const QStringList missing = data::missing_schema(connection, table);
    if (missing.isEmpty()) {
        return QString();
    }
    if (missing == QStringList{table}) {
        return "表「" + table + "」がありません";
    }
    return "表「" + table + "」に欄「" + missing.join("」「") + "」がありません";
}

// Everything of the opening before the check of every page: the file, the key, the schema, the
// settings row and the version. Reads only.
OpenOutcome open_unchecked(AppContext& context, const QString& database_path, const QString& ini_path,
                           QString* reason, Access access) {
    const QFileInfo file(database_path);
    if (!file.exists()) {
        return refuse(context, OpenOutcome::not_found, reason);
    }
    if (const QString why = obstacle(database_path); !why.isEmpty()) {
        return refuse(context, OpenOutcome::unreadable, reason, why);
    }
    if (file.size() == 0) {
        return refuse(context, OpenOutcome::damaged, reason, "ファイルが空です");
    }
    const std::optional<QString> password = read_database_password(ini_path);
    if (!password) {
        const QString ini = QFileInfo(ini_path).fileName();
        return refuse(context, OpenOutcome::no_password, reason,
                      QFileInfo(ini_path).isFile() ? "設定ファイル「" + ini + "」にデータベースのパスワード（database/password）がありません"
                                                   : "設定ファイル「" + ini + "」がありません");
    }
    try {
        context.db_connection = data::Connection::open(
            database_path, *password,
            access == Access::read_only ? data::Connection::Mode::read_only : data::Connection::Mode::existing);
    } catch (const data::DataError& e) {
        if ((e.sqlite_code() & 0xff) == SQLITE_NOTADB) {
            // The first page did not open with the password. When a later one is authentic under it,
            // the password is right and the first page is damaged.
            return data::key_fits_later_page(database_path, *password) == data::KeyFit::fits
                       ? refuse(context, OpenOutcome::damaged, reason, "先頭のページが壊れています")
                       : refuse(context, OpenOutcome::wrong_password, reason);
        }
        if (e.damaged()) {
            return refuse(context, OpenOutcome::damaged, reason);
        }
        return refuse(context, OpenOutcome::unreadable, reason, data::plain_reason(e));
    }
    try {
        // Every table and field the program reads must be there before anything is shown; a
        // file without them is not the program's database. Only the schema is read here.
        if (const QString gap = schema_gap(*context.db_connection, data::table::settings); !gap.isEmpty()) {
            return refuse(context, OpenOutcome::incomplete, reason, gap);
        }
        for (const QString& subject : data::subject_tables_on_form()) {
            if (const QString gap = schema_gap(*context.db_connection, subject); !gap.isEmpty()) {
                return refuse(context, OpenOutcome::incomplete, reason, gap);
            }
        }
        // The same for the tables later versions added, and no trigger or view of anyone else's
        // that would run with the program's writes.
        if (const QStringList faults = data::layout_faults(*context.db_connection); !faults.isEmpty()) {
            return refuse(context, OpenOutcome::incomplete, reason, faults.join('\n'));
        }
        context.settings_rs = data::open_recordset(*context.db_connection, data::table::settings);
        if (context.settings_rs->record_count() == 0) {
            return refuse(context, OpenOutcome::incomplete, reason, "表「" + data::table::settings + "」に行がありません");
        }
        context.settings_rs->set_read_rule(setting_in_range);
        data::Recordset& settings = context.settings();
        bool numeric = false;
        const qint64 version = settings.value(data::field::data_version).toLongLong(&numeric);
        if (!numeric || version != AppContext::data_version) {
            context.close_database();
            return OpenOutcome::wrong_version;
        }
        return OpenOutcome::opened;
    } catch (const data::DataError& e) {
        return e.damaged() ? refuse(context, OpenOutcome::damaged, reason)
                           : refuse(context, OpenOutcome::unreadable, reason, data::plain_reason(e));
    }
}

// SQLite's quick check on `connection`: opened, damaged, or unreadable with its reason.
OpenOutcome quick_check(data::Connection& connection, QString* reason) {
    try {
        return connection.intact(data::Connection::Check::quick) ? OpenOutcome::opened : OpenOutcome::damaged;
    } catch (const data::DataError& e) {
        if (e.damaged()) {
            return OpenOutcome::damaged;
        }
        if (reason) {
            *reason = data::plain_reason(e);
        }
        return OpenOutcome::unreadable;
    }
}

// What follows a check that found the file intact: the later tables and columns for a file from
// an older version, all or none. The first write of the opening.
OpenOutcome upgrade(AppContext& context, QString* reason) {
    try {
        data::upgrade_schema(*context.db_connection);
    } catch (const data::DataError& e) {
        if (e.damaged()) {
            return refuse(context, OpenOutcome::damaged, reason);
        }
        if (reason) {
            *reason = data::plain_reason(e);
        }
        context.close_database();
        return OpenOutcome::cannot_update;
    }
    return OpenOutcome::opened;
}

}  // namespace

OpenOutcome open_question_database(AppContext& context, const QString& database_path, const QString& ini_path,
                                   QString* reason, Access access) {
    if (const OpenOutcome opened = open_unchecked(context, database_path, ini_path, reason, access);
        opened != OpenOutcome::opened) {
        return opened;
    }
    // Damage is looked for before anything is written: a file SQLite has found damaged is
    // never written to. Reads every page in use, which costs a few milliseconds per megabyte.
    QString why;
    if (const OpenOutcome checked = quick_check(*context.db_connection, &why); checked != OpenOutcome::opened) {
        return refuse(context, checked, reason, why);
    }
    return access == Access::read_only ? OpenOutcome::opened : upgrade(context, reason);
}

OpenOutcome open_question_database_unchecked(AppContext& context, QString* reason) {
    return open_unchecked(context, context.data_file_path(), context.ini_path(), reason, Access::read_write);
}

OpenOutcome check_question_database(const QString& database_path, const QString& ini_path, QString* reason) {
    const std::optional<QString> password = read_database_password(ini_path);
    if (!password) {
        return OpenOutcome::no_password;
    }
    try {
        const auto connection = data::Connection::open(database_path, *password, data::Connection::Mode::read_only);
        return quick_check(*connection, reason);
    } catch (const data::DataError& e) {
        if (e.damaged() || (e.sqlite_code() & 0xff) == SQLITE_NOTADB) {
            return OpenOutcome::damaged;
        }
        if (reason) {
            *reason = data::plain_reason(e);
        }
        return OpenOutcome::unreadable;
    }
}

OpenOutcome finish_opening(AppContext& context, OpenOutcome verdict, const QString& verdict_reason, QString* reason) {
    if (verdict != OpenOutcome::opened) {
        return refuse(context, verdict, reason, verdict_reason);
    }
    const OpenOutcome outcome = upgrade(context, reason);
    if (outcome == OpenOutcome::opened) {
        data::remove_compaction_leftovers(context.program_folder);
    }
    return outcome;
}

QString opening_message(OpenOutcome outcome, const QString& reason) {
    // The trailing blanks and the line breaks are those of the program's other messages.
    const QString detail = reason.isEmpty() ? QString() : "\n" + reason;
    switch (outcome) {
        case OpenOutcome::opened:
            return QString();
        case OpenOutcome::not_found:
            return "問題データベースが見つかりません  ";
        case OpenOutcome::wrong_version:
            return "問題データベースのバージョンが違います  ";
        case OpenOutcome::damaged:
            return "問題データベースが壊れているため起動できません。" + detail + "\nファイルには何も書き込んでいません  ";
        case OpenOutcome::cannot_update:
            return "問題データベースを更新できません" + detail + "  ";
        case OpenOutcome::no_password:
            return "問題データベースのパスワードが分かりません" + detail + "  ";
        case OpenOutcome::wrong_password:
            return "問題データベースを開けません。\n設定ファイルのパスワードが違うか、問題データベースではないファイルです  ";
        case OpenOutcome::incomplete:
            return "問題データベースに必要な表または欄がありません" + detail + "  ";
        case OpenOutcome::unreadable:
            return "問題データベースを読み込めません" + detail + "  ";
    }
    return QString();
}

}  // namespace app
