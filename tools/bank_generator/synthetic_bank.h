#pragma once

#include <QtGlobal>
#include <vector>

#include "core/data/question_bank.h"

namespace tools {

// What a made-up question bank looks like. Everything comes from `seed`, so the same options
// always give the same bank.
struct SyntheticBankOptions {
    int questions_per_subject = 30000;
    double figure_share = 0.001;     // questions with a figure, of all
    int figure_kib = 300;            // size of each figure (a JPEG picture padded to this size)
    double four_choice_share = 0.3;  // questions without a fifth choice
    double long_text_share = 0.02;   // questions with a text of several long paragraphs
    double fixed_pitch_share = 0.1;  // questions whose choices are shown in a fixed-pitch font
    quint32 seed = 2010;
};

// Five subjects of made-up questions in the bank reader's own form, numbered 1..N with 例題番号
// in the same order, ready for data::build_question_database. Question texts carry the blank
// and underline mark-up; figures are real JPEG pictures.
std::vector<data::BankSubject> synthetic_bank(const SyntheticBankOptions& options);

}  // namespace tools
