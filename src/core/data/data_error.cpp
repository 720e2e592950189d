/*
 * Sorts a DataError by SQLite's result code: damaged() picks out a corrupt or foreign file, and
 * plain_reason gives a Japanese message for failures the user can act on.
 */
#include "core/data/data_error.h"

#include "core/data/sqlite_api.h"

namespace data {

bool DataError::damaged() const {
    // The low byte of an extended code is its primary code, so every extended variant counts too.
    const int primary = sqlite_code_ & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

QString plain_reason(const DataError& error) {
    if (error.damaged()) {
        return "問題データベースが壊れています";
    }
    switch (error.sqlite_code() & 0xff) {
        case SQLITE_FULL:
            return "ディスクがいっぱいで、問題データベースに書き込めません";
        case SQLITE_READONLY:
            return "問題データベースまたはそのフォルダーが読み取り専用で、書き込めません";
        case SQLITE_CANTOPEN:
            return "問題データベースの作業ファイルを作れません（フォルダーに書き込めない可能性があります）";
        case SQLITE_IOERR:
            return "ディスクの読み書きに失敗しました（入出力エラー）";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "問題データベースへの書き込みが許可されていません";
        default:
            return QString();
    }
}

}  // namespace data
