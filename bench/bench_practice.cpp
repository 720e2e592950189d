// Practice window speed: showing a question (layout, shuffle and the marked-up text) and the
// cost of one random draw as a pass fills up.
//
//   build/bench/bench_practice --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <QApplication>
#include <benchmark/benchmark.h>

#include "core/common/markup.h"
#include "core/common/question_draw.h"
#include "gui/question/explanation_window.h"
#include "gui/widgets/rich_text_box.h"
#include "support/practice_run.h"

using namespace testing_support;

namespace {

// A long question: about 5,000 characters carrying 25 underlined passages and 25 blanks, with
// line breaks between the paragraphs.
QString long_question_text() {
    QString text;
    int marks = 0;
    while (text.size() < 5200) {
        text += "航空機の運航に関する次の記述について考える。";
        if (marks < 25) {
            text += "[下線の付いた語句" + QString::number(marks) + "]";
        } else if (marks < 50) {
            text += "空欄(ア)に入る語句";
        }
        ++marks;
        text += "これは説明のための文章であり、内容に特別な意味はない。\r\n";
    }
    return text;
}

// Nothing but blank markers in one paragraph: the densest mark-up a text can carry.
QString markers_only(int markers) { return QString("(ア)").repeated(markers); }

std::vector<data::BankSubject> bench_bank(bool long_text, const QString& text = QString()) {
    auto bank = sample_bank(40);
    for (auto& s : bank) {
        for (auto& q : s.questions) {
            q.text = !text.isEmpty() ? text
                     : long_text     ? long_question_text()
                                     : "次の文の(ア)から(ウ)に入る語句の組み合わせとして正しいものはどれか。\n"
                                       "航空機は(ア)の許可を受けて(イ)を(ウ)しなければならない。";
            q.choices[0] = "選択肢の文章がここに入る。やや長めの説明を含むこともある。";
        }
    }
    return bank;
}

void show_question(benchmark::State& state, bool long_text, bool random_order, const QString& text = QString()) {
    PracticeRun run(bench_bank(long_text, text));
    practice::PracticeWindow* w = run.choose("航空法規", random_order);
    for (auto _ : state) {
        // Stay on the question and paint it again.
        w->show_question();
        QCoreApplication::processEvents();  // let the text and labels lay themselves out
    }
    state.counters["chars"] = double(w->txt->document()->characterCount() - 1);
    state.counters["source"] = double(w->pass()->current().text.size());
}

void BM_show_question_typical(benchmark::State& state) { show_question(state, false, false); }
void BM_show_question_typical_random(benchmark::State& state) { show_question(state, false, true); }
void BM_show_question_5000_chars_50_marks(benchmark::State& state) { show_question(state, true, false); }
// The longest text the editor takes, all of it markers (666 of them in one paragraph).
void BM_show_question_editor_limit_all_markers(benchmark::State& state) {
    show_question(state, false, false, markers_only(practice::max_question_length / 3));
}
// 10,000 markers stored by other means than the editor: only the editor's length is shown.
void BM_show_question_10000_markers(benchmark::State& state) {
    show_question(state, false, false, markers_only(10000));
}

// The switch after a right answer: the next question shown and, with explanations, the 解説
// window painted with the answered one's (about 5,000 characters with 50 marks, and a source).
// Answers leave no study record here, so that the two differ only by the explanation.
void answer_switch(benchmark::State& state, bool explained) {
    auto bank = sample_bank(0);
    for (int n = 1; n <= 400; ++n) {
        data::BankQuestion q = sample_question(n, 1 + n % 4);
        if (explained) {
            q.explanation = long_question_text();
            q.source = "航空法施行規則第176条";
        }
        bank[4].questions.push_back(q);
    }
    PracticeRun run(bank);
    practice::PracticeWindow* w = run.choose(bank[4].table_name);
    w->set_recording(false);
    for (auto _ : state) {
        run.answer_right();
        QCoreApplication::processEvents();
    }
    state.counters["explanation_chars"] = double(w->explanation_window->text->document()->characterCount() - 1);
}
void BM_answer_switch_without_explanations(benchmark::State& state) { answer_switch(state, false); }
void BM_answer_switch_explanations_5000_chars(benchmark::State& state) { answer_switch(state, true); }

// Choosing a subject of 2,000 questions at start-up: opening the table, clearing the marks of the
// run, counting the launch and showing the first question.
void BM_choose_subject_of_2000(benchmark::State& state) {
    auto bank = sample_bank(0);
    for (int n = 1; n <= 2000; ++n) {
        bank[4].questions.push_back(sample_question(n));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<PracticeRun>(bank);
        state.ResumeTiming();
        run->choose(bank[4].table_name);
        QCoreApplication::processEvents();
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}

// Cost of one draw when `already` of 999 questions have been drawn in the pass.
void BM_random_draw_at_fill(benchmark::State& state) {
    const int total = 999;
    const int already = int(state.range(0));
    SeededRandom random(5);
    practice::QuestionDraw filled;
    filled.reset(total);
    for (int i = 0; i < already; ++i) {
        filled.draw(random);
    }
    constexpr int batch = 1000;
    std::vector<practice::QuestionDraw> copies(batch, filled);
    for (auto _ : state) {
        state.PauseTiming();
        std::fill(copies.begin(), copies.end(), filled);
        state.ResumeTiming();
        for (auto& d : copies) {
            benchmark::DoNotOptimize(d.draw(random));
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

}  // namespace

BENCHMARK(BM_show_question_typical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_show_question_typical_random)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_show_question_5000_chars_50_marks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_show_question_editor_limit_all_markers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_show_question_10000_markers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_answer_switch_without_explanations)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_answer_switch_explanations_5000_chars)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_choose_subject_of_2000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_random_draw_at_fill)->Arg(0)->Arg(500)->Arg(998)->Unit(benchmark::kMicrosecond);
