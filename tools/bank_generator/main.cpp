// soranote_synthetic_bank: writes a made-up question database of any size, through the same
// builder as the bundled bank, for measuring the program on large banks.
//
//   soranote_synthetic_bank --ini soranote.ini --out big.dat [--questions 30000]
//       [--figure-share 0.001] [--figure-kib 300] [--four-choice-share 0.3]
//       [--long-text-share 0.02] [--seed 2010]

#include <QCoreApplication>
#include <QTextStream>

#include "core/app/program_config.h"
#include "core/data/data_error.h"
#include "core/data/database_builder.h"
#include "tools/bank_generator/synthetic_bank.h"

int main(int argc, char** argv) {
    QCoreApplication qt(argc, argv);
    QTextStream err(stderr);
    QString ini;
    QString out;
    tools::SyntheticBankOptions options;
    const QStringList args = QCoreApplication::arguments().mid(1);
    bool ok = true;
    // Each option takes the next argument as its value; the loop stops at the first value that
    // fails to parse as a number.
    for (int i = 0; i < args.size() && ok; ++i) {
        const bool has_value = i + 1 < args.size();
        const QString value = has_value ? args[i + 1] : QString();
        // Starts true so that the text options (--ini, --out) never mark the arguments as bad.
        bool number_ok = true;
        if (args[i] == "--ini" && has_value) {
            ini = value;
        } else if (args[i] == "--out" && has_value) {
            out = value;
        } else if (args[i] == "--questions" && has_value) {
            options.questions_per_subject = value.toInt(&number_ok);
        } else if (args[i] == "--figure-share" && has_value) {
            options.figure_share = value.toDouble(&number_ok);
        } else if (args[i] == "--figure-kib" && has_value) {
            options.figure_kib = value.toInt(&number_ok);
        } else if (args[i] == "--four-choice-share" && has_value) {
            options.four_choice_share = value.toDouble(&number_ok);
        } else if (args[i] == "--long-text-share" && has_value) {
            options.long_text_share = value.toDouble(&number_ok);
        } else if (args[i] == "--seed" && has_value) {
            options.seed = value.toUInt(&number_ok);
        } else {
            // A flag given last, with no value after it, also lands here and ends with exit code
            // 2.
            err << "unknown argument: " << args[i] << "\n";
            return 2;
        }
        ok = number_ok;
        // Skips the value just consumed, so the next pass looks at the next flag.
        ++i;
    }
    // Zero questions per subject is accepted and builds empty subjects; a negative count, a bad
    // number or a missing path gives the usage text and exit code 2.
    if (!ok || ini.isEmpty() || out.isEmpty() || options.questions_per_subject < 0) {
        err << "usage: soranote_synthetic_bank --ini soranote.ini --out big.dat [--questions N]\n"
               "       [--figure-share S] [--figure-kib K] [--four-choice-share S] [--long-text-share S]\n"
               "       [--seed N]\n";
        return 2;
    }
    const std::optional<QString> password = app::read_database_password(ini);
    if (!password) {
        err << ini << ": no database/password setting\n";
        // A missing password is a failure of the run, not of the usage, hence exit code 1.
        return 1;
    }
    try {
        // The whole bank is generated in memory before the builder writes it; a DataError from the
        // builder is reported against the output path.
        data::build_question_database(out, *password, tools::synthetic_bank(options));
        QTextStream(stdout) << out << ": 5 x " << options.questions_per_subject << " questions\n";
        return 0;
    } catch (const data::DataError& e) {
        err << out << ": " << e.what() << "\n";
        return 1;
    }
}
